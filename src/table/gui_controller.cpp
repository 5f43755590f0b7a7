/*
 * Builds the frame of the table screen and runs its buttons, timer text, board colour and shared
 * pictures. Build creates the elements and stores pointers to them; Start then loads the pictures,
 * passes them to the seats, paints the stored board colour and hides what does not apply yet.
 * Presses on pass and take go on to the game controller, and the turn state decides which of the
 * two is offered. Most element pointers are checked before use, so a screen without some of these
 * parts still works.
 */
#include "table/gui_controller.h"

#include "effects/look.h"
#include "flow/game_controller.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "platform/canvas.h"
#include "platform/controls/button.h"
#include "platform/text.h"
#include "table/gui_place_players.h"
#include "table/icon_type_game_controller.h"
#include "table/table_build.h"
#include "text/localization.h"
#include "text/localization_text.h"

#include <algorithm>

namespace durak {

using namespace table_build;

namespace {

constexpr Color kPrimary = look::kPrimary;
constexpr Color kDanger = Color::Rgba8(0xD9, 0x48, 0x3B);
constexpr TextPair kTakeLabel{"Беру", "Take"};
constexpr float kMargin = 16;
// Height of the top bar, and also the inset that keeps the seats' panel below it.
constexpr float kTopBar = 128;

Color Mix(Color from, Color to, float t) {
  auto mix = [t](float a, float b) { return a + (b - a) * t; };
  return {mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b), mix(from.a, to.a)};
}

std::vector<Picture> PictureSetOr(PictureSource* source, std::string_view directory,
                                  int32_t count) {
  // A source that finds nothing is treated like no source: the pictures are then named by number,
  // as in ImageCards/suitcards/0 to ImageCards/suitcards/3.
  if (source) {
    std::vector<Picture> found = source->PictureSet(directory);
    if (!found.empty()) return found;
  }
  std::vector<Picture> named;
  for (int32_t k = 0; k < count; ++k)
    named.push_back({std::string(directory) + "/" + std::to_string(k)});
  return named;
}

// A button anchored to a corner of its parent: a coloured plate, a label, a click.
Element& PlayButtonElement(Element& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size,
                           Color plate, Color textColor, TextPair label, float fontSize,
                           Localization* localization) {
  Element& button = parent.AddChild(std::move(name));
  // Anchors and pivot share one corner, so the position is the inset from that corner of the
  // parent. It has to point inwards: negative x at a right edge, negative y at a top edge.
  button.SetAnchors(anchor, anchor);
  button.pivot = anchor;
  button.anchoredPosition = position;
  button.sizeDelta = size;
  button.AddComponent<Image>(Picture{}, plate);
  button.AddComponent<Button>();
  Text& text = Label(button, "text", label.ru, fontSize, textColor, true);
  // Without a localization the label keeps its Russian text.
  if (localization) text.element().AddComponent<LocalizationController>(*localization, label);
  return button;
}

} // namespace

void GuiController::Start() {
  // Pointers that were set beforehand are kept; the lookup just fills the gaps.
  if (!gUIPlacePlayers) gUIPlacePlayers = element().GetComponent<GUIPlacePlayers>();
  if (!gUIFieldController) gUIFieldController = element().GetComponentInChildren<GUIField>(true);
  AtlasSuitIcon = PictureSetOr(pictures, "ImageCards/suitcards", 4);
  IconTextureDefault = Picture{"userempty"};
  // The stored faces: the menu may have applied them before the table's first frame.
  RemakeCardFace(coreController->configSystem.selectface == 1 ? 1 : 0);
  if (gUIPlacePlayers) {
    // The seats get the address of the vector, not a copy. RemakeCardFace assigns into that same
    // vector, so the pointer stays good after a change of faces.
    gUIPlacePlayers->atlasShirt = &AtlasShirt;
    gUIPlacePlayers->defaultLogo = IconTextureDefault;
    if (!gUIPlacePlayers->localization) gUIPlacePlayers->localization = localization;
  }
  SetBoardBGColor();
  // Build leaves pass, take and the disconnect sign active, so they are hidden here before play
  // begins.
  SetPrepareBegin();
}

void GuiController::SetPrepareBegin() {
  if (Disconnectimage) Disconnectimage->SetActive(false);
  if (button_pass) button_pass->SetActive(false);
  if (button_take) button_take->SetActive(false);
}

// A value other than 0 or 1 leaves the present faces in place. Cards already on the table hold
// their own picture and are not repainted here.
void GuiController::RemakeCardFace(int32_t selectimageset) {
  if (selectimageset == 0) {
    AtlasShirt = PictureSetOr(pictures, "ImageCards/cardsfullhdrus", 52);
  } else if (selectimageset == 1) {
    AtlasShirt = PictureSetOr(pictures, "ImageCards/cardsfullhdeng", 52);
  }
}

