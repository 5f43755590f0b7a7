/*
 * Decides what a tap on a player offers and fills the shared question panel with it.
 * ShowPlayerMenu either goes straight to the statistics or opens the panel and adds buttons as the
 * two players' state allows. The chat and complaint buttons set the same panel up again for a
 * second question, while the friend and like buttons send at once. What has been sent is noted in
 * the client's sender counters, which ShowPlayerMenu reads next time to leave those buttons out.
 */
#include "screens/menu/player_menu.h"

#include "model/core_controller.h"
#include "model/enums.h"
#include "online/net_controller.h"
#include "screens/dialogs/ask_panel.h"
#include "screens/dialogs/popup_message.h"
#include "screens/menu/menu_controller.h"
#include "screens/online/online_panel.h"
#include "table/gui_controller.h"
#include "text/localization_text.h"

#include <string>
#include <vector>

namespace durak {

namespace {

constexpr int32_t kConfirmedAccount = 2;

// Null without an online panel. The button actions ask again when pressed instead of keeping the
// pointer from when the menu was opened.
NetController* Client(const MenuController& menu) {
  return menu.onlinePanel ? menu.onlinePanel->netController : nullptr;
}

std::string Say(const MenuController& menu, const TextPair& text) {
  return std::string(text.In(menu.Language()));
}

// The player menu is opened at the table, where the menu's own pop-ups are hidden.
void Popup(const MenuController& menu, const std::string& text) {
  // The table's pop-up comes first, the menu's own is the fallback, and with neither the message
  // is dropped.
  PopupMessage* popups = menu.guiController && menu.guiController->popupMessage
                             ? menu.guiController->popupMessage
                             : menu.popupMessage;
  if (popups) popups->SetTextFast(text, 0);
}

bool GameFinished(const GameState& state) {
  return state.gameTurn.gameFinishStatus.finishgame != 0;
}

bool StatisticsOnly(const GameState& state, const Player& player) {
  // One of these conditions is enough. A turn index below 1 counts as a game not yet started.
  return state.gameSettings.indexgametype != GameType::Net || state.gameTurn.gameturnindex < 1 ||
         GameFinished(state) || player.datagamescore.resultat == ScoreResultat::outgame ||
         player.dataplayer.playertype == PlayerType::CPU;
}

// Whether the local player's id is in the list.
bool Listed(const std::string& localnetindex, const std::vector<int32_t>& list) {
  return OnlinePanel::Checkonlyfriends(localnetindex, list, true);
}

void AskPhrase(MenuController& menu, const std::string& tonetindex) {
  std::vector<std::string> phrases;
  for (std::string_view phrase : LocalizationText::index100(menu.Language()))
    phrases.emplace_back(phrase);
  // The action owns copies of the id and the phrases, as it runs after this function has returned.
  // The menu is held by reference and must outlive the panel's buttons. `k` is checked against the
  // list before it is used as an index, so a value outside it sends nothing.
  menu.askPanel->SetAskPanel(
      [&menu, tonetindex, phrases](int32_t k) {
        NetController* net = Client(menu);
        if (!net || k < 0 || k >= static_cast<int32_t>(phrases.size())) return;
        net->ActionSendChat(phrases[static_cast<size_t>(k)], tonetindex);
      },
      [] {}, Say(menu, LocalizationText::index54), "", phrases, true);
  menu.ShowAskPanel();
}

void SendFriend(MenuController& menu, const std::string& tonetindex) {
  NetController* net = Client(menu);
  if (!net) return;
  // Marks the request as sent, so the next menu has no friend button. The same text then goes to
  // the other player as chat and to the local one as a pop-up.
  net->senderCounter.sendfriend = 1;
  net->ActionSendAddFriend(tonetindex);
  const std::string text = Say(menu, LocalizationText::index58);
  net->ActionSendChat(text, tonetindex);
  Popup(menu, text);
}

void SendLike(MenuController& menu, const std::string& tonetindex) {
  NetController* net = Client(menu);
  if (!net) return;
  net->senderCounter.sendlike = 1;
  net->ActionSendLike(tonetindex);
  const std::string text = Say(menu, LocalizationText::index76);
  net->ActionSendChat(text, tonetindex);
  Popup(menu, text);
}

// Nothing is sent until the single button is pressed; the other callback is empty. The counter is
// therefore set inside the action, and a dismissed question leaves the complaint available.
void AskComplaint(MenuController& menu, const std::string& tonetindex) {
  menu.askPanel->SetAskPanel(
      [&menu, tonetindex](int32_t) {
        NetController* net = Client(menu);
        if (!net) return;
        net->senderCounter.sendclaim = 1;
        net->ActionSendClaim(tonetindex);
        Popup(menu, Say(menu, LocalizationText::index55));
      },
      [] {}, Say(menu, LocalizationText::index68), Say(menu, LocalizationText::index1),
      {Say(menu, LocalizationText::index2)}, true);
  menu.ShowAskPanel();
}

} // namespace

void ShowPlayerMenu(MenuController& menu, const Player& player) {
  const CoreController& core = *menu.coreController;
  const GameState& state = core.gameState;
  const NetController* net = Client(menu);
  // Without the online client or the question panel there is nothing to offer but statistics.
  if (!net || !menu.askPanel || StatisticsOnly(state, player)) {
    menu.PlayerLogoClick(player);
    return;
  }
  const Player& local = core.localplayer;
  const std::string& localnetindex = local.netdatalogin.netindex;
  // Copied, because the actions below keep it after `player` may be gone.
  const std::string tonetindex = player.netdatalogin.netindex;
  const bool itsme = tonetindex == localnetindex;

  AskPanel& ask = *menu.askPanel;
  const std::string& name = player.dataplayer.playername;
  // The panel opens with a title and no buttons; they are added one by one below.
  ask.SetAskPanel([](int32_t) {}, [] {},
                  itsme ? Say(menu, LocalizationText::index61) + ": " + name : name, "", {}, true);
  menu.ShowAskPanel();

  int32_t value = 0;
  // Buttons are numbered in the order they are added, so one left out makes no gap. The action is
  // copied into the button, while the captures by reference are used only during this call.
  const auto add = [&](const TextPair& label, auto action) {
    ask.AddButton([action](int32_t) { action(); }, value++, Say(menu, label));
  };
  MenuController* self = &menu;
  add(LocalizationText::index57, [self, player] { self->PlayerLogoClick(player); });
  if (itsme || GameFinished(state)) return;

  add(LocalizationText::index54, [self, tonetindex] { AskPhrase(*self, tonetindex); });
  // Statistics and chat need no confirmed account; the remaining buttons need one on both sides.
  if (player.netparameters.activation != kConfirmedAccount ||
      local.netparameters.activation != kConfirmedAccount) {
    return;
  }
  const NetController::SenderCounter& sent = net->senderCounter;
  // The lists belong to the other player, so the local id is looked up in them. Either a listing
  // or a request already counted hides the button.
  if (!Listed(localnetindex, player.netparameters.friendslistindex) && sent.sendfriend == 0)
    add(LocalizationText::index56, [self, tonetindex] { SendFriend(*self, tonetindex); });
  if (!Listed(localnetindex, player.netparameters.likerslistindex) && sent.sendlike == 0)
    add(LocalizationText::index76, [self, tonetindex] { SendLike(*self, tonetindex); });
  if (sent.sendclaim == 0)
    add(LocalizationText::index55, [self, tonetindex] { AskComplaint(*self, tonetindex); });
}

} // namespace durak
