/*
 * Builds the menu as a tree of elements and hands its panels and controls to the MenuController
 * that answers them. BuildMenu creates the controller and the ThemeController first; then each
 * builder adds its panel, stores pointers to it in the controller and ties clicks and value
 * changes to the controller's methods. The order of the builders matters: later siblings lie over
 * earlier ones, and some steps read pointers that earlier steps stored. After building, RowStack
 * keeps restacking the rows of the setup and settings cards at each update. The menu layer is left
 * hidden at the end.
 */
#include "screens/menu/menu_layout.h"

#include "effects/look.h"
#include "flow/timer_controller.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "model/settings_rules.h"
#include "model/tables.h"
#include "platform/canvas.h"
#include "platform/controls/button.h"
#include "platform/controls/toggle.h"
#include "platform/element.h"
#include "platform/image.h"
#include "platform/text.h"
#include "screens/coins/coin_shop.h"
#include "screens/dialogs/popup_message.h"
#include "screens/kit/panel_kit.h"
#include "screens/kit/rounded_image.h"
#include "screens/looks/card_looks.h"
#include "screens/looks/random_cards_menu.h"
#include "screens/looks/theme_controller.h"
#include "screens/menu/menu_controller.h"
#include "screens/menu/menu_widgets.h"
#include "screens/results/net_score_gui.h"
#include "screens/results/player_name_list.h"
#include "screens/results/result_game.h"
#include "screens/results/score_board.h"
#include "screens/tutorial/tutorial.h"
#include "sound/audio_controller.h"
#include "table/gui_controller.h"
#include "table/gui_place_players.h"
#include "table/icon_type_game_controller.h"
#include "text/localization.h"
#include "text/localization_text.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace durak {

using namespace menulayout;
using namespace menu_widgets;
using panel_kit::FadesIn;
using panel_kit::FitSafeArea;
using panel_kit::OnClick;
using panel_kit::Place;
using panel_kit::Stretch;

