// The records of a game: derived settings, card identity, the card places and the root.

#include <gtest/gtest.h>

#include "fixture.h"

namespace durak {
namespace {

using test::C;

// One row exercises three independent lookups at once. The player count is the index plus two, so
// 0 gives 2 and 4 gives 6. The deck index selects from a table that is not linear: 0 gives 24, 3
// gives 40 and 6 gives 52.
TEST(GameSettingsTest, DerivedValues) {
  struct Case {
    int32_t indexmaxplayers, indextimerstarted, indexmaxcardsindeck;
    int32_t players, timer, deck;
  };
  for (const Case& c : std::vector<Case>{
           {0, 0, 0, 2, 0, 24},
           {4, 2, 2, 6, 30, 36},
           {1, 9, 6, 3, 300, 52},
           {2, 10, 1, 4, 0, 32}, // past the end of the timer table: no countdown
           {3, 1, 3, 5, 15, 40},
       }) {
    GameSettings settings;
    settings.indexmaxplayers = c.indexmaxplayers;
    settings.indextimerstarted = c.indextimerstarted;
    settings.indexmaxcardsindeck = c.indexmaxcardsindeck;
    // The index is streamed because a failed EXPECT does not stop the loop, and the message would
    // not tell the rows apart otherwise.
    EXPECT_EQ(settings.MaxPlayers(), c.players) << c.indexmaxplayers;
    EXPECT_EQ(settings.CountTimer(), c.timer) << c.indextimerstarted;
    EXPECT_EQ(settings.MaxCardsDeck(), c.deck) << c.indexmaxcardsindeck;
  }
  // Default settings must give the same deck as index 2 above.
  EXPECT_EQ(GameSettings{}.MaxCardsDeck(), 36);
}

// C takes the rank first, then the suit. The identity is suit * 13 + (rank - 2), so C(14, 3) is 39
// + 12 = 51, the highest, and C(2, 0) is 0, the lowest.
TEST(CardTest, IdentityFollowsSuitAndRank) {
  EXPECT_EQ(C(6, 0).cardindex, 4);
  EXPECT_EQ(C(14, 3).cardindex, 51);
  EXPECT_EQ(C(2, 0).cardindex, 0);
  EXPECT_EQ(C(2, 1).cardindex, 13);
  const Card blank = Card::Blank();
  // The identity -1 lies outside 0 to 51, so a blank can't be mistaken for a real card.
  EXPECT_EQ(blank.cardindex, -1);
  EXPECT_EQ(blank.rank, -1);
  EXPECT_EQ(blank.suit, -1);
  EXPECT_EQ(blank.price, 0);
}

// The field starts with too many lines, a card on one of them and both counters off their start
// values, so a reset that skips one of these shows up.
TEST(CardsOnFieldTest, PrepareFieldlistLeavesOneEmptyAttackLine) {
  CardsOnField field;
  field.fieldlist.resize(3);
  field.fieldlist[0].cardslist = {C(7, 1)};
  field.throwline = 2;
  field.coverline = 5;
  field.PrepareFieldlist();
  // This has to be an ASSERT, because the next check reads element 0 and would run past the end of
  // an empty list.
  ASSERT_EQ(field.fieldlist.size(), 1u);
  EXPECT_TRUE(field.fieldlist[0].Empty());
  EXPECT_EQ(field.throwline, 0);
  EXPECT_EQ(field.coverline, 1);
}

// The list of hands loses its elements altogether, while the list of lines keeps one empty line,
// the same shape PrepareFieldlist leaves.
TEST(CardsOnFieldTest, ClearAllEmptiesEveryPlace) {
  CardsOnField field;
  field.deck.cardslist = {C(9, 0)};
  field.beatoff.cardslist = {C(10, 0)};
  field.cardshandlist.resize(2);
  field.cardshandlist[1].cardslist = {C(11, 0)};
  field.fieldlist.resize(2);
  field.fieldlist[1].cardslist = {C(12, 0)};
  field.ClearAll();
  EXPECT_TRUE(field.deck.Empty());
  EXPECT_TRUE(field.beatoff.Empty());
  EXPECT_TRUE(field.cardshandlist.empty());
  ASSERT_EQ(field.fieldlist.size(), 1u);
  EXPECT_TRUE(field.fieldlist[0].Empty());
}

TEST(CardsOnFieldTest, GetAnyListWhereCardSearchesDeckBeatoffHandsThenLines) {
  // The same card identity planted in several places shows the search order.
  CardsOnField field;
  // The places are filled from the last one searched to the first, so each new copy has to take
  // the result over from the one before. Filling them the other way round would prove nothing
  // about the order.
  field.cardshandlist.resize(2);
  field.fieldlist.resize(2);
  const Card card = C(8, 2);
  field.fieldlist[1].cardslist = {card};
  EXPECT_EQ(field.GetAnyListWhereCard(card), &field.fieldlist[1]);
  // The card is second in this hand, so the search has to look past the first card of a list.
  field.cardshandlist[1].cardslist = {C(9, 2), card};
  EXPECT_EQ(field.GetAnyListWhereCard(card), &field.cardshandlist[1]);
  field.cardshandlist[0].cardslist = {card};
  EXPECT_EQ(field.GetAnyListWhereCard(card), &field.cardshandlist[0]);
  field.beatoff.cardslist = {card};
  EXPECT_EQ(field.GetAnyListWhereCard(card), &field.beatoff);
  field.deck.cardslist = {C(14, 0), card};
  EXPECT_EQ(field.GetAnyListWhereCard(card), &field.deck);
  EXPECT_EQ(field.GetAnyListWhereCard(C(2, 3)), nullptr);
}

TEST(CardsTest, TakeCardFromMovesTheCardToTheEnd) {
  CardsOnField field;
  field.cardshandlist.resize(1);
  field.deck.cardslist = {C(9, 0), C(10, 1), C(11, 2)};
  field.cardshandlist[0].cardslist = {C(6, 3)};
  // Matched by identity: a record with only the cardindex still moves the real card.
  Card probe;
  // Rank and suit of the probe stay at their defaults, so only the identity can lead to the card.
  probe.cardindex = C(10, 1).cardindex;
  // The receiver is the destination, and the source is found by searching the field. The cards
  // left in the deck keep their order.
  field.cardshandlist[0].TakeCardFrom(field, probe);
  EXPECT_EQ(field.deck.cardslist, (std::vector<Card>{C(9, 0), C(11, 2)}));
  EXPECT_EQ(field.cardshandlist[0].cardslist, (std::vector<Card>{C(6, 3), C(10, 1)}));
}

// Each seat is tagged with its original position, which shows who is left after the list closes
// up.
TEST(PlayersTest, AddAndRemoveSeats) {
  Players players;
  for (int32_t i = 0; i < 4; ++i)
    players.AddNew().dataplayer.playerindex = i;
  EXPECT_EQ(players.playerslist[3].dataplayer.playertype, -1);
  EXPECT_EQ(players.playerslist[3].netdatalogin.status, 1);

  // Removal by position: seats tagged 0, 2, 3 remain, so position 1 now holds tag 2. The tags are
  // not renumbered.
  players.Remove(1);
  ASSERT_EQ(players.Count(), 3);
  EXPECT_EQ(players.playerslist[1].dataplayer.playerindex, 2);

  // This is a copy, so the argument does not refer to an element of the list that Remove is
  // changing.
  const Player last = players.playerslist[2];
  players.Remove(last);
  ASSERT_EQ(players.Count(), 2);
  EXPECT_EQ(players.playerslist[1].dataplayer.playerindex, 2);

  players.RemoveAll();
  EXPECT_EQ(players.Count(), 0);
}

// Here -1 stands for nothing chosen yet, and optional values start out empty.
TEST(CoreControllerTest, NewRootHoldsTheDocumentedDefaults) {
  CoreController core;
  const GameState& state = core.gameState;
  EXPECT_TRUE(state.players.playerslist.empty());
  EXPECT_EQ(state.cardsonfield.throwline, 0);
  EXPECT_EQ(state.cardsonfield.coverline, 1);
  EXPECT_FALSE(state.cardsonfield.trump.has_value());
  EXPECT_FALSE(state.cardsonfield.secondtrump.has_value());
  EXPECT_EQ(state.gameTurn.playerinfoolindex, -1);
  EXPECT_EQ(state.gameTurn.gameHistory.card, -1);
  EXPECT_TRUE(state.gameTurn.gameHistory.outindexorder.empty());
  EXPECT_FALSE(state.gameTurn.netindex.has_value());
  EXPECT_EQ(state.gameSettings, GameSettings{});
  EXPECT_TRUE(core.configSystem.robotistopscore);
  EXPECT_TRUE(core.flagslocal.netscoresended);
  EXPECT_TRUE(core.logic.isStoped());
  EXPECT_EQ(core.localplayer.datagamescore.resultat, -1);
  // Each controller must point back to this very root, so addresses are compared and not contents.
  EXPECT_EQ(core.playersController.coreController, &core);
  EXPECT_EQ(core.cardsController.coreController, &core);
  EXPECT_EQ(core.scoreController.coreController, &core);
  EXPECT_EQ(core.logic.coreController, &core);
  // Two calls must return the same object, not two equal ones.
  EXPECT_EQ(&CoreController::CoreBuild(), &CoreController::CoreBuild());
}

} // namespace
} // namespace durak