void GuiController::RemakeShirtCards(const Picture& shirt) {
  imageshirt = shirt;
}

// A stored index that is out of range falls back to the first colour, and an empty list to the
// built-in default.
Color GuiController::BoardColor(int32_t index) const {
  if (colorBG.empty()) return kBoardColors[0];
  if (index < 0 || index >= static_cast<int32_t>(colorBG.size())) index = 0;
  return colorBG[static_cast<size_t>(index)];
}

void GuiController::SetBoardBGColor() {
  // A fade still running would paint over the colour on its next frame, so it is stopped first.
  StopRoutine(kColorAnime);
  tocolor = BoardColor(coreController->configSystem.boardbgcolor);
  if (board) board->color = tocolor;
}

void GuiController::SetBoardBGColor(int32_t colorindex) {
  // A bad index is ignored here rather than replaced by 0, so it cannot overwrite the stored
  // choice.
  if (colorindex < 0 || colorindex >= static_cast<int32_t>(colorBG.size())) return;
  coreController->configSystem.boardbgcolor = colorindex;
  // Saved before the board is looked at, so the choice is kept even when there is no board to
  // paint.
  coreController->saveController.ConfigSave();
  tocolor = colorBG[static_cast<size_t>(colorindex)];
  if (!board) return;
  // The fade needs frames from an active component; on a hidden screen the colour is set at once.
  if (!isActiveAndEnabled()) {
    board->color = tocolor;
    return;
  }
  StartRoutine(kColorAnime, ColorAnime());
}

Routine GuiController::ColorAnime() {
  // Starts from the colour now on the board, so a change made halfway through a fade does not jump
  // back.
  const Color from = board->color;
  double elapsed = 0;
  while (elapsed < kColorFadeSeconds) {
    co_await EndOfFrame();
    const float t = static_cast<float>(std::clamp(elapsed / kColorFadeSeconds, 0.0, 1.0));
    board->color = Mix(from, tocolor, t);
    // Time is added after painting, so the first painted frame has t = 0 and still shows the old
    // colour.
    elapsed += loop().DeltaTime();
  }
  // The loop can end short of t = 1, for example after painting at 0.48 s of 0.5, so the exact
  // colour is set last.
  board->color = tocolor;
}

Picture GuiController::CardFace(int32_t cardindex) const {
  // An index outside the loaded set gives an empty picture instead of reading past the vector.
  if (cardindex < 0 || cardindex >= static_cast<int32_t>(AtlasShirt.size())) return {};
  return AtlasShirt[static_cast<size_t>(cardindex)];
}

Picture GuiController::SuitIcon(int32_t suit) const {
  if (suit < 0 || suit >= static_cast<int32_t>(AtlasSuitIcon.size())) return {};
  return AtlasSuitIcon[static_cast<size_t>(suit)];
}

void GuiController::ShowDisconnect() {
  if (Disconnectimage) Disconnectimage->SetActive(true);
}

void GuiController::SetTimerText(std::string_view text, Color color) {
  Element* holder = timer ? timer->Find("text") : nullptr;
  Text* label = holder ? holder->GetComponent<Text>() : nullptr;
  if (!label) return;
  // A time of "0" means no running clock on the display and gives the same dashes that Build
  // starts with.
  label->text = text == "0" ? "--:--" : std::string(text);
  label->color = color;
}

// Offers the one button that fits the turn: take while covering, unless the turn event is Trick,
// and pass while throwing, once the throw line holds a card. The other button is left as it was,
// so it has to be hidden separately.
void GuiController::OpenButtonPlayer() {
  const Player* player = coreController->playersController.GetCurrentlyTurnPlayer();
  if (!player) return;
  const DataGameScore& game = player->datagamescore;
  if (game.turntype == PlayerTurnType::Cover) {
    if (button_take) button_take->SetActive(game.turnevent != PlayerTurnEvent::Trick);
  } else if (game.turntype == PlayerTurnType::Throw) {
    if (button_pass)
      button_pass->SetActive(!coreController->cardsController.GetThrowline().Empty());
  }
}

// Also hides the result button, which HidePassButton leaves alone; the disconnect sign is not
// touched.
void GuiController::HideAllPanels() {
  for (Element* button : {button_pass, button_take, button_result}) {
    if (button) button->SetActive(false);
  }
}

void GuiController::HidePassButton() {
  if (button_pass) button_pass->SetActive(false);
  if (button_take) button_take->SetActive(false);
}

void GuiController::NetActionMessage(std::string_view message) {
  coreController->log().Write("table: " + std::string(message));
}

void GuiController::Pass() {
  // The game controller is handed over after Build, and until then a press does nothing.
  if (gameController) gameController->ActionPass();
}

