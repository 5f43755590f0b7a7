/*
 * Runs the online panel, its lobby list and the login dialog on what the client reports. Listen
 * subscribes to three sources: lobbies go to UpdateOnlineGameList, which matches rows to games by
 * index; codes go to NetActionMessage, which switches the panel's parts; server data goes to
 * RefreshWaiting, which redraws the seats under the waiting dialog. User actions go the other way,
 * to the client, and their outcome comes back as a code or a lobby. Callbacks that may arrive late
 * hold a weak pointer to life_ and do nothing once it has expired.
 */
#include "screens/online/online_panel.h"

#include "base/app_version.h"
#include "model/core_controller.h"
#include "model/game_setup.h"
#include "model/net_records.h"
#include "online/net_controller.h"
#include "platform/canvas.h"
#include "platform/controls/button.h"
#include "platform/controls/input_field.h"
#include "platform/controls/scroll_view.h"
#include "platform/controls/toggle.h"
#include "platform/element.h"
#include "platform/text.h"
#include "screens/dialogs/ask_panel.h"
#include "screens/dialogs/popup_message.h"
#include "screens/online/game_gui_table.h"
#include "screens/online/online_menu.h"
#include "screens/results/player_gui_table.h"
#include "table/gui_controller.h"
#include "table/icon_type_game_controller.h"
#include "table/player_icon_gui.h"
#include "text/localization.h"
#include "text/localization_text.h"

#include <algorithm>
#include <charconv>

