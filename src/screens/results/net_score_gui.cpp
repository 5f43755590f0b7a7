/*
 * Shows one player's statistics on a card, as a picture over label-value rows, and redraws them
 * from the game state while the panel is open. BuildPanelNetScore makes the hidden element tree,
 * and Awake finds its parts by path, so the names used in both must agree. SetScore keeps a copy
 * of the player, replaces the rows, fits the card to them and then refreshes the picture; it does
 * not make the panel visible. UpdateScores looks that player up again by his seat and goes back
 * through SetScore. Pictures of online players arrive through a callback, which pictureOf_ and
 * alive_ guard against late answers.
 */
#include "screens/results/net_score_gui.h"

#include "effects/tweens.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "platform/canvas.h"
#include "platform/controls/button.h"
#include "platform/element.h"
#include "platform/text.h"
#include "screens/kit/panel_kit.h"
#include "screens/results/text_field_result.h"
#include "table/player_gui.h"
#include "table/player_icon_gui.h"
#include "text/localization.h"
#include "text/localization_text.h"

#include <algorithm>

namespace durak {

using namespace panel_kit;

namespace {

constexpr TextPair kStatisticsTitle{"Статистика", "Statistics"};
constexpr float kStatisticsCardWidth = 600;
constexpr float kStatisticsInset = 24;
constexpr float kPictureTop = 100;
constexpr float kPictureScale = 1.25f;
// The seat picture is 96 units; its ring and marks reach a little beyond.
constexpr float kPictureBand = 96 * kPictureScale + 28;
// The band is 96 * 1.25 + 28 = 148 units high, so the rows start 100 + 148 + 12 = 260 units below
// the card's top edge.
constexpr float kRowsTop = kPictureTop + kPictureBand + 12;
constexpr float kBottom = 32;
const Picture kBotPicture{"bot/0"};

// The last statistics row of the field, as the total is counted from it.
const DataTopScore::Data* LastRowOf(const Player& player, int32_t field) {
  // Searches from the back, so when a field occurs twice the later row wins: for the fields 1, 2,
  // 1 a search for 1 gives the third row. The pointer leads into the player's own list and is good
  // only while that list lives unchanged.
  const auto& rows = player.datatopscore.datalist;
  const auto found =
      std::find_if(rows.rbegin(), rows.rend(),
                   [field](const DataTopScore::Data& row) { return row.field == field; });
  return found == rows.rend() ? nullptr : &*found;
}

// A negative count is shown as zero: -5 gives "0", 12 gives "12".
std::string NotNegative(int32_t value) {
  return std::to_string(std::max(value, 0));
}

} // namespace

// Members not named here start from their defaults. The copy gets its own alive_ token, so its
// picture callbacks follow its own life, and hasPlayer_ is false, so UpdateScores does nothing
// until the copy has had a SetScore. Container, card_ and playerIconGUI stay null until Awake
// finds them in the copy's own tree.
NetScoreGUI::NetScoreGUI(const NetScoreGUI& other)
    : Cloneable(other), coreController(other.coreController), localization(other.localization),
      prefTextFieldResult(other.prefTextFieldResult), defaultLogo(other.defaultLogo),
      GetNetTexture2D(other.GetNetTexture2D) {}

void NetScoreGUI::Awake() {
  const Element& panel = element();
  card_ = panel.Find("Card");
  Container = panel.Find("Card/Container");
  if (Element* icon = panel.Find("Card/icon")) playerIconGUI = icon->GetComponent<PlayerIconGUI>();
  for (const char* path : {"Backdrop", "Card/ButClose"}) {
    Element* found = panel.Find(path);
    if (auto* button = found ? found->GetComponent<Button>() : nullptr)
      button->onClick.Add([this] { Close(); });
  }
}

// Falls back to Russian when no localization is set.
std::string NetScoreGUI::Say(const TextPair& text) const {
  return std::string(text.In(localization ? localization->selectlang() : Localization::kRussian));
}

// Counts the ancestors too: the panel is not shown while a parent is inactive, even if its own
// flag is on.
bool NetScoreGUI::IsShown() const {
  return element().ActiveInHierarchy();
}

void NetScoreGUI::Close() {
  element().SetActive(false);
}

void NetScoreGUI::SetScore(const Player& _player) {
  for (TextFieldResult* row : textfieldresultlist) {
    // Out of sight at once; the element itself goes at the end of the frame.
    row->element().SetActive(false);
    Destroy(row->element());
  }
  // Must be emptied before the first AddRow, which takes the new row's name and position from the
  // size of this list. Entries left here would push the new rows down and point at destroyed
  // elements.
  textfieldresultlist.clear();
  player = _player;
  hasPlayer_ = true;
  // Restarts the striping, so the first row is plain after each refill, whatever the last one
  // ended on.
  showbg = false;

  AddRow(Say(LocalizationText::index97_0) + ":", player.dataplayer.playername);
  const DataGameScore& game = player.datagamescore;
  // A negative resultat leaves out both the result and the score, so the card has two rows instead
  // of four.
  if (game.resultat >= 0) {
    // The label of the actual result is used only at status 1; at any other status a fixed text
    // stands in its place, whatever resultat holds.
    const std::string result = player.netdatalogin.status == 1
                                   ? Say(LocalizationText::ResultLabel(game.resultat))
                                   : Say(LocalizationText::index50_1);
    AddRow(Say(LocalizationText::index97_1) + ":", result);
    AddRow(Say(LocalizationText::index97_2) + ":", NotNegative(game.score));
  }
  const int32_t field = coreController ? coreController->configSystem.indexfieldselectdefault : 0;
  const DataTopScore::Data* total = LastRowOf(player, field);
  AddRow(Say(LocalizationText::index97_4) + ":", total ? NotNegative(total->exp) : "0");

  const float rows = static_cast<float>(textfieldresultlist.size());
  // Both heights follow the rows really made. With two rows the card is 260 + 2 * kHeight + 32
  // units high; without a Container no row is made and it shrinks to 292.
  if (Container) Container->sizeDelta.y = TextFieldResult::kHeight * rows;
  if (card_) card_->sizeDelta.y = kRowsTop + TextFieldResult::kHeight * rows + kBottom;
  ShowPicture();
}

void NetScoreGUI::AddRow(const std::string& label, const std::string& value) {
  if (!Container) return;
  // BuildPanelNetScore sets the template beforehand; this covers a component that was put together
  // without it.
  if (!prefTextFieldResult) prefTextFieldResult = &TextFieldResult::BuildTemplate(canvas());
  Element* made = canvas().Instantiate(*prefTextFieldResult, *Container);
  auto* row = made ? made->GetComponent<TextFieldResult>() : nullptr;
  if (!row) return;
  made->SetName("row" + std::to_string(textfieldresultlist.size()));
  // The row is not in the list yet, so the list's size is its index: the third row is placed 2 *
  // kHeight below the top.
  made->anchoredPosition = {0, -TextFieldResult::kHeight *
                                   static_cast<float>(textfieldresultlist.size())};
  if (row->label) row->label->text = label;
  if (row->value) row->value->text = value;
  // The flag flips with each row, so the second and fourth rows get the background.
  if (showbg) {
    row->Showbg();
    showbg = false;
  } else {
    showbg = true;
  }
  textfieldresultlist.push_back(row);
}

void NetScoreGUI::ShowPicture() {
  PlayerIconGUI* icon = playerIconGUI;
  if (!icon) return;
  // Goes before the hiding below, so that marks it may switch on for this player do not stay
  // visible.
  icon->SetTurnIcons(player);
  // Only who he is: the table's marks of the running round stay on the table.
  icon->EpaulettesActive(icon->epaulettesL, false);
  icon->EpaulettesActive(icon->epaulettesR, false);
  SetShown(icon->trick, false);
  SetShown(icon->pass, false);

  const bool bot = player.dataplayer.playertype == PlayerType::CPU;
  const std::string& netindex = player.netdatalogin.netindex;
  // A bot counts as having no picture to fetch. Storing the empty string in pictureOf_ also makes
  // a late answer for the player shown before him fail the comparison in the callback.
  const std::string wanted = bot ? std::string() : netindex;
  if (bot) {
    icon->SetIconSprite(kBotPicture);
  } else if (wanted.empty() || wanted != pictureOf_) {
    // Reset only for a player without a netindex or another one than last time. Turn-by-turn
    // updates of the same player keep the picture already loaded.
    icon->SetIconSprite({});
  }
  if (wanted == pictureOf_) return;
  // Set before the request, because the callback compares against it and would drop a picture
  // handed over during the call itself.
  pictureOf_ = wanted;
  if (wanted.empty() || !GetNetTexture2D) return;
  GetNetTexture2D(wanted, [this, alive = std::weak_ptr<int>(alive_), wanted](const Picture& p) {
    // The token is tested first: once the panel is destroyed, reading pictureOf_ or playerIconGUI
    // through the captured pointer would touch freed memory.
    if (alive.expired() || pictureOf_ != wanted || !playerIconGUI) return;
    playerIconGUI->SetIconTexture(p, true);
  });
}

// Does nothing before the first SetScore or while the panel is not active, so a closed panel keeps
// its old rows until it is filled again or updated while open.
void NetScoreGUI::UpdateScores() {
  if (!hasPlayer_ || !coreController || !isActiveAndEnabled()) return;
  const Player* now = coreController->gameState.players.At(player.dataplayer.playerindex);
  if (!now) return;
  // A player from a score board who does not sit at this table is not swapped for the stranger
  // in his numbered seat.
  if (!player.netdatalogin.netindex.empty() &&
      now->netdatalogin.netindex != player.netdatalogin.netindex)
    return;
  SetScore(*now);
}

NetScoreGUI& BuildPanelNetScore(Element& parent, CoreController& core, Localization& localization) {
  Element& panel = Fill(parent, "PanelNetScore");
  Backdrop(panel);
  // Four rows is the most SetScore adds; it sets the height anew on each call.
  Element& card =
      PanelCard(panel, {kStatisticsCardWidth, kRowsTop + 4 * TextFieldResult::kHeight + kBottom});
  TitleLabel(card, &localization, kStatisticsTitle);
  CloseButton(card);

  // The seat badge's picture with its marks, larger.
  Canvas& canvas = parent.canvas();
  // Built here when no table has registered it yet, so the panel does not depend on the order in
  // which screens are made.
  Element* seat = canvas.FindTemplate(PlayerGUI::kTemplate);
  if (!seat) seat = &PlayerGUI::BuildTemplate(canvas);
  if (Element* badgeIcon = seat->Find("icon")) {
    if (Element* icon = canvas.Instantiate(*badgeIcon, card)) {
      icon->SetName("icon");
      icon->SetAnchors({0.5f, 1}, {0.5f, 1});
      icon->pivot = {0.5f, 0.5f};
      // With the pivot in the middle, scaling keeps the picture centred in its band, 100 + 148 / 2
      // = 174 units below the card's top.
      icon->anchoredPosition = {0, -(kPictureTop + kPictureBand / 2)};
      icon->localScale = {kPictureScale, kPictureScale};
      if (auto* shown = icon->GetComponent<PlayerIconGUI>()) {
        shown->defaultpicture = Picture{"userempty"};
        // Looked at, not pressed: the panel is already this player's.
        shown->UncheckRayCast();
      }
    }
  }

  Element& rows =
      TopBand(card, "Container", kRowsTop, 4 * TextFieldResult::kHeight, kStatisticsInset);
  auto& fade = rows.AddComponent<AnimeFadeGroup>();
  fade.waitinginterval = NetScoreGUI::kFadeInterval;
  fade.duration = NetScoreGUI::kFadeSeconds;

  panel.SetActive(false);
  auto& gui = panel.AddComponent<NetScoreGUI>();
  gui.coreController = &core;
  gui.localization = &localization;
  gui.prefTextFieldResult = &TextFieldResult::BuildTemplate(canvas);
  return gui;
}

} // namespace durak
