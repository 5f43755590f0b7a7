#include "screens/menu/menu_controller.h"

#include "model/core_controller.h"
#include "model/enums.h"
#include "model/game_setup.h"
#include "platform/canvas.h"
#include "platform/controls/button.h"
#include "platform/element.h"
#include "platform/image.h"
#include "platform/text.h"
#include "screens/dialogs/ask_panel.h"
#include "screens/dialogs/look.h"
#include "screens/dialogs/rounded_image.h"
#include "sound/audio_controller.h"
#include "table/gui_field.h"
#include "text/localization.h"
#include "text/localization_text.h"

#include <algorithm>
#include <string>

namespace durak {

namespace {

// Texts of the menu's own layout.
constexpr TextPair kTitle{"Дурак", "Durak"};
constexpr TextPair kSingleGame{"Одиночная игра", "Single game"};
constexpr TextPair kPlayAgain{"Ещё раз", "Play again"};
constexpr TextPair kMenu{"Меню", "Menu"};
constexpr TextPair kEndGame{"Завершить", "Finish"};

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kDanger = Color::Rgba8(0xD9, 0x48, 0x3B);
constexpr Color kRowPlate = Color::Rgba8(0xF1, 0xF1, 0xF1);
constexpr Color kFoolPlate = Color::Rgba8(0xFB, 0xD9, 0xD5);
constexpr Color kQuiet = Color::Rgba8(0x6B, 0x6B, 0x6B);

constexpr float kPadding = 24;
constexpr float kTitleHeight = 76;
constexpr float kRowGap = 4;
constexpr float kButtonRow = 96;
constexpr float kButtonWidth = 266;
constexpr float kEpauletteWidth = 34;

void Stretch(Element& element) {
  element.SetAnchors({0, 0}, {1, 1});
  element.pivot = {0.5f, 0.5f};
  element.anchoredPosition = {};
  element.sizeDelta = {};
}

// A child anchored at its parent's top edge, `y` below it.
Element& TopChild(Element& parent, std::string name, float x, float y, Vec2 size) {
  Element& child = parent.AddChild(std::move(name));
  child.SetAnchors({0.5f, 1}, {0.5f, 1});
  child.pivot = {0.5f, 1};
  child.anchoredPosition = {x, -y};
  child.sizeDelta = size;
  return child;
}

Text& AddText(Element& element, std::string_view text, float size, Color color, bool bold,
              TextAlignH align = TextAlignH::Center) {
  Text& label = element.AddComponent<Text>(std::string(text), size, color);
  label.bold = bold;
  label.alignH = align;
  label.alignV = TextAlignV::Middle;
  label.wrap = false;
  return label;
}

Element& Labelled(Element& parent, std::string name, Vec2 position, Vec2 size,
                  std::string_view text, float fontSize, Color color, bool bold,
                  TextAlignH align = TextAlignH::Center) {
  Element& box = parent.AddChild(std::move(name));
  box.anchoredPosition = position;
  box.sizeDelta = size;
  AddText(box, text, fontSize, color, bold, align);
  return box;
}

// A primary (orange, dark text) or secondary (white, bordered) button with a label that follows
// the language.
Element& MenuButton(Element& parent, std::string name, Vec2 size, TextPair label, bool primary,
                    Localization& localization) {
  Element& button = parent.AddChild(std::move(name));
  button.sizeDelta = size;
  button.AddComponent<Button>();
  Element& border = button.AddChild("Border");
  Stretch(border);
  RoundedImage::Build(border, primary ? look::kPrimary : look::kSecondaryBorder,
                      look::kButtonRadius);
  Element& face = border.AddChild("Face");
  Stretch(face);
  face.SetOffsetMin({2, 2});
  face.SetOffsetMax({-2, -2});
  RoundedImage::Build(face, primary ? look::kPrimary : look::kSecondary, look::kButtonRadius - 2);
  Element& text = button.AddChild("Label");
  Stretch(text);
  AddText(text, label.ru, look::kButtonTextSize, look::kInk, true);
  text.AddComponent<LocalizationController>(localization, label);
  return button;
}

// Stored options from an older or damaged record are brought back into their ranges, with a deck
// that deals every hand in full, as the setup's own choices always are.
void KeepOptionsPlayable(GameSettings& settings) {
  const auto decks = static_cast<int32_t>(tables::arraycountcards.size());
  settings.indexmaxplayers = std::clamp(settings.indexmaxplayers, 0, 4);
  settings.indexmaxcardsindeck = std::clamp(settings.indexmaxcardsindeck, 0, decks - 1);
  settings.throwall = std::clamp(settings.throwall, 0, 2);
  settings.trumpcount = std::clamp(settings.trumpcount, 0, 2);
  const int32_t needed = settings.maxcardsinhand * settings.MaxPlayers();
  while (settings.MaxCardsDeck() < needed && settings.indexmaxcardsindeck < decks - 1)
    ++settings.indexmaxcardsindeck;
}

void OnClick(Element& button, std::function<void()> action) {
  if (auto* control = button.GetComponent<Button>()) control->onClick.Add(std::move(action));
}

} // namespace

MenuController& MenuController::Build(Element& parent, CoreController& core,
                                      Localization& localization) {
  Element& root = parent.AddChild("Menu");
  Stretch(root);
  auto& menu = root.AddComponent<MenuController>(core);
  menu.localization = &localization;

  Element& layer = root.AddChild("PanelGUIMenu");
  Stretch(layer);
  menu.PanelGUIMenu = &layer;

  // The main menu covers the table; it takes every press so the table underneath stays still.
  Element& main = layer.AddChild("PanelMenu");
  Stretch(main);
  main.AddComponent<Image>(Picture{}, Color{0.04f, 0.16f, 0.1f, 0.92f});
  Element& title = Labelled(main, "Title", {0, 300}, {640, 110}, kTitle.ru, 72, kWhite, true);
  title.AddComponent<LocalizationController>(localization, kTitle);
  Element& single = MenuButton(main, "ButSingleGame", {560, 110}, kSingleGame, true, localization);
  OnClick(single, [&menu] { menu.ActionPreparePanelStartSetting(GameType::Single); });
  menu.PanelMenu = &main;

  // The results stand in the middle band, clear of the opponents' badges above and the
  // person's badge below, which show the fool's mark and the epaulettes.
  Element& result = layer.AddChild("PanelResult");
  result.sizeDelta = {kResultWidth, 400};
  Element& body = result.AddChild("Body");
  Stretch(body);
  RoundedImage::Build(body, look::kPanel, look::kPanelRadius);
  Element& heading = TopChild(result, "Title", 0, 8, {kResultWidth - 2 * kPadding, 60});
  AddText(heading, LocalizationText::index97_1.ru, look::kPanelTitleSize, look::kInk, true);
  heading.AddComponent<LocalizationController>(localization, LocalizationText::index97_1);
  Element& rows = TopChild(result, "Rows", 0, kTitleHeight, {kResultWidth - 2 * kPadding, 0});
  menu.resultrows = &rows;

  Element& buttons = result.AddChild("Buttons");
  buttons.SetAnchors({0.5f, 0}, {0.5f, 0});
  buttons.pivot = {0.5f, 0};
  buttons.anchoredPosition = {0, 20};
  buttons.sizeDelta = {kResultWidth - 2 * kPadding, kButtonRow};
  const float left = -(kButtonWidth + 16) / 2;
  Element& again = MenuButton(buttons, "ButPlayAgain", {kButtonWidth, kButtonRow}, kPlayAgain, true,
                              localization);
  again.anchoredPosition = {left, 0};
  OnClick(again, [&menu] { menu.ActionPlayAgain(); });
  Element& end =
      MenuButton(buttons, "ButEndGame", {kButtonWidth, kButtonRow}, kEndGame, true, localization);
  end.anchoredPosition = {left, 0};
  Element& back =
      MenuButton(buttons, "ButMenu", {kButtonWidth, kButtonRow}, kMenu, false, localization);
  back.anchoredPosition = {-left, 0};
  auto toMenu = [&menu] { menu.SetActiveMainMenuPanel(true); };
  OnClick(end, toMenu);
  OnClick(back, toMenu);
  menu.ButPlayAgain = &again;
  menu.ButEndGame = &end;
  menu.ButMenu = &back;
  again.SetActive(false);
  end.SetActive(false);
  result.SetActive(false);
  menu.PanelResult = &result;

  layer.SetActive(false);
  return menu;
}

void MenuController::Start() {
  CoreController& core = *coreController;
  ConfigSystem& config = core.configSystem;
  if (!core.saveController.ConfigLoad()) {
    config.playernames.clear();
    for (int32_t k = 1; k <= config.limitplayers; ++k)
      config.playernames.push_back("\u2116" + std::to_string(k));
  }
  if (localization) {
    localization->Selectlang(config.systemlanguage);
    localization->GlobalChangeLang.Raise();
  }
  if (AudioController* audio = AudioController::Instance(canvas())) {
    audio->SetSFX(config.sfx);
    audio->vibro = config.vibro;
    audio->SetMusic(config.music);
  }
  SetActiveMainMenuPanel(true);
  if (config.startselectlang) {
    config.startselectlang = false;
    core.saveController.ConfigSave();
    AskSelectLang(devicelanguage);
  }
}

void MenuController::AskSelectLang(int32_t language) {
  if (language != Localization::kRussian && language != Localization::kEnglish) return;
  coreController->configSystem.systemlanguage = language;
  if (localization) {
    localization->Selectlang(language);
    localization->GlobalChangeLang.Raise();
  }
  coreController->saveController.ConfigSave();
}

void MenuController::SetActiveMainMenuPanel(bool act) {
  if (PanelGUIMenu) PanelGUIMenu->SetActive(act);
  if (PanelMenu) PanelMenu->SetActive(true);
  if (PanelResult) PanelResult->SetActive(false);
  HideAskPanel();
  if (PanelStartSetting) PanelStartSetting->SetActive(false);
}

void MenuController::ShowAskPanel() {
  if (askPanel) askPanel->Show();
}

void MenuController::HideAskPanel() {
  if (askPanel) askPanel->Hide();
}

void MenuController::ActionPreparePanelStartSetting(int32_t g_type) {
  CoreController& core = *coreController;
  setup::ResetCounters(core);
  GameSettings& settings = core.gameState.gameSettings;
  settings.indexgametype = g_type;
  core.saveController.GameSettingsLoad();
  // A stored record of another type, or a damaged one, cannot change what is being prepared.
  settings.indexgametype = g_type;
  settings.maxrubber = 100000;
  settings.maxscore = 100000;
  settings.maxcardsinhand = 6;
  KeepOptionsPlayable(settings);
  core.gameState.gameTurn.playerinfoolindex = -1;
  if (g_type != GameType::Single) return;
  if (!core.saveController.GameStateCheck() || !askPanel) {
    ShowPanelStartSetting(true);
    return;
  }
  const int32_t language = localization ? localization->selectlang() : Localization::kRussian;
  askPanel->SetAskPanel(
      [this](int32_t answer) {
        if (answer == 0) {
          ResumeSavedGame();
        } else if (answer == 1) {
          ShowPanelStartSetting(true);
        }
      },
      [] {}, std::string(LocalizationText::index25.In(language)),
      std::string(LocalizationText::index1.In(language)),
      {std::string(LocalizationText::index26.In(language)),
       std::string(LocalizationText::index37.In(language))},
      true);
  ShowAskPanel();
}

void MenuController::ResumeSavedGame() {
  CoreController& core = *coreController;
  if (!core.saveController.GameStateLoad()) {
    ShowPanelStartSetting(true);
    return;
  }
  core.saveController.BonusLoad();
  core.serverController.ServerSendBegin();
}

void MenuController::ShowPanelStartSetting(bool _show) {
  if (PanelStartSetting) {
    PanelStartSetting->SetActive(_show);
    return;
  }
  if (_show) ActionStartSettingGame();
}

void MenuController::ActionStartSettingGame() {
  CoreController& core = *coreController;
  setup::PrepareGame(core);
  core.serverController.ServerSendBegin();
}

void MenuController::ShowResult(const std::vector<Player>& results) {
  if (!PanelResult || !resultrows) return;
  for (size_t k = 0; k < resultrows->ChildCount(); ++k)
    Destroy(resultrows->Child(k));
  float y = 0;
  int32_t place = 1;
  for (const Player& player : results) {
    AddResultRow(player, place++, y);
    y += kResultRow + kRowGap;
  }
  resultrows->sizeDelta.y = y;
  PanelResult->sizeDelta.y = kTitleHeight + y - kRowGap + 12 + kButtonRow + 20;
  if (PanelGUIMenu) PanelGUIMenu->SetActive(true);
  if (PanelMenu) PanelMenu->SetActive(false);
  PanelResult->SetActive(true);
  PanelResult->SetAsLastSibling();
}

void MenuController::AddResultRow(const Player& player, int32_t place, float y) {
  const int32_t language = localization ? localization->selectlang() : Localization::kRussian;
  const DataGameScore& game = player.datagamescore;
  const bool fool = game.resultat == ScoreResultat::lose;
  const float width = resultrows->sizeDelta.x;

  Element& row = TopChild(*resultrows, "row" + std::to_string(place), 0, y, {width, kResultRow});
  Element& plate = row.AddChild("Plate");
  Stretch(plate);
  RoundedImage::Build(plate, fool ? kFoolPlate : kRowPlate, 14);

  const float half = width / 2;
  Labelled(row, "Place", {-half + 30, 0}, {44, kResultRow}, std::to_string(place), 28, look::kInk,
           true);
  Labelled(row, "Name", {-half + 60 + 110, 0}, {220, kResultRow}, player.dataplayer.playername,
           look::kBodySize, look::kInk, fool, TextAlignH::Left);

  // The result's word; the fool's on a red chip, with the epaulettes pinned on him beside it.
  const std::string word(LocalizationText::ResultLabel(game.resultat, language));
  Element& chip = row.AddChild("Result");
  chip.anchoredPosition = {half - 186, 0};
  chip.sizeDelta = {150, 38};
  if (fool) RoundedImage::Build(chip, kDanger, 19);
  Element& chipText = chip.AddChild("Label");
  Stretch(chipText);
  AddText(chipText, word, 22, fool ? kWhite : kQuiet, fool);
  float x = half - 186 - 75 - 8 - kEpauletteWidth / 2;
  for (const int32_t cardindex : {game.epaulettesR, game.epaulettesL}) {
    if (cardindex < 0 || !faces) continue;
    Element& card = row.AddChild("Epaulette");
    card.anchoredPosition = {x, 0};
    card.sizeDelta = {kEpauletteWidth, kEpauletteWidth * 1.4f};
    Image& face = card.AddComponent<Image>(faces->CardFace(cardindex));
    face.preserveAspect = true;
    face.raycastTarget = false;
    x -= kEpauletteWidth + 4;
  }

  Element& score = row.AddChild("Score");
  score.anchoredPosition = {half - 46, 0};
  score.sizeDelta = {64, 38};
  RoundedImage::Build(score, look::kPrimary, 19);
  Element& scoreText = score.AddChild("Label");
  Stretch(scoreText);
  AddText(scoreText, std::to_string(std::max(game.score, 0)), 22, look::kInk, true);
}

} // namespace durak