namespace durak {

namespace {

// Room under the last row, so it can be scrolled clear of the panel's bottom buttons.
constexpr float kListTail = 100;

} // namespace

void OnlinePanel::Awake() {
  Listen();
}

void OnlinePanel::Listen() {
  // Makes a second call harmless; subscribing twice would run each handler twice for one event.
  if (listening_) return;
  listening_ = true;
  // The handlers stay in the lists of the client and the model, as nothing here takes them out.
  // The weak pointer is what keeps them from touching a panel that is gone.
  const std::weak_ptr<int> life = life_;
  netController->NetActionLobby.Add([this, life](const NetGameLobby& lobby) {
    if (!life.expired()) UpdateOnlineGameList(lobby);
  });
  netController->NetActionMessage.Add([this, life](const std::string& code) {
    if (!life.expired()) NetActionMessage(code);
  });
  coreController->serverController.ServerData.Add([this, life] {
    if (!life.expired()) RefreshWaiting();
  });
}

int32_t OnlinePanel::Language() const {
  // The language chosen in the localization comes first; the one in the configuration stands in
  // while no localization is set.
  return localization ? localization->selectlang() : coreController->configSystem.systemlanguage;
}

std::string OnlinePanel::Say(const TextPair& text) const {
  return std::string(text.In(Language()));
}

void OnlinePanel::Popup(const std::string& text) {
  if (popupMessage) popupMessage->SetTextFast(text, 0);
}

void OnlinePanel::Shown(Element* element, bool shown) {
  // A part that was not built is null and is passed over, so callers need no checks of their own.
  if (element) element->SetActive(shown);
}

// --- The online panel ----------------------------------------------------------------------

void OnlinePanel::ActionShowPanelOnline() {
  // The cover goes up first and stays until a lobby or a "reg_" code arrives, so the player
  // doesn't act on a state the server has not confirmed.
  Shown(blockcontent, true);
  for (Element* part : {AccountPanel, PanelLogout, ButLogin, ButMakeGame})
    Shown(part, false);
  ClearGameList();
  UpdateLocalPlayer();
  // Called after the parts are hidden and the list is cleared: the codes that answer it show those
  // parts again, and hiding them later would undo an early answer.
  netController->ActionTryEnter();
  if (lobbyScroll) lobbyScroll->SetContentPosition({0, 0});
  Shown(PanelOnline, true);
}

void OnlinePanel::ActionExitPanelOnline() {
  netController->StopTiks();
  Shown(PanelOnline, false);
  netController->ButtonLoginClose();
}

// For codes that end the online session: the panel closes, the main menu comes back, and the
// reason is told last, over the menu.
void OnlinePanel::LeaveToMenu(const std::string& popup) {
  ActionExitPanelOnline();
  if (menuController) menuController->SetActiveMainMenuPanel(true);
  Popup(popup);
}

// --- The lobby -----------------------------------------------------------------------------

bool OnlinePanel::Checkonlyfriends(std::string_view _index, const std::vector<int32_t>& friendslist,
                                   bool onlyfriends) {
  // With the restriction off everyone passes. With it on, the id must be in the list, whose order
  // doesn't matter.
  if (!onlyfriends) return true;
  int32_t id = 0;
  const auto [end, error] = std::from_chars(_index.data(), _index.data() + _index.size(), id);
  // The whole text must be a number that fits: "42" gives 42, while "42a", an empty text or an
  // overflowing number gives 0. Such an id then passes only if the list itself holds a 0.
  if (error != std::errc() || end != _index.data() + _index.size()) id = 0;
  return std::find(friendslist.begin(), friendslist.end(), id) != friendslist.end();
}

bool OnlinePanel::Checkindexinnetgame(const NetGameLobby& _netgamelobby,
                                      std::string_view _netgameindex) {
  return std::any_of(_netgamelobby.netgameslist.begin(), _netgamelobby.netgameslist.end(),
                     [&](const NetGame& game) { return game.gameTurn.netindex == _netgameindex; });
}

// Returns the row's position, or -1 when no row shows that game; the caller then makes one.
int32_t OnlinePanel::GetindexList(const std::vector<GameGUITable*>& _object,
                                  std::string_view _netgameindex) const {
  for (size_t k = 0; k < _object.size(); ++k) {
    if (_object[k]->netgameindex == _netgameindex) return static_cast<int32_t>(k);
  }
  return -1;
}

float OnlinePanel::RowPitch() const {
  // Taken from the template so that a change of its height moves the rows too; the constant 132
  // applies when the template is missing.
  const Element* row = canvas().FindTemplate(prefGame);
  return row ? row->sizeDelta.y : GameGUITable::kHeight;
}

// Brings the rows in line with the lobby in three steps: rows of vanished games go, listed games
// update their row or get a new one, then all rows are placed. Rows are kept between updates, so a
// game stays where the player saw it until one above it goes.
void OnlinePanel::UpdateOnlineGameList(const NetGameLobby& _netgamelobby) {
  Shown(blockcontent, false);
  if (_netgamelobby.netgameslist.empty()) {
    ClearGameList();
    LayOutRows();
    return;
  }
  // Runs from the end, since erasing shifts the later rows down by one and a forward loop would
  // skip the next. The test comes before the decrement, so the unsigned index stops at 0: three
  // rows are visited as 2, 1, 0.
  for (size_t k = plsgamelist.size(); k-- > 0;) {
    if (Checkindexinnetgame(_netgamelobby, plsgamelist[k]->netgameindex)) continue;
    Destroy(plsgamelist[k]->element());
    plsgamelist.erase(plsgamelist.begin() + static_cast<std::ptrdiff_t>(k));
  }
  const Player& local = coreController->localplayer;
  const bool onlyfriends = coreController->gameState.gameSettings.onlyfriends;
  for (const NetGame& game : _netgamelobby.netgameslist) {
    // Seat 0 is the host's. A game with nobody there can't be checked for friendship and is left
    // out.
    const Player* host = game.players.At(0);
    if (!host) continue;
    // A friends-only game is listed only to the host's friends; with the switch on, only games
    // whose host counts the local player among his friends are listed.
    if (!Checkonlyfriends(host->netdatalogin.netindex, local.netparameters.friendslistindex,
                          game.gameSettings.onlyfriends)) {
      continue;
    }
    if (!Checkonlyfriends(local.netdatalogin.netindex, host->netparameters.friendslistindex,
                          onlyfriends)) {
      continue;
    }
    const std::string id = game.gameTurn.netindex.value_or("");
    const int32_t position = GetindexList(plsgamelist, id);
    GameGUITable* row = position >= 0 ? plsgamelist[position] : nullptr;
    if (!row) {
      Element* made =
          ContentPlayersList ? canvas().Instantiate(prefGame, *ContentPlayersList) : nullptr;
      // Without a list, a template or the component on it there is nothing to fill, so the game is
      // skipped and the loop goes on.
      row = made ? made->GetComponent<GameGUITable>() : nullptr;
      if (!row) continue;
      plsgamelist.push_back(row);
      if (auto* press = made->GetComponent<Button>()) {
        // The id is copied into the handler because `id` lives for just one pass of the loop.
        press->onClick.Add([this, id] { ElementClick(id); });
      }
      row->netgameindex = id;
    }
    // Set on each update and before SetPlayers, since the row gets its pictures through this
    // client.
    row->menuController = this;
    row->netController = netController;
    // The row turns the elapsed seconds into a countdown from 20: 7 shows 13, and 25 shows 0.
    row->SetTimer(game.gameTurn.timestreamsecond);
    row->SetPlayers(game);
  }
  LayOutRows();
}

void OnlinePanel::LayOutRows() {
  const float pitch = RowPitch();
  for (size_t c = 0; c < plsgamelist.size(); ++c) {
    Element& row = plsgamelist[c]->element();
    // Rows go downwards from the content's top edge: with a pitch of 132 the third one stands at
    // -264.
    row.anchoredPosition = {0, -pitch * static_cast<float>(c)};
    if (plsgamelist[c]->bgimage) plsgamelist[c]->bgimage->color = Color{1, 1, 1, 1};
  }
  if (!ContentPlayersList) return;
  // Child 0 is the line saying there are no games, made with the content before any row; rows come
  // after it, so its place doesn't change.
  if (ContentPlayersList->ChildCount() > 0)
    ContentPlayersList->Child(0).SetActive(plsgamelist.empty());
  // Three rows of 132 give 396 + 100 = 496. An empty list keeps the 100, the room the line about
  // no games takes.
  ContentPlayersList->sizeDelta = {0, pitch * static_cast<float>(plsgamelist.size()) + kListTail};
}

// Removes the rows but does not lay out: the line about no games and the content's height stay as
// they are until LayOutRows runs, here or with the next lobby.
void OnlinePanel::ClearGameList() {
  for (GameGUITable* row : plsgamelist) {
    // Hidden at once, since destruction waits for the end of the frame.
    row->element().SetActive(false);
    Destroy(row->element());
  }
  // The pointers must go in the same call, as the elements behind them are destroyed at the end of
  // the frame.
  plsgamelist.clear();
}

void OnlinePanel::ElementClick(const std::string& _index) {
  // The joined game is taken from its first turn on, whatever the last game left behind.
  setup::ResetCounters(*coreController);
  // `_index` belongs to the tapped row's own handler, so the join is sent before the rows are
  // cleared.
  netController->ButtonGameJoin(_index);
  ClearGameList();
  LayOutRows();
  if (!askPanel) return;
  // The first handler has nothing to do, as the game starts by itself. The second leaves the
  // joined game.
  askPanel->SetAskPanel([](int32_t) {},
                        [this, life = std::weak_ptr<int>(life_)] {
                          if (life.expired()) return;
                          netController->ButtonCloseGame();
                          ClearGameList();
                        },
                        Say(LocalizationText::index21), Say(LocalizationText::index1), {}, false);
  // The variant with the strip of seats; RefreshWaiting then keeps the strip up to date while the
  // panel is open.
  askPanel->ShowWithPlayers();
}

void OnlinePanel::ActionToggleOnlyFiends(bool _index) {
  // Without notification, because the switch's own change event leads here; a notifying call would
  // come back into this method. It also moves the switch when the value comes from code, as in
  // DropConfigUnActivatePlayer.
  if (ToggleOnlyFriends) ToggleOnlyFriends->SetIsOnWithoutNotify(_index);
  coreController->gameState.gameSettings.onlyfriends = _index;
  coreController->saveController.GameSettingsSave();
  // The menu reads the current settings for its own switches, so the new value has to be stored
  // before this call.
  if (menuController) menuController->ShowSettings();
  // The rows were chosen under the old setting; the next lobby fills the list under the new one.
  ClearGameList();
}

void OnlinePanel::RefreshWaiting() {
  const CoreController& core = *coreController;
  // Server data also arrives during play and while other questions are open, so the strip is
  // redrawn just when the game has not been stopped and both the panel and the strip are visible.
  if (core.flagslocal.stopgame || !askPanel || !askPanel->IsShown() || !waitingStrip ||
      !waitingStrip->element().ActiveInHierarchy()) {
    return;
  }
  const GameState& state = core.gameState;
  // Dresses the local game state as a lobby record, so that the strip is filled by the same
  // SetPlayers as the lobby's rows.
  NetGame game;
  game.players = state.players;
  game.gameSettings = state.gameSettings;
  game.gameTurn = state.gameTurn;
  waitingStrip->netController = netController;
  waitingStrip->SetTimer(state.gameTurn.timestreamsecond);
  waitingStrip->SetPlayers(game);
}

// --- The account ---------------------------------------------------------------------------

void OnlinePanel::SetShowButtonInLogin(bool _act) {
  // The account area is hidden while the server is awaited, and both alternatives lie inside it,
  // so it must be shown for either to appear.
  Shown(AccountPanel, true);
  Shown(ButLogin, !_act);
  Shown(PanelLogout, _act);
}

void OnlinePanel::UpdateLocalPlayer() {
  if (!localPlayerGUI) return;
  const Player& local = coreController->localplayer;
  localPlayerGUI->SetPlace(0);
  localPlayerGUI->SetScore(local, coreController->configSystem.indexfieldselectdefault);
  PlayerIconGUI* icon = localPlayerGUI->playerIconGUI;
  if (!icon) return;
  icon->SetAction([this, life = std::weak_ptr<int>(life_)] {
    // The menu and the local player are read at the time of the tap, so a change of account after
    // this call is taken into account.
    if (!life.expired() && menuController)
      menuController->PlayerLogoClick(coreController->localplayer);
  });
  const std::string& netindex = local.netdatalogin.netindex;
  // Without an account id there is no picture to ask for, and the icon stays as it is.
  if (netindex.empty()) return;
  netController->GetNetTexture2D(
      netindex,
      [this, life = std::weak_ptr<int>(life_), netindex](const std::optional<Picture>& picture) {
        if (life.expired() || !picture || !localPlayerGUI || !localPlayerGUI->playerIconGUI) return;
        // The picture may arrive after the player has changed accounts. The id it was requested
        // for is compared with the current one, and a picture of the former account is dropped.
        if (coreController->localplayer.netdatalogin.netindex != netindex) return;
        localPlayerGUI->playerIconGUI->SetIconTexture(*picture, false);
      },
      0);
}

Picture OnlinePanel::GetLocalPlayerLogo() const {
  if (!localPlayerGUI || !localPlayerGUI->playerIconGUI) return {};
  return localPlayerGUI->playerIconGUI->texture();
}

void OnlinePanel::DropConfigUnActivatePlayer() {
  // Goes through the switch's own action, so the setting is also saved, the menu is refreshed and
  // the lobby rows are cleared.
  ActionToggleOnlyFiends(false);
  if (localPlayerGUI && localPlayerGUI->playerIconGUI)
    localPlayerGUI->playerIconGUI->SetIconTexture(Picture{}, false);
}

// --- The login dialog ----------------------------------------------------------------------

void OnlinePanel::ActionShowPanelLogin() {
  // Fills the entries through the same methods as typing does; this stores the same values once
  // more and leaves them unchanged.
  ActionInputLogin(coreController->configSystem.login);
  ActionInputPassword(coreController->configSystem.password);
  if (Logininfo) Logininfo->text.clear();
  Shown(PanelLogin, true);
}

void OnlinePanel::ActionHidePanelLogin() {
  Shown(PanelLogin, false);
}

void OnlinePanel::ActionInputLogin(const std::string& _str) {
  // Without notification: this method is the entry's own change handler, and a notifying call
  // would run it again.
  if (LoginInput) LoginInput->SetTextWithoutNotify(_str);
  coreController->configSystem.login = _str;
  coreController->saveController.ConfigSave();
}

void OnlinePanel::ActionInputPassword(const std::string& _str) {
  if (PasswordInput) PasswordInput->SetTextWithoutNotify(_str);
  // Saved on each edit like the login, so the dialog opens next time with what was typed last.
  coreController->configSystem.password = _str;
  coreController->saveController.ConfigSave();
}

void OnlinePanel::SetInfoLogin(const std::string& _str) {
  if (!Logininfo) return;
  // Shown afresh, so the line appears again even when its text stays the same.
  Element& line = Logininfo->element();
  line.SetActive(false);
  line.SetActive(true);
  // The line is already active again at this point, so the new text appears with it.
  Logininfo->text = _str;
}

// Common check before the three account requests: the address must pass the client's test and the
// password must not be empty. A missing entry counts as empty. On failure the player is told here,
// so callers simply stop.
bool OnlinePanel::DialogFilled() {
  const std::string email = LoginInput ? LoginInput->text() : std::string();
  const std::string password = PasswordInput ? PasswordInput->text() : std::string();
  if (NetController::CheckEmail(email) && !password.empty()) return true;
  if (popupMessage) popupMessage->SetOnceFastText(Say(LocalizationText::index47), 0);
  return false;
}

void OnlinePanel::ButtonTryEnter() {
  if (!DialogFilled()) return;
  Shown(blockcontent, true);
  // Nothing is passed along, since the input methods have already stored the login and the
  // password in the configuration.
  netController->ActionTryEnter();
}

void OnlinePanel::ButtonTryRegistration() {
  if (DialogFilled()) netController->ActionTryRegistration();
}

void OnlinePanel::ButtonDropPassword() {
  if (DialogFilled()) netController->ActionDropPassword();
}

// --- Codes ---------------------------------------------------------------------------------

void OnlinePanel::NetActionMessage(const std::string& message) {
  const ConfigSystem& config = coreController->configSystem;
  // Codes are compared as text, and one that is not listed here has no effect. "reg_NO" lifts the
  // cover but leaves no way to make a game and no old rows.
  if (message == "reg_NO") {
    Shown(blockcontent, false);
    Shown(ButMakeGame, false);
    ClearGameList();
  } else if (message == "reg_0" || message == "reg_1") {
    Shown(blockcontent, false);
    UpdateLocalPlayer();
    Shown(ButMakeGame, true);
    // These two codes keep the login button on offer, unlike "reg_2", though the button that makes
    // a game appears in both cases.
    SetShowButtonInLogin(false);
    DropConfigUnActivatePlayer();
  } else if (message == "reg_2") {
    Shown(blockcontent, false);
    UpdateLocalPlayer();
    Shown(ButMakeGame, true);
    SetShowButtonInLogin(true);
  } else if (message == "2") {
    ClearGameList();
  } else if (message == "3") {
    ActionHidePanelLogin();
  } else if (message == "1") {
    SetInfoLogin(Say(LocalizationText::index46));
  } else if (message == "400") {
    SetInfoLogin(Say(LocalizationText::index48));
  } else if (message == "401") {
    SetInfoLogin(Say(LocalizationText::index47));
  } else if (message == "103") {
    SetInfoLogin(Say(LocalizationText::index45));
    // Copies are needed: `config` refers to the live configuration, and the two calls below write
    // to the very strings they would otherwise be reading from.
    const std::string login = config.login, password = config.password;
    ActionInputLogin(login);
    ActionInputPassword(password);
  } else if (message == "104") {
    // Told twice, because the line in the dialog can't be seen when the dialog is closed.
    Popup(Say(LocalizationText::index41));
    SetInfoLogin(Say(LocalizationText::index41));
    const std::string login = config.login, password = config.password;
    ActionInputLogin(login);
    ActionInputPassword(password);
  } else if (message == "1000") {
    LeaveToMenu(LocalizationText::index42(AppVersion(), Language()));
  } else if (message == "5") {
    // Leaves the panel without bringing back the main menu, unlike LeaveToMenu, and without the
    // client's ButtonLoginClose.
    netController->StopTiks();
    Shown(PanelOnline, false);
  } else if (message == "1100") {
    if (guiController) guiController->ShowDisconnect();
  } else if (message == "1001" || message == "1002") {
    LeaveToMenu(Say(LocalizationText::index43));
  } else if (message == "701") {
    Popup(Say(LocalizationText::index86));
    if (menuController) {
      // The menu closes the question panel itself when there is one; the panel is hidden directly
      // just when no menu is set.
      menuController->HideAskPanel();
    } else if (askPanel) {
      askPanel->Hide();
    }
  }
}

} // namespace durak