void GuiController::Take() {
  if (gameController) gameController->ActionTake();
}

GuiController& GuiController::Build(Element& screen, CoreController& core,
                                    Localization* localization, PictureSource* pictures) {
  // The component is added first because the click handlers below capture it by reference and the
  // elements are stored in it. It has to live as long as the buttons can be pressed.
  auto& gui = screen.AddComponent<GuiController>(core);
  gui.localization = localization;
  gui.pictures = pictures;

  // Added before the other children so that it lies behind them.
  Element& board = Fill(screen, "board");
  gui.board = &Decoration(board, {}, kBoardColors[0]);

  // The top bar: the leave button at the left, the rule icons at the right.
  Element& top = screen.AddChild("topbar");
  // Stretched along the top edge: the width follows the screen and the height is kTopBar.
  top.SetAnchors({0, 1}, {1, 1});
  top.pivot = {0.5f, 1};
  top.sizeDelta = {0, kTopBar};
  Element& leave =
      PlayButtonElement(top, "button_leave", {0, 1}, {kMargin, -kMargin}, kLeaveButtonSize,
                        {0, 0, 0, 0.3f}, kTableText, TextPair{"\u2715", "\u2715"}, 44, nullptr);
  leave.GetComponent<Button>()->onClick.Add([&gui] {
    // Looked up at the press, so the handler can be set or replaced after Build.
    if (gui.onLeave) gui.onLeave();
  });
  gui.button_leave = &leave;
  IconTypeGameController& rules = IconTypeGameController::Build(top, 52);
  rules.element().SetAnchors({1, 1}, {1, 1});
  rules.element().pivot = {1, 1};
  // The 22 is half of 96 - 52. It puts the middle of a bar 52 high at 64 below the edge, level
  // with the leave button's middle at 16 + 48.
  rules.element().anchoredPosition = {-kMargin, -kMargin - 22};

  Element& sign = Box(top, "Disconnectimage", {0, -kMargin - 48}, {96, 96});
  sign.SetAnchors({0.5f, 1}, {0.5f, 1});
  Decoration(sign, Picture{"userempty"}, kDanger);
  Label(sign, "glyph", "\u26A0", 52, kTableText, true);
  gui.Disconnectimage = &sign;

  // The seats fill the table below the top bar.
  Element& panel = screen.AddChild("PanelPlayersIcons");
  panel.SetAnchors({0, 0}, {1, 1});
  panel.sizeDelta = {0, 0};
  // The offsets move the edges of the stretched panel: the top one down by the bar's 128, the
  // bottom one up by 8.
  panel.SetOffsetMax({0, -kTopBar});
  panel.SetOffsetMin({0, kMargin / 2});
  auto& seats = screen.AddComponent<GUIPlacePlayers>(core);
  seats.PanelPlayersIcons = &panel;
  seats.localization = localization;
  seats.random = &core.random();
  seats.lastikLogo = {{"bot/0"}, {"bot/1"}, {"bot/2"}};
  // Set here as well as in Start, so the seats have the pointer even before the faces are loaded.
  seats.atlasShirt = &gui.AtlasShirt;
  gui.gUIPlacePlayers = &seats;

  // The timer sits left of the person's badge.
  Element& clock = screen.AddChild("timer");
  clock.SetAnchors({0.5f, 0}, {0.5f, 0});
  clock.anchoredPosition = {-190, 72};
  clock.sizeDelta = {150, 56};
  Decoration(clock, {}, {1, 1, 1, 0.9f});
  Label(clock, "text", "--:--", 34, gui.timerdefaultcolor, true);
  gui.timer = &clock;

  // Pass and take share the place right above the person's fan: only one of them applies.
  const Vec2 playPosition{-kMargin, 470};
  Element& pass =
      PlayButtonElement(screen, "button_pass", {1, 0}, playPosition, kPlayButtonSize, kPrimary,
                        kDarkText, LocalizationText::index96_3, 34, localization);
  pass.GetComponent<Button>()->onClick.Add([&gui] { gui.Pass(); });
  gui.button_pass = &pass;
  Element& take = PlayButtonElement(screen, "button_take", {1, 0}, playPosition, kPlayButtonSize,
                                    kDanger, kTableText, kTakeLabel, 34, localization);
  take.GetComponent<Button>()->onClick.Add([&gui] { gui.Take(); });
  gui.button_take = &take;
  Element& result =
      PlayButtonElement(screen, "button_result", {0.5f, 0.5f}, {0, 0}, {320, 110}, kPrimary,
                        kDarkText, LocalizationText::index97_1, 34, localization);
  // Hidden here because SetPrepareBegin does not cover the result button.
  result.SetActive(false);
  gui.button_result = &result;
  return gui;
}

} // namespace durak
