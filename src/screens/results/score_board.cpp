/*
 * Builds the score panel and fills it with rows from either the device's own best players or the
 * online list. An opening action sets the kind of board, ShowPanelScoreBoard empties and reveals
 * the panel, and ClickButfieldScore gets the list and hands it to UpdateScoreBoard. That order
 * matters, because revealing the panel also clears the rows and lifts the cover. The local list is
 * filled within the same call, while the online list and the pictures arrive through callbacks.
 * Those can outlive the board, the request or the row, so they check alive_ first and then
 * request_ or liveRows_.
 */
#include "screens/results/score_board.h"

#include "effects/look.h"
#include "effects/text_effects.h"
#include "effects/tweens.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "platform/canvas.h"
#include "platform/controls/button.h"
#include "platform/controls/scroll_view.h"
#include "platform/element.h"
#include "platform/text.h"
#include "screens/kit/panel_kit.h"
#include "screens/kit/rounded_image.h"
#include "screens/results/player_gui_table.h"
#include "table/player_icon_gui.h"
#include "text/localization.h"
#include "text/localization_text.h"

#include <cmath>
#include <numbers>

namespace durak {

using namespace panel_kit;

namespace {

constexpr Vec2 kBoardCardSize{656, 1120};
constexpr float kBoardSide = 16;
constexpr float kHeaderTop = 104;
constexpr float kHeaderHeight = 44;
// 104 + 44 + 8 = 156 from the card's top. The divider takes 150 to 152 of that, which leaves 4
// clear above the first row.
constexpr float kBoardListTop = kHeaderTop + kHeaderHeight + 8;
constexpr float kPlaceTextSize = 30;
// The column heads are the smallest text, so the longer language's heads fit side by side.
constexpr float kHeaderSize = 20;
// "This is me" needs two short lines in the place column.
constexpr float kMeTextSize = 20;
constexpr Color kBoardDivider = Color::Rgba8(0xE0, 0xDA, 0xCE);
constexpr Color kSpinner = look::kPrimary;

constexpr TextPair kEmpty{"Здесь пока никого нет", "No players here yet"};
constexpr TextPair kLoading{"Загрузка…", "Loading…"};
constexpr TextPair kPlaceHeader{"#", "#"};
constexpr TextPair kWinsHeader{"Победы", "Wins"};

// Built on the first call and then shared, so callers get a reference that stays valid.
const std::vector<Picture>& BotFrames() {
  static const std::vector<Picture> frames = {{"bot/0"}, {"bot/1"}, {"bot/2"}};
  return frames;
}

// A ring of dots fading round, turned by the spinner component.
void Spinner(Element& parent) {
  Element& ring = Place(parent, "spinner", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {80, 80});
  constexpr int kDots = 8;
  for (int k = 0; k < kDots; ++k) {
    // Sine goes to x and cosine to y, so dot 0 sits at the top and the rest follow clockwise: k =
    // 2 lands at (32, 0).
    const float angle = 2 * std::numbers::pi_v<float> * static_cast<float>(k) / kDots;
    Element& dot = ring.AddChild("dot");
    dot.anchoredPosition = {32 * std::sin(angle), 32 * std::cos(angle)};
    dot.sizeDelta = {16, 16};
    // The alpha falls by a tenth per dot, from 1 at k = 0 to 0.3 at k = 7, which gives the ring
    // its fading tail.
    RoundedImage::Build(dot, kSpinner.WithAlpha(1 - 0.1f * static_cast<float>(k)), 8);
  }
  ring.AddComponent<Awaiting>();
}

void HeaderLabel(Element& header, std::string name, Localization& localization, TextPair text,
                 Vec2 anchor, float x, float width, TextAlignH align) {
  // The pivot follows the alignment: for a left-aligned head x is its left edge, for a centred one
  // x is its middle.
  Element& box =
      Place(header, std::move(name), anchor, {align == TextAlignH::Left ? 0 : 0.5f, 0.5f}, {x, 0},
            {width, kHeaderHeight});
  LocalLabel(box, "text", localization, text, kHeaderSize, kMuted, true, align);
}

} // namespace

// Members left out of the list take their defaults, so the copy has its own alive_ token, a
// request count of 0 and no rows. Its element pointers stay null until its own Awake looks them
// up.
ScoreBoard::ScoreBoard(const ScoreBoard& other)
    : Cloneable(other), coreController(other.coreController), localization(other.localization),
      prefPlayer(other.prefPlayer), defaultLogo(other.defaultLogo),
      GetOnlineScore(other.GetOnlineScore), GetNetTexture2D(other.GetNetTexture2D),
      PlayerLogoClick(other.PlayerLogoClick), selectshowscoreboard_(other.selectshowscoreboard_) {}

// Finds the parts by path, so the names here must match those given in BuildPanelResultScore. A
// part that isn't found stays null, and the methods that use it skip it.
void ScoreBoard::Awake() {
  const Element& panel = element();
  if (Element* view = panel.Find("Card/Viewport")) scrollView = view->GetComponent<ScrollView>();
  content = scrollView ? scrollView->content() : nullptr;
  // The label has to be the content's first child. The builder adds it before any row exists.
  if (content && content->ChildCount() > 0)
    emptyLabel = content->Child(0).GetComponentInChildren<Text>(true);
  if (Element* title = panel.Find("Card/Title/text")) ResultScoreText = title->GetComponent<Text>();
  blockcontentresscore = panel.Find("Card/blockcontentresscore");
  if (Element* close = panel.Find("Card/ButClose")) {
    if (auto* button = close->GetComponent<Button>())
      button->onClick.Add([this] { ActionCloseBestScore(); });
  }
}

// Asks about the whole hierarchy, so a board under a hidden parent counts as not shown even while
// its own flag is on.
bool ScoreBoard::IsShown() const {
  return element().ActiveInHierarchy();
}

// The kind is set before the fill because ClickButfieldScore branches on it.
void ScoreBoard::ActionShowBestScore() {
  selectshowscoreboard_ = kLocal;
  ShowPanelScoreBoard(0);
  ClickButfieldScore();
}

void ScoreBoard::ActionShowBestScoreOnline() {
  selectshowscoreboard_ = kOnline;
  ShowPanelScoreBoard(0);
  ClickButfieldScore();
}

void ScoreBoard::ShowPanelScoreBoard(float delay) {
  ClearScoreBoard();
  SetBlocker(false);
  // Nothing is known about the list yet; filling it decides whether it is empty.
  if (emptyLabel) emptyLabel->element().SetActive(false);
  Element& panel = element();
  panel.SetAsLastSibling();
  panel.SetActive(true);
  if (auto* fader = panel.GetComponent<AnimeFaderGUI>()) {
    // The delay has to be in place before FadeIn starts the fade.
    fader->waitdelayfadein = delay;
    fader->FadeIn();
  }
}

void ScoreBoard::SetBlocker(bool shown) {
  if (blockcontentresscore) blockcontentresscore->SetActive(shown);
}

void ScoreBoard::SetTitle(const std::string& title) {
  if (ResultScoreText) ResultScoreText->text = title;
}

// Each call takes a new request number, the local board included, so switching to the local list
// also drops an online answer still on its way. If request 4 is pending and the board is opened
// again, request_ becomes 5 and the answer that carries 4 is ignored.
void ScoreBoard::ClickButfieldScore() {
  const int32_t language = localization ? localization->selectlang() : Localization::kRussian;
  ++request_;
  if (selectshowscoreboard_ == kOnline) {
    // The cover goes up before the request, since the hook may answer at once and the callback
    // takes it down again.
    SetBlocker(true);
    SetTitle(std::string(LocalizationText::index53.In(language)));
    if (!GetOnlineScore) return;
    GetOnlineScore([this, alive = std::weak_ptr<int>(alive_),
                    asked = request_](const BestPlayers& bestplayers) {
      // The token is tested first: once the board is gone, reading request_ through this would
      // touch freed memory.
      if (alive.expired() || asked != request_ || selectshowscoreboard_ != kOnline) return;
      if (!element().activeSelf()) return;
      UpdateScoreBoard(bestplayers, kIconsOnline);
      SetBlocker(false);
    });
    return;
  }
  if (selectshowscoreboard_ == kLocal) {
    SetTitle(std::string(LocalizationText::index30.In(language)));
    if (coreController)
      UpdateScoreBoard(coreController->scoreController.GetLocalBestPlayers(), kIconsLocal);
    SetBlocker(false);
  }
}

// Adds row r under the content and registers it in plscorelist and liveRows_. Returns null when
// the content, the template or the row's component is missing.
PlayerGUITable* ScoreBoard::MakeRow(size_t r) {
  if (!content || !prefPlayer) return nullptr;
  Element* made = canvas().Instantiate(*prefPlayer, *content);
  auto* row = made ? made->GetComponent<PlayerGUITable>() : nullptr;
  if (!row) return nullptr;
  made->SetName("row" + std::to_string(r));
  // Rows hang down from the content's top edge: row 0 at 0, row 2 at minus two row heights.
  made->anchoredPosition = {0, -prefPlayer->sizeDelta.y * static_cast<float>(r)};
  if (PlayerIconGUI* icon = row->playerIconGUI) icon->defaultpicture = defaultLogo;
  if (row->place) row->place->fontSize = kPlaceTextSize;
  plscorelist.push_back(row);
  // Serials start at 1 and keep counting when the board is cleared, so a number is not reused for
  // a later row.
  liveRows_[++rowSerial_] = row;
  return row;
}

// The callback keeps the row's serial instead of its address, because the row may be destroyed
// before the picture arrives. The row must already be in liveRows_, which MakeRow sees to;
// otherwise the serial stays 0, which matches no row.
void ScoreBoard::RequestPicture(PlayerGUITable& row, const std::string& netindex) {
  if (!GetNetTexture2D) return;
  uint64_t serial = 0;
  for (const auto& [id, live] : liveRows_) {
    if (live == &row) serial = id;
  }
  GetNetTexture2D(netindex, [this, alive = std::weak_ptr<int>(alive_), serial](const Picture& p) {
    if (alive.expired()) return;
    auto found = liveRows_.find(serial);
    if (found == liveRows_.end() || !found->second->playerIconGUI) return;
    found->second->playerIconGUI->SetIconTexture(p, true);
  });
}

// Rebuilds the whole board from the list. Without a coreController it stops after clearing, since
// the score field and the rule about bots come from its configuration.
void ScoreBoard::UpdateScoreBoard(const BestPlayers& bestplayers, int32_t loadiconfrom) {
  ClearScoreBoard();
  if (!prefPlayer) prefPlayer = &PlayerGUITable::BuildTemplate(canvas(), BotFrames());
  if (!coreController) return;
  const ConfigSystem& config = coreController->configSystem;
  const int32_t field = config.indexfieldselectdefault;
  const int32_t language = localization ? localization->selectlang() : Localization::kRussian;
  const bool online = loadiconfrom == kIconsOnline;
  size_t rows = 0;

  // Resets the icon before anything else, so it must run before RequestPicture: a hook that
  // answers at once would otherwise have its picture wiped.
  auto fill = [&](PlayerGUITable& row, const Player& player) {
    if (row.playerIconGUI) row.playerIconGUI->SetIconSprite({});
    row.SetScore(player, field);
    if (row.playerIconGUI) {
      // The player is captured by value, because the list it came from may be gone by the time the
      // icon is tapped.
      row.playerIconGUI->SetAction([this, player] {
        if (PlayerLogoClick) PlayerLogoClick(player);
      });
      if (row.playerIconGUI->trick) row.playerIconGUI->trick->SetActive(false);
    }
  };

  // The online board opens with the device's own player. This row takes a row slot but no place
  // number, so the first ranked player sits in row 1 and still gets place 1.
  if (online) {
    const Player& me = coreController->localplayer;
    if (PlayerGUITable* row = MakeRow(rows)) {
      row->SetBGImageAlpha(0);
      if (row->place) {
        row->place->text = std::string(LocalizationText::index61.In(language));
        // Replaces the larger size that MakeRow has just set for place numbers.
        row->place->fontSize = kMeTextSize;
      }
      fill(*row, me);
      RequestPicture(*row, me.netdatalogin.netindex);
      ++rows;
    }
  }
  int32_t place = 0;
  for (const Player& player : bestplayers.players) {
    const bool bot = player.dataplayer.playertype == PlayerType::CPU;
    // A skipped bot uses up neither a row nor a place: with human, bot, human in the list, the
    // humans get places 1 and 2.
    if (!config.robotistopscore && bot) continue;
    PlayerGUITable* row = MakeRow(rows);
    // Missing content or a missing template would fail for the remaining players too, so the loop
    // ends here.
    if (!row) break;
    // Shading follows the row slot, not the place: place 1 is clear on the local board (row 0) and
    // tinted on the online one (row 1).
    row->SetBGImageAlpha(rows % 2 == 1 ? kOddRowAlpha : 0);
    row->SetPlace(++place);
    fill(*row, player);
    if (online) {
      RequestPicture(*row, player.netdatalogin.netindex);
    } else if (bot && row->playerIconGUI) {
      row->playerIconGUI->AnimateIcon(false);
    }
    ++rows;
  }

  if (emptyLabel) emptyLabel->element().SetActive(rows == 0);
  if (content) {
    const float h = prefPlayer->sizeDelta.y;
    // With no rows the height is just kTail, the same as the band that holds the empty label.
    // Three rows give three row heights plus 100.
    content->sizeDelta.y = h * static_cast<float>(rows) + kTail;
  }
  // Returns to the top, since the position left from the previous list may not suit the new
  // height.
  if (scrollView) scrollView->SetContentPosition({0, 0});
}

// Emptying liveRows_ is what cancels pending pictures, as their serials no longer find a row. Both
// containers hold plain pointers to the rows, so they must be emptied together with the
// destruction.
void ScoreBoard::ClearScoreBoard() {
  for (PlayerGUITable* row : plscorelist) {
    // Hidden first, so the row is out of sight whether or not Destroy removes it at once.
    row->element().SetActive(false);
    Destroy(row->element());
  }
  plscorelist.clear();
  liveRows_.clear();
}

// Hides the panel without a fade. The rows stay in place until the next opening clears them.
void ScoreBoard::ActionCloseBestScore() {
  // Whatever is still on its way belongs to a board no longer on screen.
  ++request_;
  element().SetActive(false);
}

ScoreBoard& BuildPanelResultScore(Element& parent, CoreController& core,
                                  Localization& localization) {
  Element& panel = ScreenPanel(parent, "PanelResultScore");
  Element& card = PanelCard(panel, kBoardCardSize);
  // Its text depends on the board shown, so the board sets it, not the layout.
  TitleLabel(card, nullptr, LocalizationText::index30);
  CloseButton(card);

  // The column heads line up with the rows below them.
  Element& header = TopBand(card, "Header", kHeaderTop, kHeaderHeight, kBoardSide);
  HeaderLabel(header, "place", localization, kPlaceHeader, {0, 0.5f}, PlayerGUITable::kPlaceX, 92,
              TextAlignH::Center);
  HeaderLabel(header, "name", localization, LocalizationText::index92, {0, 0.5f},
              PlayerGUITable::kNameX - 96, 200, TextAlignH::Left);
  // The score and wins heads are anchored to the right edge, so their offsets are negated to count
  // inwards from it.
  HeaderLabel(header, "score", localization, LocalizationText::index97_4, {1, 0.5f},
              -PlayerGUITable::kScoreX, 130, TextAlignH::Center);
  HeaderLabel(header, "wins", localization, kWinsHeader, {1, 0.5f}, -PlayerGUITable::kWinX, 104,
              TextAlignH::Center);
  Element& divider = TopBand(card, "Divider", kHeaderTop + kHeaderHeight + 2, 2, kBoardSide);
  divider.AddComponent<Image>(Picture{}, kBoardDivider).raycastTarget = false;

  Element& viewport = card.AddChild("Viewport");
  Stretch(viewport, {kBoardSide, 24}, {-kBoardSide, -kBoardListTop});
  viewport.AddComponent<ScrollView>();
  Element& list = viewport.AddChild("Content");
  // Anchored along the top edge with the pivot there too, so a larger height extends the list
  // downwards and row offsets count from the top.
  list.SetAnchors({0, 1}, {1, 1});
  list.pivot = {0.5f, 1};
  list.sizeDelta = {0, ScoreBoard::kTail};
  Element& empty = TopBand(list, "Empty", 0, ScoreBoard::kTail);
  LocalLabel(empty, "text", localization, kEmpty, 28, kMuted);

  Element& cover = card.AddChild("blockcontentresscore");
  // The same insets as the viewport, so the cover lies over the list and leaves the heads and the
  // close button free.
  Stretch(cover, {kBoardSide, 24}, {-kBoardSide, -kBoardListTop});
  // Clear, over the card's own white, but it takes the presses meant for the list.
  cover.AddComponent<Image>(Picture{}, Color{1, 1, 1, 0});
  Spinner(cover);
  Element& loading = Place(cover, "Loading", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -40}, {400, 40});
  LocalLabel(loading, "text", localization, kLoading, 28, kMuted);
  cover.SetActive(false);

  panel.AddComponent<AnimeFaderGUI>().durationFadeIn = ScoreBoard::kFadeSeconds;
  // Added after the children, so that Awake finds them whenever it runs.
  auto& board = panel.AddComponent<ScoreBoard>();
  board.coreController = &core;
  board.localization = &localization;
  board.prefPlayer = &PlayerGUITable::BuildTemplate(panel.canvas(), BotFrames());
  return board;
}

} // namespace durak
