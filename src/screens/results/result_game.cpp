/*
 * Shows the final standings as a card of player badges that pop in one by one. BuildPanelResult
 * creates the panel, and ShowResult activates it, has MakeResult replace the badges and size the
 * card, and hides any earlier fair-deal line; ShowFairDeal therefore has to come after it. The
 * badges are copies of a template derived from the table's seat badge, and take their pictures
 * from the seats when gUIPlacePlayers is set. Hide only deactivates the panel, so Reopen can show
 * the same badges without building them again.
 */
#include "screens/results/result_game.h"

#include "effects/animation_curve.h"
#include "effects/tweens.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "platform/canvas.h"
#include "platform/controls/button.h"
#include "platform/element.h"
#include "platform/text.h"
#include "screens/kit/panel_kit.h"
#include "screens/kit/rounded_image.h"
#include "table/animate_icon.h"
#include "table/gui_place_players.h"
#include "table/player_gui.h"
#include "table/player_icon_gui.h"
#include "text/localization.h"
#include "text/localization_text.h"

#include <algorithm>
#include <utility>

namespace durak {

using namespace panel_kit;

namespace {

constexpr float kResultCardWidth = 640;
constexpr float kContentTop = 104;
constexpr float kButtonsMargin = 24;
// The card around the badges: the title above them, the two button places below.
constexpr float kCardChrome = kContentTop + kGap + 2 * kButtonHeight + kGap + kButtonsMargin;
constexpr Vec2 kTileSize{188, 250};
constexpr float kChipPadding = 10;
constexpr float kMinChipTextSize = 14;
constexpr Color kTile = Color::Rgba8(0xF3, 0xEF, 0xE6);
constexpr Color kWinnerTile = Color::Rgba8(0xFF, 0xEC, 0xBF);
constexpr Color kFoolTile = Color::Rgba8(0xFB, 0xDD, 0xD9);
constexpr Color kFairDealFailed = Color::Rgba8(0xC0, 0x30, 0x20);

constexpr TextPair kPlayAgain{"Играть ещё", "Play again"};
constexpr TextPair kEndGame{"Завершить игру", "End game"};
constexpr TextPair kToMenu{"В меню", "Menu"};

// Grows past full size and settles back, so a badge lands with a small bounce.
AnimationCurve PopCurve() {
  // Each key holds time, value and the slopes in and out. Over kPopSeconds of 0.3 the badge peaks
  // at 1.08 of its size after 0.21 seconds, then settles at 1.
  return AnimationCurve({{0, 0, 0, 3.2f}, {0.7f, 1.08f, 0, 0}, {1, 1, -0.4f, 0}});
}

Button* FindButton(const Element& root, std::string_view path) {
  Element* found = root.Find(path);
  return found ? found->GetComponent<Button>() : nullptr;
}

} // namespace

// The content element, the card, the buttons and the fair-deal line are not copied either; Awake
// finds the copy's own ones by path.
ResultGame::ResultGame(const ResultGame& other)
    : Cloneable(other), prefPlayerGUI(other.prefPlayerGUI), coreController(other.coreController),
      menuController(other.menuController), gUIPlacePlayers(other.gUIPlacePlayers),
      button_result(other.button_result), localization(other.localization),
      defaultLogo(other.defaultLogo), PlayerLogoClick(other.PlayerLogoClick) {}

void ResultGame::Awake() {
  const Element& panel = element();
  card_ = panel.Find("Card");
  // A content element assigned before this runs is kept.
  if (!content) content = panel.Find("Card/content");
  ButPlayAgain = FindButton(panel, "Card/ButPlayAgain");
  ButEndGame = FindButton(panel, "Card/ButEndGame");
  ButMenu = FindButton(panel, "Card/ButMenu");
  ButClose = FindButton(panel, "Card/ButClose");
  if (Element* line = panel.Find("Card/FairDeal/text")) fairdeal_ = line->GetComponent<Text>();
  // Every way out of the panel closes it; what else a button does is the menu's.
  for (Button* button : {ButPlayAgain, ButEndGame, ButMenu, ButClose}) {
    if (button) button->onClick.Add([this] { Hide(); });
  }
}

// Gives 1, 2, 3, 2, 3, 3 columns for one to six badges. Zero badges still give one column, which
// keeps the divisions by this value valid.
size_t ResultGame::Columns(size_t n) {
  if (n == 4) return 2;
  return std::clamp<size_t>(n, 1, 3);
}

// Expects i below n; otherwise the unsigned subtraction for the row's length can wrap. For i = 3
// of n = 5 there are 3 columns, so the badge is first in row 1, which holds 2. Its x is (0 - 0.5)
// * 200 = -100 and its y is -1.5 * 262 = -393, the centre of the cell.
Vec2 ResultGame::CellPosition(size_t i, size_t n) {
  const size_t columns = Columns(n);
  const size_t row = i / columns;
  const size_t inRow = std::min(columns, n - row * columns);
  const float column = static_cast<float>(i % columns);
  const float middle = (static_cast<float>(inRow) - 1) / 2;
  return {(column - middle) * kCell.x, -(static_cast<float>(row) + 0.5f) * kCell.y};
}

void ResultGame::ShowResult(const std::vector<Player>& playerslist) {
  // Shown first: the pop-ins only run on an active panel.
  Show();
  MakeResult(playerslist);
  SetShown(button_result, true);
  // A verdict left from the previous game must not stand under the new result.
  if (fairdeal_) fairdeal_->element().SetActive(false);
}

void ResultGame::ShowFairDeal(bool verified) {
  if (!fairdeal_) return;
  const TextPair line =
      verified ? LocalizationText::fairdealverified : LocalizationText::fairdealnotverified;
  // Without a localization the Russian text is used.
  fairdeal_->text = std::string(localization ? localization->localization(line) : line.ru);
  fairdeal_->color = verified ? kMuted : kFairDealFailed;
  fairdeal_->element().SetActive(true);
}

void ResultGame::MakeResult(const std::vector<Player>& playerslist) {
  // Old badges are hidden before Destroy, so they cannot show among the new ones whenever the
  // removal takes place.
  for (PlayerGUI* badge : playersguilist) {
    badge->element().SetActive(false);
    Destroy(badge->element());
  }
  playersguilist.clear();
  players_ = playerslist;
  // Sized before the checks below, so the card fits the player count even when no badges can be
  // built.
  FitCard(playerslist.size());
  if (!content || !coreController) return;
  Canvas& screen = canvas();
  if (!prefPlayerGUI) prefPlayerGUI = &BuildResultBadgeTemplate(screen);

  GUIPlacePlayers* seats = gUIPlacePlayers;
  // The panel's own localization comes first, then the one of the seats; with neither, the badges
  // get null.
  Localization* language = localization ? localization : seats ? seats->localization : nullptr;
  for (size_t i = 0; i < playerslist.size(); ++i) {
    const Player& player = playerslist[i];
    Element* made = screen.Instantiate(*prefPlayerGUI, *content);
    PlayerGUI* badge = made ? made->GetComponent<PlayerGUI>() : nullptr;
    if (!badge) continue;
    made->SetName("badge" + std::to_string(i));
    made->SetAnchors({0.5f, 1}, {0.5f, 1});
    // The position depends on the index in the list, so a badge that could not be made leaves its
    // cell empty and the others stay in place.
    made->anchoredPosition = CellPosition(i, playerslist.size());
    badge->coreController = coreController;
    badge->localization = language;
    badge->playerindex = player.dataplayer.playerindex;

    PlayerIconGUI* icon = badge->playerIconGUI;
    if (icon) {
      icon->defaultpicture = defaultLogo;
      if (seats) icon->atlasShirt = seats->atlasShirt;
      auto* blink =
          icon->UserImage ? icon->UserImage->element().GetComponent<AnimateIcon>() : nullptr;
      if (blink && seats) blink->animlastic = seats->lastikLogo;
      // The player is captured by value, so a tap does not depend on the caller's list still
      // existing. PlayerLogoClick is read at the tap, so it may be set after the badges are built.
      icon->SetAction([this, player] {
        if (PlayerLogoClick) PlayerLogoClick(player);
      });
    }
    // The index, controller and localization are set before this refresh. The changes below come
    // after it, so that they decide what the tile finally shows.
    badge->FreshGuiData();
    // The plate only marks players who left; on the tile a present player's name stands alone.
    if (badge->namebg && badge->player && badge->player->netdatalogin.status != 0)
      badge->namebg->color = badge->namebg->color.WithAlpha(0);
    if (icon && icon->UserImage) {
      // The seat is looked up by the player's index, not by the place in the standings, which can
      // differ. Without such a seat or its picture the default logo is used.
      const PlayerGUI* seat = seats ? seats->GetPlayerGui(badge->playerindex) : nullptr;
      const Image* shown = seat && seat->playerIconGUI ? seat->playerIconGUI->UserImage : nullptr;
      icon->UserImage->picture = shown ? shown->picture : defaultLogo;
      if (player.dataplayer.playertype == PlayerType::CPU && player.netdatalogin.status != 0)
        icon->AnimateIcon(false);
    }
    if (icon) SetShown(icon->trick, false);
    // The seat's own place is hidden because the tile has a rank of its own.
    badge->place.SetShown(false);
    badge->subscore.SetShown(false);
    SetShown(badge->shadow, false);
    badge->score.SetShown(true);

    if (Element* tile = made->Find("tile")) {
      if (auto* shape = tile->GetComponent<RoundedImage>()) {
        // The fool's colour wins over the first place's. The first tile is highlighted only with a
        // score above 0, so a leader at 0 gets the plain colour.
        const bool fool = player.datagamescore.resultat == ScoreResultat::lose;
        const bool first = i == 0 && player.datagamescore.score > 0;
        shape->SetColor(fool ? kFoolTile : first ? kWinnerTile : kTile);
      }
      // The fool's mark says where he stands.
      if (Element* holder = tile->Find("rank"))
        holder->SetActive(player.datagamescore.resultat != ScoreResultat::lose);
      if (Element* rank = tile->Find("rank/text")) {
        // The rank is simply the position in the list, so players with equal scores still get
        // different numbers.
        if (auto* text = rank->GetComponent<Text>()) text->text = std::to_string(i + 1);
      }
    }
    if (auto* pop = made->GetComponent<AnimeScaleGUI>()) {
      // The delay has to be set before the animation is started. Badge 3 waits 3 * 0.2 = 0.6
      // seconds and is full size at 0.9.
      pop->WaitBeforeScale = kPopStagger * static_cast<float>(i);
      pop->RunAnime();
    }
    playersguilist.push_back(badge);
  }
}

void ResultGame::FitCard(size_t count) {
  const size_t columns = Columns(count);
  // Whole-number division rounded up: 5 badges in 3 columns give (5 + 2) / 3 = 2 rows, hence a
  // content height of 524. An empty list gives 0 rows and a card of kCardChrome alone.
  const float rows = static_cast<float>((count + columns - 1) / columns);
  if (content) content->sizeDelta.y = rows * kCell.y;
  if (card_) card_->sizeDelta.y = kCardChrome + rows * kCell.y;
}

void ResultGame::Show() {
  Element& panel = element();
  // As the last sibling the panel is drawn over the others under the same parent.
  panel.SetAsLastSibling();
  panel.SetActive(true);
  if (auto* fader = panel.GetComponent<AnimeFaderGUI>()) fader->FadeIn();
}

void ResultGame::Reopen() {
  Show();
}

void ResultGame::Hide() {
  element().SetActive(false);
}

bool ResultGame::IsShown() const {
  return element().ActiveInHierarchy();
}

Element& BuildResultBadgeTemplate(Canvas& canvas) {
  if (Element* existing = canvas.FindTemplate(ResultGame::kBadgeTemplate)) return *existing;
  Element* seat = canvas.FindTemplate(PlayerGUI::kTemplate);
  if (!seat) seat = &PlayerGUI::BuildTemplate(canvas);
  // A copy is changed, not the seat template itself, so the table's badges keep their look.
  Element& badge = *canvas.Instantiate(*seat, canvas.templates());
  badge.SetName(ResultGame::kBadgeTemplate);
  // A tile under the badge holds it together with its epaulettes on the white card.
  Element& tile = badge.AddChild("tile");
  // Siblings are drawn in order, so the tile has to come first to lie behind the badge's other
  // parts.
  tile.SetAsFirstSibling();
  tile.anchoredPosition = {0, 4};
  // At 188 by 250 in a cell of 200 by 262, tiles leave a gap of 12 between neighbours.
  tile.sizeDelta = kTileSize;
  RoundedImage::Build(tile, kTile, 20, 2);
  // The fool's chip is sized for the table's shorter marks; on the tile it takes more of the
  // width, and a longer language shrinks to fit inside its pill.
  if (Element* dunce = badge.Find("dunce")) {
    // The chip becomes 188 - 32 = 156 wide, which leaves 136 for the text after the padding of 10
    // on both sides.
    dunce->sizeDelta.x = kTileSize.x - 32;
    if (Element* mark = dunce->Find("text")) {
      mark->SetOffsetMin({kChipPadding, 0});
      mark->SetOffsetMax({-kChipPadding, 0});
      if (auto* text = mark->GetComponent<Text>()) text->minFontSize = kMinChipTextSize;
    }
  }
  Label(Place(tile, "rank", {0, 1}, {0, 1}, {16, -10}, {40, 36}), "text", "", 24, kMuted, true,
        TextAlignH::Left);
  auto& pop = badge.AddComponent<AnimeScaleGUI>();
  // The scale grows from nothing in both directions of the plane while the depth stays 1.
  pop.From = {0, 0, 1};
  pop.To = {1, 1, 1};
  pop.ScaleTimer = ResultGame::kPopSeconds;
  pop.animationCurveScale = PopCurve();
  canvas.RegisterTemplate(ResultGame::kBadgeTemplate, badge);
  return badge;
}

ResultGame& BuildPanelResult(Element& parent, CoreController& core, Localization& localization) {
  Element& panel = ScreenPanel(parent, "PanelResult");
  // The card starts with room for one row of badges; FitCard sets the height again for each
  // result.
  Element& card = PanelCard(panel, {kResultCardWidth, kCardChrome + ResultGame::kCell.y});
  TitleLabel(card, &localization, LocalizationText::index23);
  CloseButton(card);
  TopBand(card, "content", kContentTop, ResultGame::kCell.y);

  const Vec2 buttonSize{kResultCardWidth - 80, kButtonHeight};
  // One button height and a gap above the menu button's slot. Both primary buttons are placed
  // here, so at most one should be active at a time.
  const Vec2 primarySlot{0, kButtonsMargin + kButtonHeight + kGap};
  const std::pair<const char*, TextPair> primaries[] = {{"ButPlayAgain", kPlayAgain},
                                                        {"ButEndGame", kEndGame}};
  for (const auto& [name, label] : primaries) {
    Element& button = PrimaryButton(card, name, localization, label, buttonSize).element();
    button.SetAnchors({0.5f, 0}, {0.5f, 0});
    button.pivot = {0.5f, 0};
    button.anchoredPosition = primarySlot;
    // Neither button is activated by ShowResult or Reopen, so whoever runs the panel has to show
    // the one needed.
    button.SetActive(false);
  }
  Element& menu = SecondaryButton(card, "ButMenu", localization, kToMenu, buttonSize).element();
  AtBottom(menu, kButtonsMargin);
  // In the margin under the buttons.
  Label(Place(card, "FairDeal", {0.5f, 0}, {0.5f, 0}, {0, 2},
              {kResultCardWidth - 80, kButtonsMargin - 4}),
        "text", "", 16, kMuted)
      .element()
      .SetActive(false);

  panel.AddComponent<AnimeFaderGUI>().durationFadeIn = ResultGame::kFadeSeconds;
  // Added after the card's children, which its Awake finds by path. The seats, the results button
  // and the tap handler are not set here; MakeResult copes without the seats and the handler.
  auto& result = panel.AddComponent<ResultGame>();
  result.coreController = &core;
  result.localization = &localization;
  return result;
}

} // namespace durak
