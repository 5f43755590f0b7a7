// Leaving a game from the table, the turn time running out at the table, and a press on a button
// near the hand, all on the app's table screen.

#include "app_table.h"

#include "flow/timer_controller.h"
#include "model/store_keys.h"

namespace durak::e2e {
namespace {

// Plays on until `wanted` holds while the person may act; false if the game ended first.
bool PlayUntil(AppTable& table, Person& person, const std::function<bool()>& wanted) {
  for (int32_t i = 0; i < 2000; ++i) {
    if (!table.WaitForPerson() || table.game().GameOver()) return false;
    if (wanted()) return true;
    if (!person.Act()) return false;
  }
  return false;
}

Element* Answer(AppTable& table, const TextPair& label) {
  return FindButton(table.ask().element(), label.ru);
}

TEST(LeavingTheTable, CancelOrATapBesideTheQuestionChangesNothing) {
  for (const bool backdrop : {false, true}) {
    SCOPED_TRACE(backdrop ? "tap beside the panel" : "Cancel");
    AppTable table(8);
    table.StartSingle({3, 2, PlayerTrumpCount::One, PlayerTurnCount::All, false});
    Person person(table, 8);
    ASSERT_TRUE(table.WaitForPerson());
    ASSERT_TRUE(person.Act());
    ASSERT_TRUE(table.WaitForPerson());
    const GameState before = table.state();
    const std::string stack =
        table.model().preferences().GetString(storekeys::SaveStatesKey(GameType::Single));

    table.Press(*table.gui().button_leave);
    ASSERT_TRUE(table.QuestionShown());
    EXPECT_EQ(table.ask().title->text, table.Ru(LocalizationText::index24));
    ASSERT_NE(Answer(table, LocalizationText::index2), nullptr);
    table.Run(0.3);
    if (backdrop) {
      InputSystem::Of(table.canvas).Tap(Vec2{40, 40});
    } else {
      table.Press(*Answer(table, LocalizationText::index1));
    }
    EXPECT_FALSE(table.QuestionShown());
    table.Run(5);
    EXPECT_EQ(table.state(), before);
    EXPECT_FALSE(table.model().flagslocal.stopgame);
    EXPECT_FALSE(table.Shown(table.menu().PanelGUIMenu));
    EXPECT_EQ(table.model().preferences().GetString(storekeys::SaveStatesKey(GameType::Single)),
              stack);
    // The game goes on.
    EXPECT_TRUE(table.InputOpen());
    ASSERT_TRUE(person.Act());
  }
}

TEST(LeavingTheTable, YesStopsTheGameKeepsItsSavedStateAndTheMenuResumesIt) {
  AppTable table(9);
  table.StartSingle({4, 2, PlayerTrumpCount::One, PlayerTurnCount::All, false});
  Person person(table, 9);
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(table.WaitForPerson());
    ASSERT_TRUE(person.Act());
  }
  ASSERT_TRUE(table.WaitForPerson());
  const CardsOnField leftWith = table.state().cardsonfield;

  table.Press(*table.gui().button_leave);
  table.Run(0.3);
  table.Press(*Answer(table, LocalizationText::index2));
  EXPECT_TRUE(table.model().flagslocal.stopgame);
  EXPECT_TRUE(table.Shown(table.menu().PanelMenu));
  EXPECT_FALSE(table.InputOpen());
  EXPECT_TRUE(table.Popups().empty());
  // Nothing moves on the table behind the menu.
  table.Run(10);
  EXPECT_EQ(table.state().cardsonfield, leftWith);
  ASSERT_TRUE(table.model().saveController.GameStateCheck(GameType::Single));

