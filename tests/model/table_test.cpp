// The table lines, which card beats which, transfers, the end of a round, the epaulettes and
// the memo of positions that ends a game going round in circles.

#include <gtest/gtest.h>

#include "fixture.h"
#include "model/turn_steps.h"

namespace durak {
namespace {

using test::C;
using test::kTrick;
using test::kTurn;
using test::Position;

// Each case asks Beats about one card pair. C(12, 3) makes suit 3 the trump, so C(6, 3) beats
// C(14, 0) despite its lower rank, while C(14, 1) fails against C(9, 0) because neither its suit
// nor trump helps it.
TEST(BeatsTest, SuitRankAndTrump) {
  struct Case {
    const char* name;
    Card card, attack;
    bool withTrump, beats;
  };
  for (const Case& c : std::vector<Case>{
           {"higher of the suit", C(10, 0), C(9, 0), true, true},
           {"lower of the suit", C(8, 0), C(9, 0), true, false},
           {"other plain suit", C(14, 1), C(9, 0), true, false},
           {"any trump on a plain card", C(6, 3), C(14, 0), true, true},
           {"higher trump on a trump", C(8, 3), C(7, 3), true, true},
           {"lower trump on a trump", C(6, 3), C(7, 3), true, false},
           {"plain card on a trump", C(14, 0), C(6, 3), true, false},
           {"no trump: higher of the suit", C(10, 3), C(9, 3), false, true},
           {"no trump: other suit", C(6, 3), C(14, 0), false, false},
       }) {
    Position p(2);
    // A blank trump card means the game has no trump suit. Suit 3 is then a plain suit: C(6, 3) on
    // C(14, 0) wins with the trump set and loses here.
    p.Trump(c.withTrump ? C(12, 3) : Card::Blank());
    EXPECT_EQ(p.core.cardsController.Beats(c.card, c.attack), c.beats) << c.name;
  }
}

TEST(LinesTest, UncoveredCardsFollowTheCoveredOnes) {
  Position p(2);
  CardsController& cards = p.core.cardsController;
  // The attack line is filled directly, without the Attack helper, so the cover line is not there
  // yet and the getters have to cope with a table of one line.
  p.field().fieldlist[0].cardslist = {C(9, 0)};
  // Before the flow adds the cover line the table has nothing covered.
  EXPECT_TRUE(cards.GetCoverline().Empty());
  // One attack card minus no cover cards leaves 1 to beat.
  EXPECT_EQ(cards.DifferenceLines(), 1);
  p.Attack({C(9, 0), C(9, 1), C(10, 1)}).Cover({C(11, 0)});
  // Addresses are compared, not contents: GetThrowline hands out the line inside the game state,
  // so a change made through it changes the table.
  EXPECT_EQ(&cards.GetThrowline(), &p.field().fieldlist[0]);
  EXPECT_EQ(cards.GetCoverline().cardslist, (std::vector<Card>{C(11, 0)}));
  // Covers match attack cards by position. One cover settles the first attack card, C(9, 0), and
  // the uncovered ones are the rest of the line in its order.
  EXPECT_EQ(cards.GetThrowlineNoCover(), (std::vector<Card>{C(9, 1), C(10, 1)}));
  // Three attack cards less one cover card gives 2.
  EXPECT_EQ(cards.DifferenceLines(), 2);
}

// The seat's role, not the caller, picks the line: seat 0 adds to the attack line and defending
// seat 1 to the cover line. A card that is laid also leaves the hand, so it is never in two
// places.
TEST(SetThrowCardsByTurnTypeTest, CardsGoToTheLineOfTheRole) {
  Position p(3);
  p.Defender(1).Role(2, -1).Attack({C(9, 0)});
  p.Hand(0, {C(9, 1), C(6, 2)}).Hand(1, {C(10, 0), C(7, 2)}).Hand(2, {C(9, 2)});
  CardsController& cards = p.core.cardsController;
  cards.SetThrowCardsByTurnType(p.seat(0), {C(9, 1)});
  cards.SetThrowCardsByTurnType(p.seat(1), {C(10, 0)});
  cards.SetThrowCardsByTurnType(p.seat(2), {C(9, 2)}); // no role: nothing happens
  // An empty list is accepted and moves nothing, which the unchanged attack line and hand of seat
  // 0 show below.
  cards.SetThrowCardsByTurnType(p.seat(0), {});
  EXPECT_EQ(p.field().fieldlist[0].cardslist, (std::vector<Card>{C(9, 0), C(9, 1)}));
  EXPECT_EQ(p.field().fieldlist[1].cardslist, (std::vector<Card>{C(10, 0)}));
  EXPECT_EQ(p.HandOf(0), (std::vector<Card>{C(6, 2)}));
  EXPECT_EQ(p.HandOf(1), (std::vector<Card>{C(7, 2)}));
  EXPECT_EQ(p.HandOf(2), (std::vector<Card>{C(9, 2)}));
}

// Seat 1 defends against nines of suits 0 (and 1) holding the nine of suit 2; seat 2 is next.
TEST(TransferTest, WhenTheDefenderMayPassTheAttackOn) {
  // Passing on adds a card to the attack, so the next player must hold more cards than are
  // uncovered now: with one uncovered he needs 2, with two he needs 3. Any cover on the table or a
  // declared take rules the transfer out, however many cards he holds.
  struct Case {
    const char* name;
    std::vector<Card> attack, cover;
    int32_t nextHolds;
    bool trick, nextOut, allowed;
  };
  const std::vector<Card> one = {C(9, 0)};
  const std::vector<Card> two = {C(9, 0), C(9, 1)};
  for (const Case& c : std::vector<Case>{
           {"next holds as many as uncovered", one, {}, 1, false, false, false},
           {"next holds one more", one, {}, 2, false, false, true},
           {"two uncovered, next holds two", two, {}, 2, false, false, false},
           {"two uncovered, next holds three", two, {}, 3, false, false, true},
           {"a card is covered", two, {C(10, 0)}, 6, false, false, false},
           {"defender took", one, {}, 6, true, false, false},
           {"next seat out: the one after counts", one, {}, 0, false, true, true},
       }) {
    Position p(3);
    p.Defender(1).OnMove(1).Leader(0).Attack(c.attack).Cover(c.cover);
    if (c.trick) p.Declare(1, kTrick);
    if (c.nextOut) p.Out(2);
    // These three cards matter in the last case. With seat 2 out, the turn passes on to seat 0,
    // whose 3 cards exceed the one uncovered card, so the transfer is allowed although seat 2
    // holds none.
    p.Hand(0, {C(2, 0), C(3, 0), C(4, 0)});
    p.Hand(1, {C(6, 2), C(9, 2)});
    const std::vector<Card> next = {C(2, 3), C(3, 3), C(4, 3), C(5, 3), C(6, 3), C(7, 3)};
    // Takes the first nextHolds cards of the six above, so a case may ask for 0 to 6.
    p.Hand(2, std::vector<Card>(next.begin(), next.begin() + c.nextHolds));
    EXPECT_EQ(p.core.cardsController.CheckCardOfReverce(p.HandOf(1)), c.allowed) << c.name;
  }
}

// Seat 2 holds two cards against one uncovered, so hand size is no obstacle and the rank alone
// decides. The ten could cover the nine but cannot pass it on.
TEST(TransferTest, NeedsACardOfTheRankUnderAttack) {
  Position p(3);
  p.Defender(1).OnMove(1).Leader(0).Attack({C(9, 0)});
  p.Hand(1, {C(10, 0), C(8, 2)}).Hand(2, {C(2, 3), C(3, 3)});
  EXPECT_FALSE(p.core.cardsController.CheckCardOfReverce(p.HandOf(1)));
  // The method judges the list it is given, not the hand of the seat: C(9, 3) is in no hand here
  // and still qualifies.
  EXPECT_TRUE(p.core.cardsController.CheckCardOfReverce({C(9, 3)}));
}

// A trump of the attacked rank that could also cover: the person is asked which he means.
TEST(TransferTest, TrumpOfTheRankThatCouldAlsoCover) {
  // The question arises only when one card fits both uses. With C(10, 3) and C(9, 1) the trump can
  // only cover and the nine can only transfer, so the choice of card already tells what is meant.
  struct Case {
    const char* name;
    std::vector<Card> attack, hand;
    bool ask;
  };
  for (const Case& c : std::vector<Case>{
           {"trump nine on a plain nine", {C(9, 0)}, {C(9, 3)}, true},
           {"plain nine only", {C(9, 0)}, {C(9, 1), C(10, 0)}, false},
           {"trump nine, but two cards to beat", {C(9, 0), C(9, 1)}, {C(9, 3)}, false},
           {"trump of another rank", {C(9, 0)}, {C(10, 3), C(9, 1)}, false},
       }) {
    Position p(3);
    p.Trump(C(12, 3)).Defender(1).OnMove(1).Leader(0).Attack(c.attack);
    // Three cards at the next seat allow a transfer even of two uncovered cards, so the refusal in
    // the third case comes from the number of cards to beat and not from the next hand.
    p.Hand(1, c.hand).Hand(2, {C(2, 2), C(3, 2), C(4, 2)});
    EXPECT_EQ(p.core.cardsController.CheckCardOfReverceTrump(p.HandOf(1)), c.ask) << c.name;
  }
}

TEST(EndOfRoundTest, TableGoesToTheTakerOrTheDiscardPile) {
  const Card a1 = C(9, 0), a2 = C(9, 1), c1 = C(10, 0);
  for (bool took : {true, false}) {
    Position p(3);
    // The declaration of the defending seat alone decides where the table goes: kTrick sends it to
    // his hand, kTurn to the discard pile.
    p.Defender(1).Declare(1, took ? kTrick : kTurn).Leader(0);
    p.Attack({a1, a2}).Cover({c1}).Hand(1, {C(6, 2)}).Deck({C(7, 3)});
    p.field().beatoff.cardslist = {C(14, 2)};
    p.core.cardsController.SetCardsToPlayerTrickOrBeatoffFromFieldList();
    if (took) {
      // Cards are appended behind those already held. The attack line goes first, from its last
      // card to its first, and the cover follows; the discard pile below receives them in the same
      // order.
      EXPECT_EQ(p.HandOf(1), (std::vector<Card>{C(6, 2), a2, a1, c1}));
      EXPECT_EQ(p.field().beatoff.cardslist, (std::vector<Card>{C(14, 2)}));
    } else {
      EXPECT_EQ(p.HandOf(1), (std::vector<Card>{C(6, 2)}));
      EXPECT_EQ(p.field().beatoff.cardslist, (std::vector<Card>{C(14, 2), a2, a1, c1}));
    }
    // The cover line is removed and one empty attack line stays, so the next round can lay cards
    // without creating it.
    ASSERT_EQ(p.field().fieldlist.size(), 1u);
    EXPECT_TRUE(p.field().fieldlist[0].Empty());
    EXPECT_EQ(p.score(1).epaulettesL, -1);
    EXPECT_EQ(p.turn().gameHistory.anyevent, GameHistoryEnyEvent::none);
  }
}

// The last round: seat 2 threw a pair of plain sevens and has no cards left, seat 1 cannot
// cover and takes, seat 0 went out before, the deck is empty.
TEST(EpaulettesTest, FoolGetsThePairThatFinishedTheGame) {
  // Each refused case breaks one condition of the first: exactly two attack cards, equal rank, no
  // trump, an empty deck, no cards in other hands, and a defender who takes.
  struct Case {
    const char* name;
    std::vector<Card> attack;
    std::vector<Card> deck, seat0;
    bool took, given;
  };
  const std::vector<Card> sevens = {C(7, 0), C(7, 1)};
  for (const Case& c : std::vector<Case>{
           {"pair of plain sevens", sevens, {}, {}, true, true},
           {"one of the pair is a trump", {C(7, 0), C(7, 3)}, {}, {}, true, false},
           {"ranks differ", {C(7, 0), C(8, 0)}, {}, {}, true, false},
           {"three attack cards", {C(7, 0), C(7, 1), C(7, 2)}, {}, {}, true, false},
           {"deck not empty", sevens, {C(14, 2)}, {}, true, false},
           {"another hand holds cards", sevens, {}, {C(14, 2)}, true, false},
           {"table discarded", sevens, {}, {}, false, false},
       }) {
    Position p(3);
    p.Trump(C(12, 3)).Defender(1).Declare(1, c.took ? kTrick : kTurn).OnMove(2).Leader(2);
    p.Attack(c.attack).Deck(c.deck).Hand(0, c.seat0).Hand(1, {C(6, 2)}).Hand(2, {}).Out(0);
    // The check has to come before the table is cleared, because it reads the attack cards that
    // the next call moves away.
    if (c.took) {
      EXPECT_EQ(p.core.cardsController.CheckEpaulettes(), c.given) << c.name;
    }
    p.core.cardsController.SetCardsToPlayerTrickOrBeatoffFromFieldList();
    if (c.given) {
      // The loser's score keeps the two cards by their indices, the first attack card left and the
      // second right. A value of -1 means that no epaulette was given.
      EXPECT_EQ(p.score(1).epaulettesL, c.attack[0].cardindex) << c.name;
      EXPECT_EQ(p.score(1).epaulettesR, c.attack[1].cardindex) << c.name;
      EXPECT_EQ(p.turn().gameHistory.anyevent, GameHistoryEnyEvent::epaulettes) << c.name;
      // The history names seat 2, who threw the pair, while the epaulettes are recorded on seat 1,
      // who took it.
      EXPECT_EQ(p.turn().gameHistory.playerindex, 2) << c.name;
    } else {
      EXPECT_EQ(p.score(1).epaulettesL, -1) << c.name;
      EXPECT_EQ(p.score(1).epaulettesR, -1) << c.name;
      EXPECT_EQ(p.turn().gameHistory.anyevent, GameHistoryEnyEvent::none) << c.name;
    }
  }
}

// The choice goes by place in the hand, not by worth: suit 1 is trump, so the card played is the
// highest trump although a plain six stands next to it.
TEST(ThrowAnyCardTest, LeaderOnAnEmptyTablePlaysHisFirstCard) {
  Position p(2);
  p.Trump(C(6, 1)).Defender(1).OnMove(0).Leader(0);
  p.Hand(0, {C(14, 1), C(6, 0), C(9, 2)}).Hand(1, {C(7, 0)});
  p.core.cardsController.ThrowAnyCard();
  EXPECT_EQ(p.field().fieldlist[0].cardslist, (std::vector<Card>{C(14, 1)}));
  EXPECT_EQ(p.HandOf(0), (std::vector<Card>{C(6, 0), C(9, 2)}));
}

// In a net game the CPU seat between two online ones stands for a player who left. Without
// robotplay its cards go behind those already discarded, in hand order; with it the hand stays for
// the bot to play.
TEST(NetDroptRobotCardsToBeatoffTest, LeftSeatsWithoutBotsDropTheirHands) {
  for (bool robotplay : {false, true}) {
    Position p(3);
    p.settings().indexgametype = GameType::Net;
    p.settings().robotplay = robotplay;
    p.Type(0, PlayerType::Online).Type(1, PlayerType::CPU).Type(2, PlayerType::Online);
    p.Hand(0, {C(6, 0)}).Hand(1, {C(9, 1), C(7, 2)}).Hand(2, {C(8, 3)});
    p.field().beatoff.cardslist = {C(14, 0)};
    p.core.cardsController.NetDroptRobotCardsToBeatoff();
    if (robotplay) {
      EXPECT_EQ(p.HandOf(1), (std::vector<Card>{C(9, 1), C(7, 2)}));
      EXPECT_EQ(p.field().beatoff.cardslist, (std::vector<Card>{C(14, 0)}));
    } else {
      EXPECT_TRUE(p.HandOf(1).empty());
      EXPECT_EQ(p.field().beatoff.cardslist, (std::vector<Card>{C(14, 0), C(9, 1), C(7, 2)}));
    }
    EXPECT_EQ(p.HandOf(0), (std::vector<Card>{C(6, 0)}));
  }
}

// A position counts as seen again only when every list holds the same cards in the same order;
// lists with the same cards in another order, or the same hands with another seat on move, are
// new positions.
TEST(RepeatedPositionsTest, CountsOnlyTheVeryPositionSeenBefore) {
  const Card a = C(6, 0), b = C(7, 1), c = C(8, 2), d = C(9, 3);
  Position p(2);
  p.Defender(1).OnMove(0);
  RepeatedPositions positions;
  // Sets every list that varies and the seat on move before remembering, so nothing carries over
  // from the previous call. The result counts how often this position was remembered, this time
  // included.
  auto remember = [&](std::vector<Card> hand0, std::vector<Card> deck, int32_t onMove) {
    p.Hand(0, std::move(hand0)).Hand(1, {d}).Deck(std::move(deck)).OnMove(onMove);
    return positions.Remember(p.core);
  };
  EXPECT_EQ(remember({a, b}, {c}, 0), 1);
  EXPECT_EQ(remember({b, a}, {c}, 0), 1) << "the hand in another order";
  EXPECT_EQ(remember({a, b}, {c}, 1), 1) << "another seat on move";
  // Read one after another, the lists still give a, b, c. Only the border between hand and deck
  // moved, and that is enough for a new position.
  EXPECT_EQ(remember({a}, {b, c}, 0), 1) << "a card in the deck instead of the hand";
  EXPECT_EQ(remember({a, b}, {c}, 0), 2);
  // Each position has a count of its own: this one reaches 2 while the first stands at 2 and goes
  // on to 3 in the next line.
  EXPECT_EQ(remember({b, a}, {c}, 0), 2);
  EXPECT_EQ(remember({a, b}, {c}, 0), 3);
  positions.Clear();
  // Clearing forgets the three earlier visits, so counting starts over at 1.
  EXPECT_EQ(remember({a, b}, {c}, 0), 1);
}

} // namespace
} // namespace durak
