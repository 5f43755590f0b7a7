// A new player's first sessions with the whole app on a fresh preference store (a real SQLite
// file), pressing the real buttons by name: the menu in the device's language, the setup of a
// single game with every option, a game left and continued, played to the results and again, the
// best players, renaming the players, the language, the card looks and the table colour, an
// advert watched for a coin; then the app started again over the same file keeps all of it.

#include "app_table.h"

#include "effects/layout_helpers.h"
#include "effects/recorded_display.h"
#include "effects/text_effects.h"
#include "model/store_keys.h"
#include "model/stored_record.h"
#include "platform/ads/rewarded_ads.h"
#include "platform/controls/input_field.h"
#include "screens/coins/coin_shop.h"
#include "screens/looks/random_cards_menu.h"
#include "screens/results/player_gui_table.h"
#include "screens/results/player_name_list.h"
#include "screens/results/score_board.h"
#include "table/icon_type_game_controller.h"

#include <filesystem>

#include <unistd.h>

namespace durak::e2e {
namespace {

class Journey : public ::testing::Test {
protected:
  Journey() {
    dir = std::filesystem::temp_directory_path() / ("durak-journey-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~Journey() override { std::filesystem::remove_all(dir); }

  // The app as a person starts it, on a device whose locale is English.
  void StartApp() {
    app.reset();
    app = std::make_unique<AppTable>(
        AppStart{17, nullptr, "en_US.UTF-8", (dir / "p.sqlite").string()});
    app->Run(AppTable::kPanelFade);
  }

  MenuController& menu() { return app->menu(); }
  CoreController& core() { return app->model(); }
  Element& Find(Element& root, std::string_view path) {
    Element* found = root.Find(path);
    if (!found) ADD_FAILURE() << "no " << path << " under " << root.name();
    return found ? *found : root;
  }
  Element& MainButton(std::string_view name) { return Find(*menu().PanelMenu, name); }
  void Press(Element& element) {
    EXPECT_TRUE(element.ActiveInHierarchy()) << element.name() << " is not showing";
    app->Press(element);
    app->Run(AppTable::kPanelFade);
  }
  void Answer(const TextPair& label) {
    ASSERT_TRUE(app->QuestionShown());
    Element* button = FindButton(app->ask().element(), label.In(menu().Language()));
    ASSERT_NE(button, nullptr) << label.en;
    Press(*button);
  }
  void Choose(Dropdown& dropdown, const std::string& option) {
    Press(dropdown.element());
    ASSERT_TRUE(dropdown.expanded());
    const auto it = std::find(dropdown.options.begin(), dropdown.options.end(), option);
    ASSERT_NE(it, dropdown.options.end()) << option;
    const auto index = it - dropdown.options.begin();
    Press(Find(*dropdown.list(), "Content/Item " + std::to_string(index) + ": " + option));
  }
  static std::string Caption(const Dropdown& dropdown) {
    return dropdown.element().Find("Label")->GetComponent<Text>()->text;
  }
  static std::string TextOf(const Element& element) {
    const Text* text = element.GetComponent<Text>();
    return text ? text->text : "";
  }
  void Type(durak::InputField& field, const std::string& text) {
    Press(field.element());
    ASSERT_TRUE(field.isFocused());
    InputSystem& input = InputSystem::Of(app->canvas);
    while (!field.text().empty())
      input.DispatchText({TextInputKind::Backspace, ""});
    if (!text.empty()) input.DispatchText({TextInputKind::Characters, text});
    input.DispatchText({TextInputKind::Enter, ""});
    app->Run(0.1);
  }
  void LeaveTheTable() {
    Press(*app->gui().button_leave);
    Answer(LocalizationText::index2);
    ASSERT_TRUE(app->Shown(menu().PanelMenu));
  }

  std::filesystem::path dir;
  std::unique_ptr<AppTable> app;
};

TEST_F(Journey, ANewPlayersSessionsAreKeptAcrossARestart) {
  StartApp();
  // The main menu, in the device's language, and no question on the first start.
  ASSERT_TRUE(app->Shown(menu().PanelMenu));
  EXPECT_FALSE(app->QuestionShown());
  EXPECT_EQ(TextOf(MainButton("Title/text")), "Durak");
  EXPECT_EQ(TextOf(MainButton("ToggleSelectGame/ButSingleGame/Inner/Label")), "Single game");
  EXPECT_EQ(core().configSystem.systemlanguage, Localization::kEnglish);

  // The setup of a single game: every option, the players and the deck keeping hands full.
  Press(MainButton("ToggleSelectGame/ButSingleGame"));
  ASSERT_TRUE(app->Shown(menu().PanelStartSetting));
  EXPECT_FALSE(app->QuestionShown());
  Choose(*menu().DropSelectPlayers, "6");
  EXPECT_EQ(Caption(*menu().DropSelectCountCards), "36 cards");
  Choose(*menu().DropSelectCountCards, "24 cards");
  EXPECT_EQ(Caption(*menu().DropSelectPlayers), "4");
  Choose(*menu().DropSelectPlayers, "5");
  EXPECT_EQ(Caption(*menu().DropSelectCountCards), "32 cards");
  Choose(*menu().DropThrowAll, "Neighbours");
  Choose(*menu().DropSelectTrump, "Hidden second");
  Press(menu().ToggleReverce->element());
  EXPECT_TRUE(menu().ToggleReverce->isOn());
  EXPECT_FALSE(app->Shown(&menu().DropSelectTimer->element())) << "a single game has no timer";
  const IconTypeGameController& icons = *menu().ruleIcons;
  EXPECT_EQ(icons.playercount->text, "5");
  EXPECT_EQ(icons.cardscount->text, "32");
  EXPECT_EQ(icons.trumpicon->picture.name, "icons/trump_hide");
  EXPECT_EQ(icons.throwicon->picture.name, "icons/throw_near");
  EXPECT_EQ(icons.reverceicon->picture.name, "icons/transfer_on");
  GameSettings stored;
  ASSERT_TRUE(
      LoadStoredRecord(core().preferences(), storekeys::GameSettingsKey(GameType::Single), stored));
  EXPECT_EQ(stored.MaxPlayers(), 5);
  EXPECT_EQ(stored.MaxCardsDeck(), 32);
  EXPECT_EQ(stored.throwall, PlayerTurnCount::Near);
  EXPECT_EQ(stored.trumpcount, PlayerTrumpCount::Hide);
  EXPECT_TRUE(stored.reverce);

  // A game with those options, left after a few moves.
  Press(Find(*menu().PanelStartSetting, "Card/ButStartGame"));
  EXPECT_FALSE(app->Shown(menu().PanelGUIMenu));
  EXPECT_EQ(app->state().players.Count(), 5);
  EXPECT_EQ(app->state().cardsonfield.secondtrump.has_value(), true);
  Person person(*app, 17);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(app->WaitForPerson());
    ASSERT_TRUE(person.Act());
  }
  ASSERT_TRUE(app->WaitForPerson());
  const CardsOnField left = app->state().cardsonfield;
  LeaveTheTable();

  // Continued from where it was left, and played to the results, and again.
  Press(MainButton("ToggleSelectGame/ButSingleGame"));
  ASSERT_TRUE(app->QuestionShown());
  EXPECT_EQ(app->ask().title->text, "Do you want to continue the game?");
  Answer(LocalizationText::index26);
  EXPECT_FALSE(app->Shown(menu().PanelGUIMenu));
  EXPECT_EQ(app->state().cardsonfield.cardshandlist, left.cardshandlist);
  ASSERT_TRUE(PlayToResults(*app, person));
  EXPECT_EQ(menu().resultGame->playersguilist.size(), 5u);
  ASSERT_TRUE(app->Shown(menu().ButPlayAgain));
  const std::vector<Player> standings = core().scoreController.PreResultatPlayerGameScore();
  Press(*menu().ButPlayAgain);
  EXPECT_FALSE(app->ResultsShown());
  ASSERT_TRUE(app->WaitForPerson());
  EXPECT_EQ(app->state().players.Count(), 5);
  LeaveTheTable();

  // The best players: the players of the finished game who scored.
  Press(MainButton("BottomBar/ButBestScore"));
  ScoreBoard& board = *menu().scoreBoard;
  ASSERT_TRUE(board.IsShown());
  std::vector<std::string> listed;
  for (const PlayerGUITable* row : board.plscorelist)
    listed.push_back(row->nameplayer->text);
  const ScoreController::BestPlayers best = core().scoreController.GetLocalBestPlayers();
  ASSERT_FALSE(best.players.empty());
  ASSERT_EQ(listed.size(), best.players.size());
  for (size_t k = 0; k < listed.size(); ++k) {
    EXPECT_EQ(listed[k], best.players[k].dataplayer.playername);
    EXPECT_TRUE(std::any_of(standings.begin(), standings.end(), [&](const Player& player) {
      return player.dataplayer.playername == listed[k];
    }));
  }
  Press(Find(board.element(), "Card/ButClose"));

  // The names: a duplicate gets a dot, an empty one its number back.
  Press(MainButton("ToggleSelectGame/ButSettings"));
  Press(Find(*menu().PanelConfig, "Card/Rows/RowNames/ButNames"));
  PlayerNameList& names = *menu().playerNameList;
  ASSERT_TRUE(names.IsShown());
  ASSERT_EQ(names.prefPlayerNamescorelist.size(), 6u);
  Type(*names.prefPlayerNamescorelist[0]->InputField, "Anna");
  Type(*names.prefPlayerNamescorelist[3]->InputField, "Anna");
  EXPECT_EQ(names.prefPlayerNamescorelist[3]->InputField->text(), ".Anna");
  ASSERT_FALSE(menu().popupMessage->messagelist.empty());
  EXPECT_EQ(menu().popupMessage->messagelist.back()->GetComponent<prefsettext>()->text->text,
            "This name has already been");
  Type(*names.prefPlayerNamescorelist[2]->InputField, "");
  EXPECT_EQ(names.prefPlayerNamescorelist[2]->InputField->text(), "№3");
  const std::vector<std::string> renamed = {"Anna", "№2", "№3", ".Anna", "№5", "№6"};
  EXPECT_EQ(core().configSystem.playernames, renamed);
  Press(Find(names.element(), "Card/ButDone"));

  // Sounds on, then the language.
  Press(menu().togglesfx.front()->element());
  EXPECT_TRUE(core().configSystem.sfx);
  Press(Find(*menu().PanelConfig, "Card/ButClose"));
  Press(MainButton("BottomBar/ButLanguage"));
  EXPECT_EQ(app->ask().title->text, "Выбор языка\nSelect language");
  Press(*FindButton(app->ask().element(), "РУС"));
  EXPECT_EQ(core().configSystem.systemlanguage, Localization::kRussian);
  EXPECT_EQ(TextOf(MainButton("Title/text")), "Дурак");
  EXPECT_EQ(TextOf(MainButton("ToggleSelectGame/ButSingleGame/Inner/Label")), "Одиночная игра");

  // The card back, the faces and the table's colour.
  Press(MainButton("ToggleSelectGame/ButSettings"));
  EXPECT_EQ(TextOf(Find(*menu().PanelConfig, "Card/Rows/Rowtogglesfx/Label")), "Звуки");
  Press(Find(*menu().PanelConfig, "Card/Rows/RowLooks/ButLooks"));
  ASSERT_TRUE(app->Shown(menu().PanelLooks));
  Press(*menu().selectedScrollShirt->Buttonslist[2]);
  Press(*menu().selectedScrollFace->Buttonslist[1]);
  EXPECT_EQ(core().configSystem.selectshirt, 2);
  EXPECT_EQ(core().configSystem.selectface, 1);
  EXPECT_EQ(app->gui().CardBack().name, "ImageCards/shirts/2");
  for (const GuiCard* card : menu().randomCardsMenu->CardsList)
    EXPECT_EQ(card->face->picture.name.rfind("ImageCards/cardsfullhdeng/", 0), 0u);
  Press(Find(*menu().PanelLooks, "Card/ButtonDone"));
  Press(Find(*menu().PanelConfig, "Card/Rows/RowBoard/Swatches/Swatch3"));
  EXPECT_EQ(core().configSystem.boardbgcolor, 3);
  EXPECT_TRUE(menu().boardColorMarks[3]->activeSelf());
  EXPECT_FALSE(menu().boardColorMarks[0]->activeSelf());
  Press(Find(*menu().PanelConfig, "Card/ButClose"));

  // An advert watched to its reward: one coin more, counted up on the panel and the badge.
  Press(MainButton("BottomBar/ButCoins"));
  CoinShop& shop = *menu().coinShop;
  Button& one = *shop.button_onecoin->GetComponent<Button>();
  ASSERT_TRUE(app->RunUntil([&] { return one.interactable(); }, 10)) << "no advert loaded";
  Press(one.element());
  Answer(LocalizationText::index66);
  ads::RewardedAdsStandIn& adverts = *app->screen->adverts;
  ASSERT_TRUE(app->RunUntil([&] { return adverts.showing() != nullptr; }, 5));
  ASSERT_TRUE(app->RunUntil([&] { return core().gameShop.coin == 1; }, 10));
  Press(Find(*adverts.showing(), "Close"));
  EXPECT_EQ(adverts.showing(), nullptr);
  app->Run(3);
  EXPECT_EQ(TextOf(shop.CoinTextShop->element()), "1");
  EXPECT_EQ(menu().coinBadge->text, "1");

  // Started again over the same file: everything is where it was left.
  const std::vector<std::string> bestNames = listed;
  StartApp();
  const ConfigSystem& config = core().configSystem;
  EXPECT_FALSE(app->QuestionShown());
  EXPECT_EQ(config.systemlanguage, Localization::kRussian);
  EXPECT_EQ(TextOf(MainButton("Title/text")), "Дурак");
  EXPECT_EQ(config.playernames, renamed);
  EXPECT_TRUE(config.sfx);
  EXPECT_TRUE(menu().togglesfx.front()->isOn());
  EXPECT_EQ(config.selectshirt, 2);
  EXPECT_EQ(config.selectface, 1);
  EXPECT_EQ(app->gui().CardBack().name, "ImageCards/shirts/2");
  EXPECT_EQ(app->gui().CardFace(0).name, "ImageCards/cardsfullhdeng/0");
  EXPECT_EQ(config.boardbgcolor, 3);
  EXPECT_TRUE(menu().boardColorMarks[3]->activeSelf());
  EXPECT_EQ(core().gameShop.coin, 1);
  EXPECT_EQ(menu().coinBadge->text, "1");
  Press(MainButton("BottomBar/ButBestScore"));
  std::vector<std::string> kept;
  for (const PlayerGUITable* row : menu().scoreBoard->plscorelist)
    kept.push_back(row->nameplayer->text);
  EXPECT_EQ(kept, bestNames);
  // The single game offers the setup, with its options as they were chosen.
  Press(Find(menu().scoreBoard->element(), "Card/ButClose"));
  Press(MainButton("ToggleSelectGame/ButSingleGame"));
  Answer(LocalizationText::index37);
  EXPECT_EQ(Caption(*menu().DropSelectPlayers), "5");
  EXPECT_EQ(Caption(*menu().DropSelectCountCards), "32 карты");
  EXPECT_EQ(Caption(*menu().DropSelectTrump), "Скрытый второй");
  // The table comes in the chosen colour.
  Press(Find(*menu().PanelStartSetting, "Card/ButStartGame"));
  EXPECT_EQ(app->gui().board->color, kBoardColors[3]);
}

// The app sets its window up once as it starts: one finger at a time, the screen kept on, no
// vsync, and no frame rate of its own.
TEST(AppStartTest, TheWindowIsSetUpOnceAsTheAppStarts) {
  test::RecordedDisplay display;
  AppStart start;
  start.display = &display;
  AppTable app(start);
  app.Run(1);
  EXPECT_EQ(display.calls, (std::vector<std::string>{"touch off", "vsync off", "awake"}));
}

} // namespace
} // namespace durak::e2e
