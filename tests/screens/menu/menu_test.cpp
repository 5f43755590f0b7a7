// The menu on the app's own screen and the driven clock: the players and deck rules of the setup,
// the options each game type keeps, the single game's forced values, the first and the second
// start, the sound switches, the continue question, erasing saved games, the pending coins and
// stored options that are out of their ranges.

#include "e2e/app_table.h"

#include "base/json.h"
#include "model/state_check.h"
#include "model/store_keys.h"
#include "model/stored_record.h"
#include "screens/coins/coin_shop.h"
#include "table/icon_type_game_controller.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include <unistd.h>

namespace durak::e2e {
namespace {

// Works the menu inside a whole application table: it presses elements or calls the menu's
// handlers, runs the clock so that panels can fade, and then compares the controls, the game state
// and the preference store. Stored values are read back from the store into fresh records, so a
// change that was made in memory alone does not pass. The tests of a single start share one
// fixture that opens a new table for each test. The tests of a restart use a second fixture, which
// starts the app several times on one store file, closing one app before it opens the next.
class MenuTest : public ::testing::Test {
protected:
  // Runs the clock for one panel fade, so that the menu is ready for the test's first press.
  MenuTest() : table(std::make_unique<AppTable>(5)) { table->Run(AppTable::kPanelFade); }

  MenuController& menu() { return table->menu(); }
  GameSettings& settings() { return table->state().gameSettings; }
  // Reads the options of one game type from the store, apart from those in memory. A failed load
  // is reported with EXPECT, because ASSERT cannot be used in a function that returns a value; the
  // caller then gets the record as the failed load left it.
  GameSettings Stored(int32_t gametype) {
    GameSettings stored;
    EXPECT_TRUE(LoadStoredRecord(table->model().preferences(), storekeys::GameSettingsKey(gametype),
                                 stored));
    return stored;
  }
  // A press on an element, and the time for what it opens to fade in.
  void Press(Element& element) {
    table->Press(element);
    table->Run(AppTable::kPanelFade);
  }
  // Opens the drop-down and presses its option.
  void Choose(Dropdown& dropdown, int32_t option) {
    Press(dropdown.element());
    // An ASSERT here ends Choose but not the test that called it, so that test goes on to its own
    // checks.
    ASSERT_TRUE(dropdown.expanded());
    // Rows are named by position and text, such as "Item 4: 6" for six players, so a wrong text at
    // the right place is not found either. `option` must be a valid index of the options.
    Element* row = dropdown.list()->Find("Content/Item " + std::to_string(option) + ": " +
                                         dropdown.options[static_cast<size_t>(option)]);
    ASSERT_NE(row, nullptr);
    Press(*row);
    EXPECT_FALSE(dropdown.expanded());
  }
  void OpenSingleSetup() {
    Press(*menu().PanelMenu->Find("ToggleSelectGame/ButSingleGame"));
    ASSERT_TRUE(table->Shown(menu().PanelStartSetting));
  }
  // Reads the label on the closed drop-down, what the player sees, which could differ from the
  // value held behind it.
  std::string Shown(const Dropdown& dropdown) {
    return dropdown.element().Find("Label")->GetComponent<Text>()->text;
  }