  // The single-game button offers the game left; "Continue" deals nothing new.
  table.Press(*table.menu().PanelMenu->Find("ToggleSelectGame/ButSingleGame"));
  ASSERT_TRUE(table.QuestionShown());
  EXPECT_EQ(table.ask().title->text, table.Ru(LocalizationText::index25));
  table.Run(0.3);
  table.Press(*Answer(table, LocalizationText::index26));
  EXPECT_FALSE(table.Shown(table.menu().PanelGUIMenu));
  EXPECT_FALSE(table.model().flagslocal.stopgame);
  EXPECT_EQ(table.state().cardsonfield.cardshandlist, leftWith.cardshandlist);
  EXPECT_EQ(table.state().cardsonfield.deck, leftWith.deck);
  // A game picked up again is no new start.
  for (const std::string& told : table.Popups())
    EXPECT_NE(told, table.Ru(LocalizationText::index49));
  ASSERT_TRUE(PlayToResults(table, person));
}

// The turn time of a Single game is none; set afterwards it makes the table count down the
// person's move: the question closes at 3 seconds, input and the buttons at 0 with "Time is
// over", and the automatic Take or Pass follows at -2.
TEST(TimeAtTheTable, InputClosesAtZeroAndTheTableActsForThePersonAtMinusTwo) {
  AppTable table(12);
  table.StartSingle({2, 2, PlayerTrumpCount::One, PlayerTurnCount::All, false});
  Person person(table, 12, 0);
  ASSERT_TRUE(table.WaitForPerson());
  table.state().gameSettings.indextimerstarted = 1;
  const int32_t length = tables::timerlist[1];
  ASSERT_TRUE(person.Act());
  std::vector<int32_t> counts;
  table.game().timerController->TimerControllerLocalData.Add(
      [&](int32_t count) { counts.push_back(count); });
  AudioController::Instance(table.canvas)->vibro = true;
  ASSERT_TRUE(table.RunUntil([&] { return table.InputOpen(); }));
  ASSERT_FALSE(counts.empty());
  ASSERT_EQ(counts.back(), length);
  const double opened = table.loop.Time();
  const int32_t turn = table.state().gameTurn.gameturnindex;
  auto at = [&](int32_t left) { return opened + (length - left); };
  auto runTo = [&](int32_t left) {
    return table.RunUntil([&] { return table.loop.Time() >= at(left) - 1e-9; }, 20);
  };

  // The device buzzes once at ten seconds left.
  ASSERT_TRUE(runTo(11));
  const int32_t vibrations = table.sound.vibrations;
  ASSERT_TRUE(runTo(10));
  EXPECT_EQ(table.sound.vibrations, vibrations + 1);

  // A question is open as the last seconds come.
  ASSERT_TRUE(runTo(5));
  table.Press(*table.gui().button_leave);
  ASSERT_TRUE(table.QuestionShown());
  ASSERT_TRUE(runTo(3));
  EXPECT_FALSE(table.QuestionShown());
  EXPECT_TRUE(table.InputOpen());

  ASSERT_TRUE(runTo(0));
  EXPECT_FALSE(table.InputOpen());
  EXPECT_FALSE(table.Shown(table.gui().button_pass));
  EXPECT_FALSE(table.Shown(table.gui().button_take));
  EXPECT_EQ(table.Popups().back(), table.Ru(LocalizationText::index12));
  EXPECT_EQ(table.state().gameTurn.gameturnindex, turn);
  ASSERT_TRUE(runTo(-1));
  EXPECT_EQ(table.state().gameTurn.gameturnindex, turn);
  ASSERT_TRUE(runTo(-2));
  EXPECT_GT(table.state().gameTurn.gameturnindex, turn) << "nothing was done for the person";
  EXPECT_FALSE(table.model().flagslocal.stopgame);
}

TEST(PressesThatAreNotMoves, ThePassButtonOverTheHandsBandPassesAndPlaysNoCard) {
  AppTable table(14);
  table.StartSingle({2, 2, PlayerTrumpCount::One, PlayerTurnCount::All, false});
  Person person(table, 14, 0);
  CoreController& core = table.model();
  auto playable = [&] {
    return core.logic.GetThrowCardsByTurnType(*core.playersController.GetCurrentlyTurnPlayer());
  };

  // Throwing in, with the pass button showing: a press on the button's lower corner, within a
  // card's height of the hand and nearest its rightmost card, is a pass and nothing else.
  ASSERT_TRUE(PlayUntil(
      table, person, [&] { return table.Shown(table.gui().button_pass) && !playable().empty(); }));
  const std::vector<Card> holding = table.Hand(0).cardslist;
  const auto corners = table.gui().button_pass->WorldCorners();
  const Vec2 corner = corners[0] + Vec2{12, 12};
  ASSERT_LT(corner.y - table.screen->field->FieldToCanvas(table.screen->seats->SeatPosition(0)).y,
            table.screen->field->GetGuiCard(holding.back())->element().WorldSize().y);
  InputSystem::Of(table.canvas).Tap(corner);
  EXPECT_EQ(table.Hand(0).cardslist, holding);
  EXPECT_EQ(core.gameState.players.At(0)->datagamescore.turnevent, PlayerTurnEvent::Pass);
  EXPECT_FALSE(table.InputOpen());
}

} // namespace
} // namespace durak::e2e