namespace {

constexpr TextPair kGameTitle{"Дурак", "Durak"};
constexpr TextPair kSingleGame{"Одиночная игра", "Single game"};
constexpr TextPair kOnlineGame{"Онлайн игра", "Online game"};
constexpr TextPair kSettings{"Настройки", "Settings"};
constexpr TextPair kBest{"Лучшие", "Best"};
constexpr TextPair kHelp{"Справка", "Help"};
constexpr TextPair kCoins{"Монеты", "Coins"};
constexpr TextPair kLanguage{"Язык", "Language"};
constexpr TextPair kLanguageMark{"RU", "EN"};

constexpr TextPair kPlayers{"Игроки", "Players"};
constexpr TextPair kDeck{"Колода", "Deck"};
constexpr TextPair kThrow{"Подкидывают", "Throw-in"};
constexpr TextPair kTrump{"Козырь", "Trump"};
constexpr TextPair kReverce{"Переводной", "Transfer"};
constexpr TextPair kBots{"Боты", "Bots"};
constexpr TextPair kTimer{"Время хода", "Turn time"};
constexpr TextPair kRobot{"Боты вместо ушедших", "Bots for leavers"};
constexpr TextPair kFriends{"Только друзья", "Friends only"};
constexpr TextPair kPlay{"Играть", "Play"};
// An option's place in this list and the two below is the value its drop-down passes to the
// controller, so reordering them changes what a choice means: "Leader only" arrives in
// ActionDropThrowAll as 2.
const std::vector<TextPair> kThrowOptions = {
    {"Все", "All"}, {"Соседи", "Neighbours"}, {"Только ведущий", "Leader only"}};
const std::vector<TextPair> kBotOptions = {{"Обычные", "Normal"}, {"Сильные", "Strong"}};
const std::vector<TextPair> kTrumpOptions = {
    {"Открытый", "Turned up"}, {"Скрытый второй", "Hidden second"}, {"Без козыря", "No trump"}};

constexpr TextPair kSounds{"Звуки", "Sounds"};
constexpr TextPair kMusic{"Музыка", "Music"};
constexpr TextPair kVibro{"Вибрация", "Vibration"};
constexpr TextPair kBotsInTop{"Боты среди лучших", "Bots among the best"};
constexpr TextPair kNames{"Имена игроков", "Player names"};
constexpr TextPair kEdit{"Изменить", "Edit"};
constexpr TextPair kLooks{"Рубашка и карты", "Card back, faces"};
constexpr TextPair kChoose{"Выбрать", "Choose"};
constexpr TextPair kBoard{"Цвет стола", "Table colour"};
constexpr TextPair kLanguageName{"Русский", "English"};
constexpr TextPair kSaves{"Сохранённые игры", "Saved games"};
constexpr TextPair kErase{"Удалить", "Erase"};

// Paired by position with kHelpPages: topic 1, "Registration", opens page 4. BuildHelpTopics loops
// over the topics and reads the page at the same index, so a new topic needs its page in the same
// place.
constexpr TextPair kHelpTopics[] = {{"Правила игры", "Rules of the game"},
                                    {"Регистрация", "Registration"},
                                    {"Сброс пароля", "Password reset"},
                                    {"Друзья и кабинет", "Friends and account"}};
// The help pages of the topics above.
constexpr int32_t kHelpPages[] = {7, 4, 5, 6};

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kTextShadow{0, 0, 0, 0.35f};
constexpr Color kVersionInk{1, 1, 1, 0.55f};
constexpr Color kDanger = Color::Rgba8(0xD9, 0x48, 0x3B);
constexpr Color kFelt = Color::Rgba8(0x1E, 0x6B, 0x45);
constexpr Vec2 kRowButton{220, 72};
// The diameter of a colour dot in the settings; the gap and the ring around it are sized from it.
constexpr float kSwatch = 48;

// A label with the 2-unit shadow of texts on the table.
Text& ShadowedLabel(Element& parent, std::string name, Localization& localization, TextPair text,
                    float size, Color color, bool bold) {
  // The shadow is added before the label so that it lies beneath it. Its name is built from a
  // copy, because the name itself is moved away only in the last line.
  Element& shadow = parent.AddChild(name + "Shadow");
  Stretch(shadow, {2, -2}, {2, -2});
  panel_kit::LocalLabel(shadow, "text", localization, text, size, kTextShadow, bold);
  return panel_kit::LocalLabel(parent, std::move(name), localization, text, size, color, bold);
}

// Lays the active rows out from the top, and fits the card around them. On a screen too short
// for the card, the rows of the usual height close up (down to a drop-down's height and a margin)
// so that the card stays whole on the screen.
class RowStack : public Component {
public:
  // Set by the builder right after the component is added. Without a card the rows are still
  // stacked, but at their natural heights.
  Element* card = nullptr;
  // The card's height outside the rows, above and below them together. In the settings it is 104 +
  // 24 = 128, so rows of 700 in total make a card of 828.
  float chrome = 0;

protected:
  void Update() override {
    static constexpr float kScreenMargin = 16;
    static constexpr float kClosestPitch = kDropSize.y + 8;
    Element& rows = element();
    // Heights are recorded once per row, at the first update that sees it, before the squeeze
    // below overwrites sizeDelta. A builder must therefore give a row its final height before that
    // update. The records go by child index, so rows may be appended later but not reordered or
    // removed.
    while (natural_.size() < rows.ChildCount())
      natural_.push_back(rows.Child(natural_.size()).sizeDelta.y);
    float total = 0;
    int closable = 0;
    for (size_t k = 0; k < rows.ChildCount(); ++k) {
      // Hidden rows take no space: switching off the online rows closes their gap and shortens the
      // card.
      if (!rows.Child(k).activeSelf()) continue;
      total += natural_[k];
      // The exact comparison works because it reads the recorded height, which is never rewritten;
      // sizeDelta would stop matching after the first squeeze. Rows of another height, such as the
      // one with the board colours, are never squeezed.
      if (natural_[k] == kRowHeight) ++closable;
    }
    float pitch = kRowHeight;
    // With no parent there is no height to measure against, and with no row of the usual height
    // there is nothing to squeeze. The last test also keeps the division below from dividing by
    // zero.
    if (card && card->parent() && closable > 0) {
      // What the card would need at full size, with a margin of 16 above and below, less the
      // height of the panel it stands on. Zero or less means it fits and the usual pitch stays.
      const float over = chrome + total + 2 * kScreenMargin - card->parent()->RectSize().y;
      // The excess is shared equally among the usual rows: 90 units too many over 9 rows takes 10
      // from each. The pitch stops at kClosestPitch even if some excess is then left.
      if (over > 0)
        pitch = std::max(kClosestPitch, kRowHeight - over / static_cast<float>(closable));
    }
    float y = 0;
    for (size_t k = 0; k < rows.ChildCount(); ++k) {
      Element& row = rows.Child(k);
      if (!row.activeSelf()) continue;
      // The pitch is worked out afresh from the recorded heights at each update, so rows return to
      // their full height when the screen grows or other rows are hidden.
      row.sizeDelta.y = natural_[k] == kRowHeight ? pitch : natural_[k];
      row.anchoredPosition = {0, -y};
      y += row.sizeDelta.y;
    }
    // The builders make the rows' element with height 0; its real height comes from here, and the
    // card's from the same sum.
    rows.sizeDelta.y = y;
    if (card) card->sizeDelta.y = chrome + y;
  }

private:
  std::vector<float> natural_; // each row's height as it was made
};

// Built by hand rather than through the kit's button helpers, because it has its own red face. The
// caller sets its place in the row; RowButton, by contrast, aligns itself.
Button& DangerButton(Element& parent, std::string name, Localization& localization, TextPair label,
                     Vec2 size) {
  Element& button = parent.AddChild(std::move(name));
  button.sizeDelta = size;
  Button& press = button.AddComponent<Button>();
  Element& face = button.AddChild("Face");
  Stretch(face);
  RoundedImage::Build(face, kDanger, look::kButtonRadius);
  Text& text = panel_kit::LocalLabel(button, "Label", localization, label, 28, kWhite, true);
  text.minFontSize = look::kMinBodySize;
  // PressLook finds the shape by the child's name, so "Face" here must match the name given to the
  // child above.
  button.AddComponent<panel_kit::PressLook>().shapes = {{"Face", kDanger}};
  TallTarget(button);
  return press;
}

Button& RowButton(Element& row, std::string name, Localization& localization, TextPair label) {
  Button& button =
      panel_kit::SecondaryButton(row, std::move(name), localization, label, kRowButton);
  // The kit's button chooses its own text size; it is set to 28 here so that these captions match
  // the one DangerButton makes for the same card.
  if (Element* text = button.element().Find("Label")) {
    if (auto* caption = text->GetComponent<Text>()) caption->fontSize = 28;
  }
  TallTarget(button.element());
  AtRight(button.element());
  return button;
}

Toggle& RowSwitch(Element& row, std::string name) {
  Toggle& toggle = Switch(row, std::move(name));
  AtRight(toggle.element(), 32);
  return toggle;
}

// Returns the drop-down it was given, so a builder can make it, align it and take its address in
// one expression.
Dropdown& RowDrop(Dropdown& dropdown) {
  AtRight(dropdown.element());
  return dropdown;
}

// A card with a title and the close button over a dimmed screen.
Element& CardPanel(Element& parent, std::string name, Localization& localization, TextPair title,
                   Vec2 size, std::function<void()> close) {
  Element& panel = panel_kit::ScreenPanel(parent, std::move(name));
  Element& card = panel_kit::PanelCard(panel, size);
  panel_kit::TitleLabel(card, &localization, title);
  OnClick(panel_kit::CloseButton(card), std::move(close));
  FadesIn(panel);
  // The panel is returned rather than the card, since the panel is what gets shown and hidden.
  // BuildSettings finds the card again by the name "Card".
  return panel;
}

// Fills the layer from back to front: the background over the full screen, then PanelMenu within
// the safe area with the title, the game choice and the bottom bar. Pictures and game buttons are
// also entered in the theme's lists, which is how the ThemeController reaches them.
void BuildMainMenu(MenuController& menu, Element& layer, CoreController& core,
                   Localization& localization, const MenuParts& parts, ThemeController& theme) {
  Canvas& canvas = layer.canvas();
  // The themed background covers the whole screen, notch included.
  Element& water = layer.AddChild("PanelAwater");
  Stretch(water);
  Element& background = water.AddChild("Background");
  Stretch(background);
  // Neither picture takes presses; the fully clear image on PanelAwater itself does. Blocking the
  // table thus doesn't depend on which pictures the theme shows.
  background.AddComponent<Image>(Picture{"themes/0/bg"}, kFelt).raycastTarget = false;
  Element& pattern = water.AddChild("Pattern");
  Stretch(pattern);
  pattern.AddComponent<Image>(Picture{"themes/0/subbg"}).raycastTarget = false;
  theme.bgimage.push_back(&background);
  theme.subbgimage.push_back(&pattern);
  // The main menu takes every press, so the table underneath stays still.
  water.AddComponent<Image>(Picture{}, Color{0, 0, 0, 0});
  menu.PanelAwater = &water;

  Element& main = layer.AddChild("PanelMenu");
  FitSafeArea(main, canvas);
  menu.PanelMenu = &main;
  ShadowedLabel(panel_kit::TopBand(main, "Title", kTitleTop, 110), "text", localization, kGameTitle,
                72, kWhite, true);

  Element& choice = main.AddChild("ToggleSelectGame");
  Stretch(choice);
  menu.ToggleSelectGame = &choice;
  // The card show needs the table's frame. Without it randomCardsMenu stays null, and BuildMenu
  // later passes that null on to the looks panel.
  if (parts.gui) {
    menu.randomCardsMenu = &BuildRandomCardsMenu(choice, core, parts.gui, 6, {0, kShowOffset});
    menu.randomCardsMenu->element().localScale = {kShowScale, kShowScale};
  }
  struct GameButton {
    const char* name;
    TextPair label;
    std::function<void()> action;
  };
  const GameButton games[] = {
      {"ButSingleGame", kSingleGame,
       [&menu] { menu.ActionPreparePanelStartSetting(GameType::Single); }},
      {"ButOnlineGame", kOnlineGame,
       [&menu] { menu.ActionPreparePanelStartSetting(GameType::Net); }},
      {"ButSettings", kSettings, [&menu] { menu.ShowPanelConfig(true); }},
  };
  // The buttons run downwards from kFirstButtonY, one kButtonStep apart, so the third stands two
  // steps below the first.
  float y = kFirstButtonY;
  for (const GameButton& game : games) {
    Button& button =
        panel_kit::ThemedButton(choice, game.name, &localization, game.label, kGameButton);
    button.element().anchoredPosition = {0, y};
    // The array is gone when this function returns, so the button keeps its own copy of the
    // action. The captured menu is a component of the root above these buttons.
    OnClick(button, game.action);
    theme.buttons.push_back(&button.element());
    y -= kButtonStep;
  }

  Element& bar = Place(main, "BottomBar", {0.5f, 0}, {0.5f, 0.5f}, {0, kBarY + 60},
                       {4 * kBarStep, kRoundButton + 44});
  struct BarButton {
    const char* name;
    std::string_view glyph;
    const char* picture;
    TextPair caption;
    std::function<void()> action;
  };
  const BarButton buttons[] = {
      {"ButBestScore", "\u2605", "", kBest, [&menu] { menu.ActionShowBestScore(); }},
      {"ButHelp", "?", "", kHelp, [&menu] { menu.SetActiveSubmenu(true); }},
      {"ButCoins", "", "icons/coin", kCoins, [&menu] { menu.ShowPanelShop(true); }},
      {"ButLanguage", kLanguageMark.ru, "", kLanguage, [&menu] { menu.ActionSelectLang(); }},
  };
  // Centres four buttons around the bar's middle: they stand at -1.5, -0.5, 0.5 and 1.5 steps. A
  // fifth button would need a start of -2 steps and a wider bar.
  float x = -1.5f * kBarStep;
  for (const BarButton& entry : buttons) {
    Button& button =
        RoundButton(bar, entry.name, localization, entry.glyph, entry.picture, entry.caption);
    button.element().anchoredPosition = {x, 0};
    OnClick(button, entry.action);
    x += kBarStep;
  }
  // The language button names the language in force.
  if (Element* mark = bar.Find("ButLanguage/Disc/Icon")) {
    // The mark is two letters where the other buttons carry a single sign, hence its own size. The
    // path depends on the button's name in the array above and on the child names RoundButton
    // gives; if one changes, the block is skipped without a message.
    mark->GetComponent<Text>()->fontSize = 36;
    // The button was made with the Russian mark whatever the language; this component ties the
    // text to the language in force.
    mark->AddComponent<LocalizationController>(localization, kLanguageMark);
  }
  // The balance, on a chip at the coin button's shoulder.
  if (Element* disc = bar.Find("ButCoins/Disc")) {
    Element& chip = Place(*disc, "Balance", {1, 1}, {0.5f, 0.5f}, {-14, -12}, {64, 36});
    // A radius of 18 is half the chip's height of 36, which makes both ends round.
    RoundedImage::Build(chip, kDanger, 18);
    menu.coinBadge = &panel_kit::Label(chip, "text", "0", 22, kWhite, true);
  }

  Element& version = Place(main, "versionthis", {0.5f, 0}, {0.5f, 0}, {0, 8}, {400, 28});
  Text& versionText = version.AddComponent<Text>("", panel_kit::kNoteSize, kVersionInk);
  versionText.alignH = TextAlignH::Center;
  versionText.alignV = TextAlignV::Middle;
  menu.versionthis = &versionText;
}

// One panel serves both single and online games. The controls are made and wired once; the title
// and the online rows are handed to the controller separately, so that it can adapt them to the
// game type.
void BuildSetup(MenuController& menu, Element& panels, Localization& localization,
                ThemeController& theme) {
  Element& panel = panel_kit::ScreenPanel(panels, "PanelStartSetting");
  FadesIn(panel);
  // The height of 900 is only a starting value: RowStack sets the card's height from its active
  // rows at each update.
  Element& card = panel_kit::PanelCard(panel, {kSetupWidth, 900});
  Text& title = panel_kit::TitleLabel(card, &localization, kSingleGame);
  // The title's localization component is kept, not its text, so that the controller can change
  // the wording and still have it follow the language.
  menu.setupTitle = title.element().GetComponent<LocalizationController>();
  OnClick(panel_kit::CloseButton(card), [&menu] { menu.ShowPanelStartSetting(false); });

  // The rules previewed as the table will show them, on its felt.
  Element& preview = panel_kit::TopBand(card, "Preview", kPreviewTop, kPreviewHeight, 40);
  RoundedImage::Build(preview, kFelt, 20);
  menu.ruleIcons = &IconTypeGameController::Build(preview, 64);

  Element& rows = panel_kit::TopBand(card, "Rows", kRowsTop, 0);
  auto& stack = rows.AddComponent<RowStack>();
  stack.card = &card;
  // The foot leaves room under the rows for the play button, which hangs on the card itself and so
  // keeps its place at the bottom whatever the rows' number.
  stack.chrome = kRowsTop + kSetupFoot;

  Element& players = Row(rows, "RowPlayers", localization, kPlayers);
  std::vector<std::string> counts;
  // The first option is kMinPlayers, so option k means kMinPlayers + k players, not k players.
  // Plain digits need no translation, hence the drop-down without localization.
  for (int32_t p = settings_rules::kMinPlayers; p <= settings_rules::kMaxPlayers; ++p)
    counts.push_back(std::to_string(p));
  menu.DropSelectPlayers = &RowDrop(DropDown(players, "DropSelectPlayers", counts));
  menu.DropSelectPlayers->onValueChanged.Add([&menu](int v) { menu.ActionDropPlayersCount(v); });

  Element& deck = Row(rows, "RowDeck", localization, kDeck);
  menu.DropSelectCountCards =
      &RowDrop(DropDown(deck, "DropSelectCountCards", &localization, DeckOptions()));
  menu.DropSelectCountCards->onValueChanged.Add([&menu](int v) { menu.ActionDropCardsCount(v); });

  Element& throwin = Row(rows, "RowThrow", localization, kThrow);
  menu.DropThrowAll = &RowDrop(DropDown(throwin, "DropThrowAll", &localization, kThrowOptions));
  menu.DropThrowAll->onValueChanged.Add([&menu](int v) { menu.ActionDropThrowAll(v); });

  Element& trump = Row(rows, "RowTrump", localization, kTrump);
  menu.DropSelectTrump = &RowDrop(DropDown(trump, "DropSelectTrump", &localization, kTrumpOptions));
  menu.DropSelectTrump->onValueChanged.Add([&menu](int v) { menu.ActionDropTrump(v); });

  Element& reverce = Row(rows, "RowReverce", localization, kReverce, kSwitchSize.x + 64);
  menu.ToggleReverce = &RowSwitch(reverce, "ToggleReverce");
  menu.ToggleReverce->onValueChanged.Add([&menu](bool on) { menu.ActionToggleReverce(on); });

  Element& bots = Row(rows, "RowBots", localization, kBots);
  menu.DropBots = &RowDrop(DropDown(bots, "DropBots", &localization, kBotOptions));
  menu.DropBots->onValueChanged.Add([&menu](int v) { menu.ActionDropBots(v); });

  // The turn time, bots for players who leave and friends only belong to online games.
  Element& timer = Row(rows, "RowTimer", localization, kTimer);
  // One option per entry of tables::timerlist, so that option k stands for entry k. Only the
  // number of options is fixed here; their texts start blank.
  std::vector<std::string> times(tables::timerlist.size());
  menu.DropSelectTimer = &RowDrop(DropDown(timer, "DropSelectTimer", times));
  menu.DropSelectTimer->onValueChanged.Add([&menu](int v) { menu.ActionDropSelectTimer(v); });
  Element& robot = Row(rows, "RowRobot", localization, kRobot, kSwitchSize.x + 64);
  menu.ToggleRobot = &RowSwitch(robot, "ToggleRobot");
  menu.ToggleRobot->onValueChanged.Add([&menu](bool on) { menu.ActionToggleRobot(on); });
  Element& friends = Row(rows, "RowFriends", localization, kFriends, kSwitchSize.x + 64);
  menu.ToggleOnlyFriends = &RowSwitch(friends, "ToggleOnlyFriends");
  menu.ToggleOnlyFriends->onValueChanged.Add([&menu](bool on) { menu.ActionToggleOnlyFiends(on); });
  // Whole rows are listed, not just their controls, so that hiding them takes the labels away too
  // and RowStack closes up the space.
  menu.onlineRows = {&timer, &robot, &friends};

  Button& play = panel_kit::ThemedButton(card, "ButStartGame", &localization, kPlay, kGameButton);
  panel_kit::AtBottom(play.element(), 32);
  OnClick(play, [&menu] { menu.ActionStartSettingGame(); });
  theme.buttonsconstcolor.push_back(&play.element());
  theme.ActionButton.push_back(&play.element());
  menu.PanelStartSetting = &panel;
}

void BuildSettings(MenuController& menu, Element& panels, Localization& localization) {
  Element& panel = CardPanel(panels, "PanelConfig", localization, kSettings, {kSetupWidth, 1080},
                             [&menu] { menu.ShowPanelConfig(false); });
  // CardPanel gives back the panel, so its card is looked up by name. The result is used
  // unchecked: the kit's card must keep the name "Card".
  Element& card = *panel.Find("Card");
  Element& rows = panel_kit::TopBand(card, "Rows", 104, 0);
  auto& stack = rows.AddComponent<RowStack>();
  stack.card = &card;
  stack.chrome = 104 + 24;

  const std::pair<const char*, TextPair> switches[] = {{"togglesfx", kSounds},
                                                       {"togglemusic", kMusic},
                                                       {"togglevibro", kVibro},
                                                       {"ToggleRobotInTop", kBotsInTop}};
  std::vector<Toggle*> made;
  for (const auto& [name, label] : switches)
    made.push_back(&RowSwitch(
        Row(rows, std::string("Row") + name, localization, label, kSwitchSize.x + 64), name));
  // The indices follow the order of the switches array, so a switch inserted in the middle shifts
  // the ones after it. The sound switches go into lists because the controller sets every toggle
  // of a setting together.
  menu.togglesfx = {made[0]};
  menu.togglemusic = {made[1]};
  menu.togglevibro = {made[2]};
  menu.ToggleRobotInTop = made[3];
  menu.ToggleRobotInTop->onValueChanged.Add([&menu](bool on) { menu.SetRobotToList(on); });

  OnClick(RowButton(Row(rows, "RowNames", localization, kNames, kRowButton.x + 56), "ButNames",
                    localization, kEdit),
          [&menu] { menu.ShowListPlayersName(); });
  OnClick(RowButton(Row(rows, "RowLooks", localization, kLooks, kRowButton.x + 56), "ButLooks",
                    localization, kChoose),
          [&menu] { menu.ShowPanelLooks(true); });

  // The colours take a line of their own under the label, each a full finger wide.
  Element& board = Row(rows, "RowBoard", localization, kBoard, 32);
  // Set while building, before RowStack records the heights. As it differs from kRowHeight, the
  // row keeps this height on a short screen and the swatches stay large enough to press.
  board.sizeDelta.y = kRowHeight + kTouchHeight - 16;
  // Raises the label's lower edge by kTouchHeight, which frees the bottom of the row for the
  // swatches and keeps the label's left margin.
  if (Element* label = board.Find("Label"))
    label->SetOffsetMin({label->offsetMin().x, kTouchHeight});
  const auto colors = static_cast<int32_t>(kBoardColors.size());
  Element& swatches = Place(board, "Swatches", {0.5f, 0}, {0.5f, 0}, {0, 8},
                            {kTouchHeight * static_cast<float>(colors), kTouchHeight});
  for (int32_t i = 0; i < colors; ++i) {
    // Each swatch is placed by its centre, measured from the left end: the first at half a
    // kTouchHeight, the third at 2.5. Being as wide as the step, neighbours touch without
    // overlapping.
    Element& swatch =
        Place(swatches, "Swatch" + std::to_string(i), {0, 0.5f}, {0.5f, 0.5f},
              {kTouchHeight * (static_cast<float>(i) + 0.5f), 0}, {kTouchHeight, kTouchHeight});
    // The index is captured by value, because the loop variable is gone by the time of the click.
    OnClick(swatch.AddComponent<Button>(), [&menu, i] { menu.SelectBoardColor(i); });
    // The chosen colour wears an orange ring, a white gap between it and the colour.
    Element& ring =
        Place(swatch, "Chosen", {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {kSwatch + 16, kSwatch + 16});
    RoundedImage::Build(ring, look::kPrimary, kSwatch / 2 + 8);
    // Three nested circles of 64, 56 and 48 units leave 4 units of orange and 4 of white around
    // the colour. The gap is a child of the ring, so hiding the ring hides both; the dot is a
    // child of the swatch and stays.
    Element& gap = Place(ring, "Gap", {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {kSwatch + 8, kSwatch + 8});
    RoundedImage::Build(gap, kWhite, kSwatch / 2 + 4);
    Element& dot = Place(swatch, "Colour", {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {kSwatch, kSwatch});
    RoundedImage::Build(dot, kBoardColors[static_cast<size_t>(i)], kSwatch / 2);
    // The marks are stored in colour order, so mark i belongs to the index i that the swatch
    // passes to SelectBoardColor.
    menu.boardColorMarks.push_back(&ring);
  }

  OnClick(RowButton(Row(rows, "RowLanguage", localization, kLanguage, kRowButton.x + 56),
                    "ButLanguage", localization, kLanguageName),
          [&menu] { menu.ActionSelectLang(); });
  Element& saves = Row(rows, "RowSaves", localization, kSaves, kRowButton.x + 56);
  Button& erase = DangerButton(saves, "ButEraseSaves", localization, kErase, kRowButton);
  AtRight(erase.element());
  OnClick(erase, [&menu] { menu.ActionDropDict(); });
  menu.PanelConfig = &panel;
}

void BuildHelpTopics(MenuController& menu, Element& panels, Localization& localization) {
  constexpr float kTopicHeight = 100;
  // The title takes 104, each of the four topics its height and a gap, and the foot 24. The 4 is
  // written out, so it must change with the number of topics.
  const float height = 104 + 4 * (kTopicHeight + panel_kit::kGap) + 24;
  Element& panel = CardPanel(panels, "PanelSubmenu", localization, kHelp, {600, height},
                             [&menu] { menu.SetActiveSubmenu(false); });
  Element& card = *panel.Find("Card");
  for (size_t k = 0; k < std::size(kHelpTopics); ++k) {
    Button& topic = panel_kit::SecondaryButton(card, "ButTopic" + std::to_string(kHelpPages[k]),
                                               localization, kHelpTopics[k], {520, kTopicHeight});
    topic.element().SetAnchors({0.5f, 1}, {0.5f, 1});
    topic.element().pivot = {0.5f, 1};
    // Anchor and pivot are both at the top centre, so the offset runs down from the card's top
    // edge. Topic 2 starts 104 + 2 * (100 + kGap) below it.
    topic.element().anchoredPosition = {0, -104 - static_cast<float>(k) *
                                                      (kTopicHeight + panel_kit::kGap)};
    OnClick(topic, [&menu, page = kHelpPages[k]] {
      // The list of topics closes before the page opens, so the help takes its place instead of
      // lying over it.
      menu.SetActiveSubmenu(false);
      menu.ActionShowTutorialByIndex(page);
    });
  }
  menu.PanelSubmenu = &panel;
}

// Every button of the menu clicks as it is pressed.
void ClickSounds(Element& root) {
  Canvas* canvas = &root.canvas();
  // The argument true includes hidden elements; without it, the buttons of panels that are
  // switched off would stay silent.
  for (Button* button : root.GetComponentsInChildren<Button>(true)) {
    // A button that already has a sound of its own keeps it.
    if (button->clickSound) continue;
    button->clickSound = [canvas] {
      // The audio is looked up at each press, not while building, so it may be made after the
      // menu, and a canvas without one just gives no click.
      if (AudioController* audio = AudioController::Instance(*canvas)) audio->PlayButton();
    };
  }
}

} // namespace

// The deck sizes as drop-down options, in the order of tables::arraycountcards, so that option k
// stands for entry k of the table. They are built on the first call and shared by later ones.
const std::vector<TextPair>& DeckOptions() {
  static const std::vector<std::string> ru = [] {
    std::vector<std::string> words;
    for (const int32_t n : tables::arraycountcards) {
      // 24, 32, 44 and 52 "карты"; 36, 40 and 48 "карт".
      const int32_t last = n % 10;
      // 24 ends in 4 and isn't among the teens, so it gets "карты"; 36 ends in 6 and gets "карт".
      // The second test keeps 12, 13 and 14 out, which end in 2 to 4 but take "карт".
      const bool few = last >= 2 && last <= 4 && (n % 100 < 12 || n % 100 > 14);
      words.push_back(std::to_string(n) + (few ? " карты" : " карт"));
    }
    return words;
  }();
  static const std::vector<std::string> en = [] {
    std::vector<std::string> words;
    for (const int32_t n : tables::arraycountcards)
      words.push_back(std::to_string(n) + " cards");
    return words;
  }();
  // A TextPair only refers to its text, so the words must outlive the pairs. That is why both word
  // lists are static and complete before the pairs are made, and why the pairs must not be built
  // from temporary strings.
  static const std::vector<TextPair> options = [] {
    std::vector<TextPair> pairs;
    for (size_t k = 0; k < ru.size(); ++k)
      pairs.push_back({ru[k], en[k]});
    return pairs;
  }();
  return options;
}

MenuController& BuildMenu(Element& parent, CoreController& core, Localization& localization,
                          const MenuParts& parts) {
  Element& root = parent.AddChild("Menu");
  Stretch(root);
  // The controller comes first because the builders below bind their buttons to it and store their
  // elements in it. It sits on the root, not on the layer that gets hidden.
  auto& menu = root.AddComponent<MenuController>(core);
  menu.localization = &localization;
  menu.guiController = parts.gui;
  auto& theme = root.AddComponent<ThemeController>(core);
  menu.themeController = &theme;

  Element& layer = root.AddChild("PanelGUIMenu");
  Stretch(layer);
  menu.PanelGUIMenu = &layer;
  // Runs before the panels for two reasons: the panels then lie over the main menu, and the looks
  // panel below needs the randomCardsMenu made here.
  BuildMainMenu(menu, layer, core, localization, parts, theme);

  Element& panels = layer.AddChild("Panels");
  Stretch(panels);
  BuildHelpTopics(menu, panels, localization);
  BuildSetup(menu, panels, localization, theme);
  BuildSettings(menu, panels, localization);

  LooksPanel looks = BuildLooksPanel(panels, core, &localization, &theme);
  menu.PanelLooks = looks.root;
  menu.cardLooks = looks.cardLooks;
  menu.selectedScrollShirt = looks.selectedScrollShirt;
  menu.selectedScrollFace = looks.selectedScrollFace;
  looks.cardLooks->guiController = parts.gui;
  looks.cardLooks->randomCardsMenu = menu.randomCardsMenu;
  // Done closes the looks through the menu, which gives the settings back.
  looks.buttonClose->onClick.Add([&menu] { menu.ShowPanelLooks(false); });
  FadesIn(*looks.root);

  CoinShop& shop = BuildCoinPanel(panels, core, &localization, nullptr, &theme);
  menu.coinShop = &shop;
  menu.PanelShop = shop.PanelShop;
  FadesIn(*shop.PanelShop);

  ScoreBoard& board = BuildPanelResultScore(panels, core, localization);
  board.PlayerLogoClick = [&menu](const Player& player) { menu.PlayerLogoClick(player); };
  menu.scoreBoard = &board;
  menu.PanelResultScore = &board.element();

  PlayerNameList& names = BuildPanelPlayerName(panels, core, localization);
  menu.playerNameList = &names;
  menu.PanelPlayerName = &names.element();

  Tutorial& help = BuildPanelTutorial(panels, localization, parts.metrics);
  help.coreController = &core;
  menu.tutorial = &help;
  menu.PanelTutorial = &help.element();

  // The menu's messages come over its panels.
  Element& popups = layer.AddChild("MenuPopups");
  FitSafeArea(popups, parent.canvas());
  menu.popupMessage = &AddPopupMessage(popups, core);
  menu.popupMessage->content->anchoredPosition = {0, -24};
  // The name list is built before the pop-ups, which have to lie over it, so its link to them can
  // only be set now.
  names.popupMessage = menu.popupMessage;

  // The results stand over the table, outside the menu layer.
  ResultGame& result = BuildPanelResult(root, core, localization);
  result.menuController = &menu;
  result.PlayerLogoClick = [&menu](const Player& player) { menu.PlayerLogoClick(player); };
  if (parts.gui) {
    result.gUIPlacePlayers = parts.gui->gUIPlacePlayers;
    result.button_result = parts.gui->button_result;
    if (auto* reopen =
            parts.gui->button_result ? parts.gui->button_result->GetComponent<Button>() : nullptr) {
      // The table's own button brings the results back. It is optional: with no button, or no
      // Button component on it, nothing is connected.
      reopen->onClick.Add([&result] { result.Reopen(); });
    }
  }
  menu.resultGame = &result;
  menu.PanelResult = &result.element();
  if (result.ButPlayAgain) {
    // Playing again is the same call as the setup panel's play button, so the new game starts from
    // the current settings without opening the setup.
    result.ButPlayAgain->onClick.Add([&menu] { menu.ActionPlayAgain(); });
    menu.ButPlayAgain = &result.ButPlayAgain->element();
  }
  if (result.ButEndGame) {
    result.ButEndGame->onClick.Add([&menu] {
      // The main menu must be shown first: doing so closes the menu's other panels, and would
      // close the setup if that were opened before it.
      menu.SetActiveMainMenuPanel(true);
      menu.ActionPreparePanelStartSetting(GameType::Net);
    });
    menu.ButEndGame = &result.ButEndGame->element();
  }
  if (result.ButMenu) {
    result.ButMenu->onClick.Add([&menu] { menu.SetActiveMainMenuPanel(true); });
    menu.ButMenu = &result.ButMenu->element();
  }

  // A player's statistics come over the results, the boards and the table alike.
  NetScoreGUI& stats = BuildPanelNetScore(root, core, localization);
  FadesIn(stats.element());
  menu.netScoreGUI = &stats;
  menu.PanelNetScore = &stats.element();

  // Has to come after the last panel is built, since only buttons that exist by now get the click.
  ClickSounds(root);
  // Only the layer is hidden. The results and the statistics hang on the root, so they can still
  // appear over the table while the menu is away.
  layer.SetActive(false);
  return menu;
}

} // namespace durak