  std::unique_ptr<AppTable> table;
};

TEST_F(MenuTest, PlayersAndDeckKeepEveryHandFullInTheControlsAndTheStore) {
  struct Case {
    const char* what;
    int32_t players, deck; // before: players, index of the deck
    bool choosePlayers;    // the players drop-down, else the deck's
    int32_t option;
    int32_t players2, deck2; // after
  };
  // A full hand is six cards. Six players need 36, so deck 0 with 24 cards gives way to deck 2
  // with 36. Five need 30, and 32 is the smallest deck that holds them. The other way round, 32
  // cards fill five hands with two left over, so six players become five. Whichever control was
  // used keeps its new value and the other one yields.
  const Case cases[] = {
      {"6 players on 24 cards take 36", 2, 0, true, 4, 6, 2},
      {"5 players on 24 cards take 32", 2, 0, true, 3, 5, 1},
      {"3 players keep 52 cards", 2, 6, true, 1, 3, 6},
      {"24 cards seat 4 of 6", 6, 2, false, 0, 4, 0},
      {"32 cards seat 5 of 6", 6, 2, false, 1, 5, 1},
      {"24 cards keep 2 players", 2, 2, false, 0, 2, 0},
      {"52 cards keep 6 players", 6, 2, false, 6, 6, 6},
  };
  OpenSingleSetup();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Handlers take option positions, and the first option is two players, hence the minus 2.
    // Either handler may move the other value, so the two asserts below confirm the starting point
    // before the choice is made.
    menu().ActionDropPlayersCount(c.players - 2);
    menu().ActionDropCardsCount(c.deck);
    ASSERT_EQ(settings().MaxPlayers(), c.players);
    ASSERT_EQ(settings().indexmaxcardsindeck, c.deck);
    // The choice goes through the real drop-down, not the handler, so that the control's own link
    // to the rule is tested too.
    Choose(c.choosePlayers ? *menu().DropSelectPlayers : *menu().DropSelectCountCards, c.option);
    EXPECT_EQ(settings().MaxPlayers(), c.players2);
    EXPECT_EQ(settings().indexmaxcardsindeck, c.deck2);
    EXPECT_EQ(Shown(*menu().DropSelectPlayers), std::to_string(c.players2));
    // Russian changes the noun with the number: 24, 32 and 52 take "карты", while 36 takes "карт".
    EXPECT_EQ(Shown(*menu().DropSelectCountCards),
              std::to_string(tables::arraycountcards[static_cast<size_t>(c.deck2)]) + " карт" +
                  (c.deck2 == 2 || c.deck2 == 3 || c.deck2 == 5 ? "" : "ы"));
    const GameSettings stored = Stored(GameType::Single);
    EXPECT_EQ(stored.indexmaxplayers, c.players2 - 2);
    EXPECT_EQ(stored.indexmaxcardsindeck, c.deck2);
  }
}

TEST_F(MenuTest, EveryGameTypeKeepsItsOwnOptionsAndOpensItsOwnPanel) {
  struct Type {
    int32_t gametype;
    int32_t players;
    int32_t trump;
    bool setupShown, onlineShown;
  };
  const Type types[] = {{GameType::Single, 5, PlayerTrumpCount::Hide, true, false},
                        {GameType::Friend, 3, PlayerTrumpCount::None, false, false},
                        // This table has no online client, so no online panel either.
                        {GameType::Net, 4, PlayerTrumpCount::One, false, false},
                        {GameType::Tutorial, 6, PlayerTrumpCount::Hide, false, false}};
  // All types are set before any is checked. If two types shared one record, the later one would
  // have overwritten the earlier: the single game would come back with the tutorial's 6 players
  // and not its own 5.
  for (const Type& t : types) {
    menu().ActionPreparePanelStartSetting(t.gametype);
    menu().ActionDropPlayersCount(t.players - 2);
    menu().ActionDropTrump(t.trump);
    menu().SetActiveMainMenuPanel(true);
  }
  for (const Type& t : types) {
    SCOPED_TRACE(t.gametype);
    // Choosing the type again has to load its record, since the last type of the loop above was
    // the tutorial.
    menu().ActionPreparePanelStartSetting(t.gametype);
    table->Run(AppTable::kPanelFade);
    EXPECT_EQ(settings().indexgametype, t.gametype);
    EXPECT_EQ(settings().MaxPlayers(), t.players);
    EXPECT_EQ(settings().trumpcount, t.trump);
    EXPECT_EQ(menu().DropSelectPlayers->value(), t.players - 2);
    EXPECT_EQ(menu().DropSelectTrump->value(), t.trump);
    EXPECT_EQ(Stored(t.gametype).MaxPlayers(), t.players);
    EXPECT_EQ(table->Shown(menu().PanelStartSetting), t.setupShown);
    EXPECT_EQ(table->Shown(menu().PanelOnline), t.onlineShown);
    // The bots for leavers, the turn time and friends only are the online game's.
    EXPECT_EQ(menu().ToggleRobot->element().parent()->activeSelf(), t.gametype == GameType::Net);
    EXPECT_EQ(menu().ruleIcons->playercount->text, std::to_string(t.players));
    menu().SetActiveMainMenuPanel(true);
  }
}

TEST_F(MenuTest, ASingleGameHasNoTurnTimeButTheChosenOneStaysStored) {
  OpenSingleSetup();
  // Option 3 is 45 seconds. Both this and the switch below are set against what a single game
  // forces, so that the forced values can be told from the chosen ones.
  menu().ActionDropSelectTimer(3);
  menu().ActionToggleRobot(false);
  Press(*menu().PanelStartSetting->Find("Card/ButStartGame"));
  EXPECT_FALSE(table->Shown(menu().PanelGUIMenu));
  // The game runs with no time limit and with robots on, but those values live in the running
  // state. The store still has the player's 3 and false, as the next lines check.
  EXPECT_EQ(settings().CountTimer(), 0);
  EXPECT_TRUE(settings().robotplay);
  EXPECT_EQ(Stored(GameType::Single).indextimerstarted, 3);
  EXPECT_FALSE(Stored(GameType::Single).robotplay);

  // The leave button is pressed only once the table waits for the person, so that the game is
  // under way and no deal or bot move is running.
  ASSERT_TRUE(table->WaitForPerson());
  Press(*table->gui().button_leave);
  Press(*FindButton(table->ask().element(), table->Ru(LocalizationText::index2)));
  // A left game is kept, so asking for a single game again brings up the question first. The
  // answer index37 leads on to the setup panel.
  menu().ActionPreparePanelStartSetting(GameType::Single);
  ASSERT_TRUE(table->QuestionShown());
  table->Run(AppTable::kPanelFade);
  Press(*FindButton(table->ask().element(), table->Ru(LocalizationText::index37)));
  ASSERT_TRUE(table->Shown(menu().PanelStartSetting));
  // The control shows the stored choice again, not the 0 that the game ran with.
  EXPECT_EQ(menu().DropSelectTimer->value(), 3);
  EXPECT_EQ(Shown(*menu().DropSelectTimer), "00:45");
}

TEST_F(MenuTest, TheBotsAreNormalUnlessStrongIsChosenAndTheTableBotsPlayTheChoice) {
  OpenSingleSetup();
  EXPECT_EQ(menu().DropBots->value(), 0);
  EXPECT_EQ(Shown(*menu().DropBots), "Обычные");
  Choose(*menu().DropBots, 1);
  EXPECT_EQ(Shown(*menu().DropBots), "Сильные");
  EXPECT_EQ(table->model().preferences().GetInt(storekeys::kBotLevel), 1);
  Press(*menu().PanelStartSetting->Find("Card/ButStartGame"));
  const std::vector<BotLevel>& levels = table->model().logic.botlevels;
  // Starts at seat 1, the first of the bots, as seat 0 is the person's. `at` throws if there are
  // fewer levels than seats, so a short list cannot go unnoticed.
  for (int32_t seat = 1; seat < table->state().players.Count(); ++seat)
    EXPECT_EQ(levels.at(static_cast<size_t>(seat)), BotLevel::Strong) << seat;
  // The strong bots play the game on to the person's move.
  ASSERT_TRUE(table->WaitForPerson());
}

// The setup card lies whole on a 720×1280 screen, with the online game's extra rows as well, and
// every row lies on the card.
TEST_F(MenuTest, TheSetupCardWithAllItsRowsFitsTheScreen) {
  const float screen = table->canvas.size().y;
  for (int32_t gametype : {GameType::Single, GameType::Net}) {
    SCOPED_TRACE(gametype);
    menu().ActionPreparePanelStartSetting(gametype);
    // For the online type, preparing alone does not open the setup panel, so this call brings it
    // up. For the single game it is open already.
    menu().ShowSetupOverOnline();
    table->Run(AppTable::kPanelFade);
    const Element& card = *menu().PanelStartSetting->Find("Card");
    // Gives the lowest and highest y of an element in canvas units. It looks at every corner, so
    // it does not depend on the order in which they come.
    auto span = [](const Element& element) {
      const auto corners = element.WorldCorners();
      float low = corners[0].y, high = corners[0].y;
      for (Vec2 corner : corners) {
        low = std::min(low, corner.y);
        high = std::max(high, corner.y);
      }
      return std::pair{low, high};
    };
    const auto [cardLow, cardHigh] = span(card);
    EXPECT_GE(cardLow, 0);
    EXPECT_LE(cardHigh, screen);
    const Element& rows = *card.Find("Rows");
    for (size_t k = 0; k < rows.ChildCount(); ++k) {
      // Rows that the game type switches off are not seen, so their place does not matter.
      if (!rows.Child(k).activeSelf()) continue;
      const auto [low, high] = span(rows.Child(k));
      EXPECT_GE(low, cardLow) << rows.Child(k).name();
      EXPECT_LE(high, cardHigh) << rows.Child(k).name();
    }
    menu().SetActiveMainMenuPanel(true);
  }
}

TEST_F(MenuTest, TheTimerOptionsAreMinutesAndSecondsAfterNoLimit) {
  // The position counts, not just the text: the store keeps the chosen index, so an option put in
  // the middle would change what players have already chosen. Index 0 is no limit and index 3 is
  // 45 seconds.
  const std::vector<std::string> expected = {"--:--", "00:15", "00:30", "00:45", "01:00",
                                             "01:30", "02:00", "03:00", "04:00", "05:00"};
  EXPECT_EQ(menu().DropSelectTimer->options, expected);
}

TEST_F(MenuTest, SoundSwitchesClickOnlyWhenOnAndSaySo) {
  struct Switch {
    const char* what;
    // Pointers to members let one loop serve the three switches: the menu's list of toggles, the
    // setting they change and the message for switching on.
    std::vector<Toggle*> MenuController::*toggles;
    bool ConfigSystem::*field;
    TextPair said;
  };
  const Switch switches[] = {
      {"sounds", &MenuController::togglesfx, &ConfigSystem::sfx, LocalizationText::index15},
      {"music", &MenuController::togglemusic, &ConfigSystem::music, LocalizationText::index14},
      {"vibration", &MenuController::togglevibro, &ConfigSystem::vibro, LocalizationText::index16},
  };
  Press(*menu().PanelMenu->Find("ToggleSelectGame/ButSettings"));
  RecordingAudioDevice& sound = table->sound;
  for (const Switch& s : switches) {
    SCOPED_TRACE(s.what);
    Toggle& toggle = *(menu().*s.toggles).front();
    for (const bool on : {true, false}) {
      // The click is heard only with the sounds on; it is played either way.
      menu().togglesfx.front()->SetIsOnWithoutNotify(false);
      // Sets the sounds to `on` for the music and vibration rounds too, so the click is expected
      // to be heard in exactly the rounds that switch something on.
      menu().SetSFX(on);
      table->Run(2);
      // Events from earlier rounds stay in the recording, so the search below begins at this mark.
      const size_t before = sound.events.size();
      const int32_t vibrations = sound.vibrations;
      // A press flips the toggle, so it must stand at the opposite value first. It is turned
      // without its event, which keeps the setup from clicking, storing or showing a message.
      if (toggle.isOn() == on) toggle.SetIsOnWithoutNotify(!on);
      Press(toggle.element());
      ASSERT_EQ(toggle.isOn(), on);
      EXPECT_EQ(table->model().configSystem.*s.field, on);
      ConfigSystem stored;
      ASSERT_TRUE(LoadStoredRecord(table->model().preferences(), storekeys::kConfigSystem, stored));
      EXPECT_EQ(stored.*s.field, on);
      bool clicked = false;
      for (size_t k = before; k < sound.events.size(); ++k) {
        const auto& event = sound.events[k];
        // The click is recorded even with the sounds off, at volume 0, so the clip alone does not
        // prove that it was heard.
        if (event.clip == AudioController::Instance(table->canvas)->button && event.volume > 0)
          clicked = true;
      }
      EXPECT_EQ(clicked, table->model().configSystem.sfx);
      const Element* once = menu().popupMessage->Once;
      // There is no message element when nothing was said; the empty text then matches what
      // switching off expects.
      const std::string said = once ? once->GetComponent<prefsettext>()->text->text : "";
      EXPECT_EQ(said, on ? table->Ru(s.said) : "");
      if (s.field == &ConfigSystem::vibro) {
        // Switching vibration on gives one vibration as a sample, and switching it off gives none.
        EXPECT_EQ(sound.vibrations, vibrations + (on ? 1 : 0));
      }
      // Time for the message to go away. The next round may be one that switches off, and it
      // expects no message left on the screen.
      table->Run(4);
    }
  }
}

TEST_F(MenuTest, TheContinueQuestionClosesOnTheBackdropAndDoesNothingElse) {
  table->StartSingle({3, 2, PlayerTrumpCount::One, PlayerTurnCount::All, false});
  ASSERT_TRUE(table->WaitForPerson());
  Press(*table->gui().button_leave);
  Press(*FindButton(table->ask().element(), table->Ru(LocalizationText::index2)));
  // A copy, since the live state may change while the question is open and is compared with this
  // one afterwards.
  const GameState left = table->state();

  Press(*menu().PanelMenu->Find("ToggleSelectGame/ButSingleGame"));
  ASSERT_TRUE(table->QuestionShown());
  EXPECT_EQ(table->ask().title->text, table->Ru(LocalizationText::index25));
  // A point near the corner of the screen, outside the question's card, so the tap lands on the
  // backdrop and not on a button.
  InputSystem::Of(table->canvas).Tap(Vec2{30, 30});
  table->Run(2);
  EXPECT_FALSE(table->QuestionShown());
  EXPECT_FALSE(table->Shown(menu().PanelStartSetting));
  EXPECT_TRUE(table->Shown(menu().PanelMenu));
  EXPECT_EQ(table->state().cardsonfield, left.cardsonfield);
  // Closing the question is not an answer: the saved game must still be there to be offered again.
  EXPECT_TRUE(table->model().saveController.GameStateCheck(GameType::Single));
}

TEST_F(MenuTest, ErasingSavedGamesAsksFirst) {
  CoreController& core = table->model();
  for (int32_t gametype : {GameType::Single, GameType::Friend}) {
    // The save goes to the stack of the type named in the settings, so setting the type first
    // gives two separate stacks.
    settings().indexgametype = gametype;
    core.saveController.GameStateAddSave(2);
  }
  // Counts the game types that have a stack in the store, not the games inside the stacks.
  auto stacks = [&] {
    int32_t kept = 0;
    for (int32_t gametype = 0; gametype < GameType::Count; ++gametype)
      kept += core.preferences().HasKey(storekeys::SaveStatesKey(gametype)) ? 1 : 0;
    return kept;
  };
  ASSERT_EQ(stacks(), 2);
  Press(*menu().PanelMenu->Find("ToggleSelectGame/ButSettings"));
  Element& erase = *menu().PanelConfig->Find("Card/Rows/RowSaves/ButEraseSaves");
  Press(erase);
  ASSERT_TRUE(table->QuestionShown());
  EXPECT_EQ(table->ask().title->text, table->Ru(LocalizationText::index69));
  Press(*FindButton(table->ask().element(), table->Ru(LocalizationText::index1)));
  // The cancel answer must leave both stacks alone; only the second round, with index2, erases
  // them.
  EXPECT_EQ(stacks(), 2);

  Press(erase);
  Press(*FindButton(table->ask().element(), table->Ru(LocalizationText::index2)));
  EXPECT_EQ(stacks(), 0);
  std::vector<std::string> said;
  for (Element* chip : menu().popupMessage->messagelist)
    said.push_back(chip->GetComponent<prefsettext>()->text->text);
  // Comparing the whole list also proves that the erasing is announced once and that nothing else
  // is said.
  EXPECT_EQ(said, std::vector<std::string>{table->Ru(LocalizationText::index70)});
}

TEST_F(MenuTest, LevelNames) {
  const std::pair<int32_t, TextPair> levels[] = {{0, LocalizationText::index31},
                                                 {1, LocalizationText::index32},
                                                 {2, LocalizationText::index33},
                                                 {3, LocalizationText::index34},
                                                 {7, LocalizationText::index31}};
  // Levels 0 to 3 have names of their own. 7 is out of range and takes the name of level 0.
  for (const auto& [level, name] : levels) {
    settings().indexlevelbot = level;
    EXPECT_EQ(menu().GetLevelName(), table->Ru(name)) << level;
  }
  // Either 0 or 1 is allowed, so the call is repeated to give a wrong value a chance to turn up.
  for (int i = 0; i < 20; ++i) {
    const int32_t level = menu().AutoLevelBot();
    EXPECT_TRUE(level == 0 || level == 1) << level;
  }
}

// A store kept in a file, for starts that follow one another.
class MenuStartTest : public ::testing::Test {
protected:
  MenuStartTest() {
    // The process number and the test's name keep tests that run at the same time out of each
    // other's files.
    dir = std::filesystem::temp_directory_path() /
          ("durak-menu-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run under the same process number may have left, so the first start
    // finds no store.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  // The apps are locals of the test body, so they have closed the store by the time the directory
  // is removed.
  ~MenuStartTest() override { std::filesystem::remove_all(dir); }

  // Starts the app on the fixture's one store file, with `locale` as the device's language. The
  // caller owns the app and has to destroy it before the next start, so that the next one reads a
  // finished file.
  std::unique_ptr<AppTable> Start(const char* locale) {
    auto app =
        std::make_unique<AppTable>(AppStart{9, nullptr, locale, (dir / "p.sqlite").string()});
    app->Run(AppTable::kPanelFade);
    return app;
  }

  std::filesystem::path dir;
};

TEST_F(MenuStartTest, TheFirstStartTakesTheDevicesLanguageAndNamesTheSeatsTheSecondAsksNothing) {
  const std::vector<std::string> names = {"№1", "№2", "№3", "№4", "№5", "№6"};
  {
    // The block ends this app before the second start opens the same file.
    auto app = Start("ru_RU.UTF-8");
    const ConfigSystem& config = app->model().configSystem;
    EXPECT_EQ(config.systemlanguage, Localization::kRussian);
    EXPECT_FALSE(config.startselectlang);
    EXPECT_EQ(config.playernames, names);
    EXPECT_FALSE(app->QuestionShown());
    EXPECT_EQ(app->menu().PanelMenu->Find("Title/text")->GetComponent<Text>()->text, "Дурак");
    // A name unlike the numbered defaults, to show below that the second start does not number the
    // seats again.
    app->model().configSystem.playernames[1] = "Vera";
    app->model().saveController.ConfigSave();
  }
  // The device now speaks English. Russian must stay, because the stored choice outranks the
  // device's language after the first start.
  auto app = Start("en_US.UTF-8");
  const ConfigSystem& config = app->model().configSystem;
  EXPECT_EQ(config.systemlanguage, Localization::kRussian);
  EXPECT_EQ(config.playernames[1], "Vera");
  EXPECT_EQ(config.playernames[2], "№3");
  EXPECT_FALSE(app->QuestionShown());
  EXPECT_EQ(app->localization.selectlang(), Localization::kRussian);
}

TEST_F(MenuStartTest, PendingCoinsAreCreditedOnceWithTheirSound) {
  // With 0 pending, nothing may be credited and no sound played.
  for (const int32_t pending : {3, 0}) {
    SCOPED_TRACE(pending);
    // Removes the first round's store, whose three coins would otherwise still be there in the
    // second round.
    std::filesystem::remove_all(dir / "p.sqlite");
    {
      std::string error;
      // Writes the pending coins straight into the file before any app runs. The store closes at
      // the end of the block, ahead of the app's start.
      auto store = SqlitePreferenceStore::Open((dir / "p.sqlite").string(), &error);
      ASSERT_TRUE(store) << error;
      store->SetInt(storekeys::kAddTry, pending);
      ASSERT_TRUE(store->Save());
    }
    auto app = Start("ru_RU.UTF-8");
    EXPECT_EQ(app->model().gameShop.coin, pending);
    // The pending number is cleared once credited. The default of -1 makes a key that was never
    // written fail here.
    EXPECT_EQ(app->model().preferences().GetInt(storekeys::kAddTry, -1), 0);
    const AudioClip collect = AudioController::Instance(app->canvas)->collect;
    const bool jingled = std::any_of(app->sound.events.begin(), app->sound.events.end(),
                                     [&](const auto& event) { return event.clip == collect; });
    EXPECT_EQ(jingled, pending > 0);
    EXPECT_EQ(app->menu().coinBadge->text, std::to_string(pending));
    // Closes the first app so that the second start reads what it stored. Crediting again would
    // show here as 6 coins and not 3.
    app.reset();
    auto again = Start("ru_RU.UTF-8");
    EXPECT_EQ(again->model().gameShop.coin, pending);
  }
}

TEST_F(MenuStartTest, StoredOptionsAndGamesThatCannotBePlayedAreRepaired) {
  {
    // A normal start fills the store first; then two of its records are replaced by ones that
    // cannot be used.
    auto app = Start("ru_RU.UTF-8");
    PreferenceStore& store = app->model().preferences();
    store.SetString(storekeys::GameSettingsKey(GameType::Single),
                    R"({"indexgametype": 2, "indexmaxplayers": 9, "indexmaxcardsindeck": -3,
                        "throwall": 7, "trumpcount": -1, "indextimerstarted": 99})");
    // A saved game of this version whose hands do not match its seats.
    GameStateSaves saves;
    // With the current version on the stack, its age is no reason to turn it down, which leaves
    // the mismatch of the hands as the cause.
    saves.ver = app->model().saveController.version;
    GameState broken;
    broken.players.AddNew();
    broken.players.AddNew();
    // Three hands for the two players added above.
    broken.cardsonfield.cardshandlist.resize(3);
    // Confirms that the state really counts as faulty; otherwise the rest would prove nothing
    // about repair.
    ASSERT_TRUE(FindStateFault(broken));
    saves.gameStatesSaveList.push_back(broken);
    store.SetString(storekeys::SaveStatesKey(GameType::Single), json::ToText(saves));
    ASSERT_TRUE(store.Save());
  }
  auto app = Start("ru_RU.UTF-8");
  MenuController& menu = app->menu();
  app->Press(*menu.PanelMenu->Find("ToggleSelectGame/ButSingleGame"));
  const GameSettings& settings = app->state().gameSettings;
  // The record says type 2, but it lies under the single game's key, and the key decides.
  EXPECT_EQ(settings.indexgametype, GameType::Single);
  // 9 is past the last players option, so the last one, index 4, is taken: six players.
  EXPECT_EQ(settings.MaxPlayers(), 6);
  // A deck of -3 cannot simply become 0: that is 24 cards, too few for six hands of six. The deck
  // therefore ends at index 2, which is 36 cards.
  EXPECT_EQ(settings.indexmaxcardsindeck, 2);
  EXPECT_EQ(settings.throwall, 2);
  EXPECT_EQ(settings.trumpcount, 0);
  // The broken stack still brings up the question, but its first answer ends at the setup panel
  // and not at a table.
  ASSERT_TRUE(app->QuestionShown());
  app->Run(AppTable::kPanelFade);
  app->Press(*FindButton(app->ask().element(), app->Ru(LocalizationText::index26)));
  EXPECT_TRUE(app->Shown(menu.PanelStartSetting));
  EXPECT_EQ(app->state().gameTurn.gameturnindex, 0);
  EXPECT_FALSE(app->model().saveController.GameStateCheck(GameType::Single));
  // Nothing stored is lost: the stack that could not be played lies aside.
  EXPECT_TRUE(
      app->model().preferences().HasKey(UnreadableKey(storekeys::SaveStatesKey(GameType::Single))));
}

} // namespace
} // namespace durak::e2e
