// Whole Single games on the app's table screen: the person in seat 0 plays every move with
// presses on his cards and on the pass and take buttons, the bots play theirs, through to the
// results; then "play again" deals the next game.

#include "app_table.h"

#include <algorithm>

namespace durak::e2e {
namespace {

// The result panel: one badge per player in the order of the standings, the fool's marked.
::testing::AssertionResult ResultsListStandings(AppTable& table) {
  const std::vector<Player> standings = table.model().scoreController.PreResultatPlayerGameScore();
  const std::vector<PlayerGUI*>& badges = table.menu().resultGame->playersguilist;
  if (badges.size() != standings.size()) {
    return ::testing::AssertionFailure()
           << badges.size() << " result badges for " << standings.size() << " players";
  }
  for (size_t k = 0; k < standings.size(); ++k) {
    const Player& player = standings[k];
    if (badges[k]->nameplayer->text != player.dataplayer.playername) {
      return ::testing::AssertionFailure()
             << "badge " << k + 1 << " is " << badges[k]->nameplayer->text << ", not "
             << player.dataplayer.playername;
    }
    const bool fool = player.datagamescore.resultat == ScoreResultat::lose;
    if (badges[k]->dunce->activeSelf() != fool) {
      return ::testing::AssertionFailure() << "badge " << k + 1 << " marks the fool wrongly";
    }
  }
  return ::testing::AssertionSuccess();
}

struct GameCase {
  const char* what;
  uint64_t seed;
  Options options;
};

TEST(SingleGameOnTheScreen, PersonPlaysWholeGamesThroughPointerAndButtonsToTheResults) {
  const GameCase cases[] = {
      {"2 players, 36 cards", 3, {2, 2, PlayerTrumpCount::One, PlayerTurnCount::All, false}},
      {"3 players, 24 cards, hidden trump",
       5,
       {3, 0, PlayerTrumpCount::Hide, PlayerTurnCount::Near, false}},
      {"4 players, 36 cards", 7, {4, 2, PlayerTrumpCount::One, PlayerTurnCount::All, false}},
      {"6 players, no trump, leader throws alone",
       11,
       {6, 2, PlayerTrumpCount::None, PlayerTurnCount::One, false}},
  };
  int32_t passes = 0, takes = 0;
  for (const GameCase& c : cases) {
    SCOPED_TRACE(c.what);
    AppTable table(c.seed);
    table.StartSingle(c.options);
    ASSERT_FALSE(table.Shown(table.menu().PanelGUIMenu)) << "the menu stays over the table";
    EXPECT_EQ(table.state().players.Count(), c.options.players);
    EXPECT_EQ(table.Popups().front(), table.Ru(LocalizationText::index49));
    Person person(table, c.seed);
    ASSERT_TRUE(PlayToResults(table, person));
    passes += person.passes;
    takes += person.takes;
    EXPECT_GT(person.cards, 0);

    // The results: the standings listed, the fool marked on his row and on his badge, play
    // again offered, "Game over" where the timer stands, and no saved game left to resume.
    EXPECT_TRUE(ResultsListStandings(table));
    EXPECT_TRUE(table.Shown(table.menu().ButPlayAgain));
    EXPECT_FALSE(table.Shown(table.menu().ButEndGame));
    EXPECT_TRUE(table.Shown(table.gui().timer));
    EXPECT_EQ(table.gui().timer->Find("text")->GetComponent<Text>()->text,
              table.Ru(LocalizationText::index23));
    EXPECT_FALSE(table.model().saveController.GameStateCheck(GameType::Single));
    const int32_t fool = table.state().gameTurn.playerinfoolindex;
    for (const Player& player : table.state().players.playerslist) {
      const int32_t seat = player.dataplayer.playerindex;
      EXPECT_EQ(table.screen->seats->GetPlayerGui(seat)->dunce->activeSelf(), seat == fool)
          << "seat " << seat;
    }
    EXPECT_FALSE(table.InputOpen());

    // Play again: the same options, a new deal, and the fool (if there was one) told he moves
    // under the durak, once. Chips of the game before may still be fading out above.
    table.Press(*table.menu().ButPlayAgain);
    std::vector<std::string> expected{table.Ru(LocalizationText::index49)};
    if (fool != -1) expected.push_back(table.Ru(LocalizationText::index50_5));
    const std::vector<std::string> shown = table.Popups();
    ASSERT_GE(shown.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(shown.end() - static_cast<std::ptrdiff_t>(expected.size()),
                                       shown.end()),
              expected);
    ASSERT_TRUE(table.WaitForPerson());
    EXPECT_FALSE(table.Shown(table.menu().PanelGUIMenu));
    EXPECT_FALSE(table.Shown(table.gui().timer));
    EXPECT_EQ(table.state().players.Count(), c.options.players);
    EXPECT_GT(table.state().gameTurn.gameturnindex, 0);
    EXPECT_EQ(table.state().gameTurn.playerinfoolindex, -1);
  }
  EXPECT_GT(passes, 0) << "the pass button was never pressed";
  EXPECT_GT(takes, 0) << "the take button was never pressed";
}

TEST(SingleGameOnTheScreen, TransferGameWithThePersonAnsweringTheQuestion) {
  int32_t asked = 0, transfers = 0, covers = 0, cancels = 0, reverces = 0;
  for (uint64_t seed = 1; seed <= 6 && (transfers == 0 || covers == 0 || cancels == 0); ++seed) {
    SCOPED_TRACE(seed);
    AppTable table(seed);
    table.StartSingle({3, 2, PlayerTrumpCount::One, PlayerTurnCount::All, true});
    Person person(table, seed, 10);
    person.seekQuestion = true;
    // The answers go round Cancel, transfer and cover across the games.
    person.asked = asked;
    ASSERT_TRUE(PlayToResults(table, person));
    EXPECT_TRUE(table.Shown(table.menu().ButPlayAgain));
    asked = person.asked;
    transfers += person.transfers;
    covers += person.covers;
    cancels += person.cancels;
    reverces += person.reverces;
  }
  EXPECT_GT(asked, 0) << "no card raised the transfer-or-cover question";
  EXPECT_GT(transfers, 0);
  EXPECT_GT(covers, 0);
  EXPECT_GT(cancels, 0);
  EXPECT_GE(reverces, transfers);
}

} // namespace
} // namespace durak::e2e
