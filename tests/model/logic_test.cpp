// The legal moves of each seat and the bots' greedy choice of card.

#include <gtest/gtest.h>

#include "fixture.h"

namespace durak {
namespace {

using test::C;
using test::kCover;
using test::kThrow;
using test::kTrick;
using test::kTurn;
using test::Position;

using Cards_ = std::vector<Card>;

// With an empty table the attacker may lead his whole hand, returned in hand order. Once cards lie
// there the list is built from the table's side: each rank, in order of its first appearance,
// pulls the matching cards out of the hand. A seat without a role gets an empty list.
TEST(ThrowCardsTest, LeadAnyCardThenRanksOnTheTable) {
  Position p(2);
  p.Defender(1).Hand(0, {C(10, 2), C(9, 3), C(6, 1), C(9, 2)});
  Logic& logic = p.core.logic;
  EXPECT_EQ(logic.GetThrowCardsByTurnType(p.seat(0)), p.HandOf(0));
  // Grouped by the first table card of each rank: attack line first, then cover line.
  p.Attack({C(9, 0), C(12, 1)}).Cover({C(10, 0)});
  // The ten stands first in the hand, yet both nines precede it because a nine is the first table
  // card. The nines keep their hand order, and the queen finds no match.
  EXPECT_EQ(logic.GetThrowCardsByTurnType(p.seat(0)), (Cards_{C(9, 3), C(9, 2), C(10, 2)}));
  p.Attack({C(7, 0)}).Cover({C(11, 0)});
  EXPECT_TRUE(logic.GetThrowCardsByTurnType(p.seat(0)).empty());
  p.Role(0, -1);
  EXPECT_TRUE(logic.GetThrowCardsByTurnType(p.seat(0)).empty());
}

// The defender's list: the cards that beat the first uncovered card, in hand order, then the
// cards he could transfer with.
TEST(DefenderCandidatesTest, CoverCardsThenTransferCards) {
  struct Case {
    const char* name;
    Cards_ attack, cover, hand;
    bool reverce;
    Cards_ candidates;
  };
  // Cover cards answer the attack line from its front: with 9s0 and 13s1 attacking and one cover
  // card down, the king is the card to beat, which 14s1 and the trump 6s3 do and 9s1 does not. In
  // the transfer case 9s3 is listed twice, once as a trump that covers and once as a nine that
  // transfers, so callers must expect duplicates.
  for (const Case& c : std::vector<Case>{
           {"plain card",
            {C(9, 0)},
            {},
            {C(9, 3), C(10, 0), C(8, 0), C(6, 3), C(14, 1)},
            false,
            {C(9, 3), C(10, 0), C(6, 3)}},
           {"trump card",
            {C(8, 3)},
            {},
            {C(14, 0), C(7, 3), C(9, 3), C(12, 3)},
            false,
            {C(9, 3), C(12, 3)}},
           {"first uncovered card",
            {C(9, 0), C(13, 1)},
            {C(10, 0)},
            {C(9, 1), C(14, 1), C(6, 3)},
            false,
            {C(14, 1), C(6, 3)}},
           {"with transfers",
            {C(9, 0)},
            {},
            {C(9, 3), C(10, 0), C(9, 1)},
            true,
            {C(9, 3), C(10, 0), C(9, 3), C(9, 1)}},
           {"no transfer once covered",
            {C(9, 0), C(9, 2)},
            {C(10, 0)},
            {C(9, 1), C(10, 2)},
            true,
            {C(10, 2)}},
       }) {
    Position p(3);
    p.settings().reverce = c.reverce;
    p.Trump(C(2, 3)).Defender(1).OnMove(1).Leader(0).Attack(c.attack).Cover(c.cover);
    // Seat 2 would receive the transfer. Three cards are enough for it to face two nines, so its
    // hand size cannot be what keeps transfer cards out of a list.
    p.Hand(1, c.hand).Hand(2, {C(2, 2), C(3, 2), C(4, 2)});
    EXPECT_EQ(p.core.logic.GetThrowCardsByTurnType(p.seat(1)), c.candidates) << c.name;
  }
}

TEST(CheckCoverTest, EveryUncoveredCardNeedsItsOwnBeater) {
  struct Case {
    const char* name;
    Cards_ attack, cover, hand;
    bool covers;
  };
  // A beater is spent on one card. 6s3 could beat 7s0 or 8s1 but not both, and 5s0 beats neither,
  // so that hand fails; 8s3 and 9s3 take one card each from 7s0 and 7s3 and pass. Against 10s3 the
  // plain aces count for nothing and 7s3 is too low.
  for (const Case& c : std::vector<Case>{
           {"nothing uncovered", {C(9, 0)}, {C(10, 0)}, {}, true},
           {"one each", {C(7, 0), C(8, 1)}, {}, {C(6, 3), C(9, 0)}, true},
           {"one trump for two cards", {C(7, 0), C(8, 1)}, {}, {C(6, 3), C(5, 0)}, false},
           {"lowest beater kept for the trump", {C(7, 0), C(7, 3)}, {}, {C(8, 3), C(9, 3)}, true},
           {"plain cards on a trump", {C(10, 3)}, {}, {C(14, 0), C(14, 1), C(7, 3)}, false},
           {"only uncovered cards count", {C(7, 0), C(8, 1)}, {C(9, 0)}, {C(6, 3)}, true},
       }) {
    Position p(2);
    p.Trump(C(2, 3)).Defender(1).Attack(c.attack).Cover(c.cover).Hand(1, c.hand);
    EXPECT_EQ(p.core.logic.CheckCover(p.seat(1)), c.covers) << c.name;
  }
}

TEST(GetReverceCardTest, TransferCandidates) {
  struct Case {
    const char* name;
    bool reverce;
    Cards_ cover;
    int32_t nextHolds;
    Cards_ cards;
  };
  // A transfer adds a card to the attack, so one uncovered nine becomes two and the next seat must
  // hold at least two cards: 2 is accepted, 1 refused. The cases refused for another reason give
  // it six cards, which leaves the switch or the covered card as the only cause.
  for (const Case& c : std::vector<Case>{
           {"allowed", true, {}, 2, {C(9, 3), C(9, 1)}},
           {"variant off", false, {}, 6, {}},
           {"a card covered", true, {C(10, 0)}, 6, {}},
           {"next holds as many as uncovered", true, {}, 1, {}},
       }) {
    Position p(3);
    p.settings().reverce = c.reverce;
    p.Trump(C(2, 3)).Defender(1).OnMove(1).Leader(0).Attack({C(9, 0)}).Cover(c.cover);
    p.Hand(1, {C(10, 1), C(9, 3), C(9, 1)});
    const Cards_ next = {C(2, 2), C(3, 2), C(4, 2), C(5, 2), C(6, 2), C(7, 2)};
    // Takes the first nextHolds cards, so the number must stay within 0 to 6 or the iterator runs
    // past the end of the list.
    p.Hand(2, Cards_(next.begin(), next.begin() + c.nextHolds));
    EXPECT_EQ(p.core.logic.GetReverceCard(), c.cards) << c.name;
  }
}

// What a bot plays, and where it goes. Trump suit 3; seat 0 attacks, seat 1 defends.
TEST(RunLogicTurnTest, BotPlaysItsLowestLegalCard) {
  struct Case {
    const char* name;
    int32_t onMove;
    Cards_ attack, cover, hand;
    Card played;
  };
  // Trumps rank behind plain cards whatever their number: 10s0 covers 8s0 although 6s3 is lower.
  // Between the equal sevens 7s0 and 7s2 the lead is 7s2, here both the later card in the hand and
  // the higher suit. When throwing in, 6s0 is the lowest card but matches neither the nine nor the
  // ten, so 9s2 goes.
  for (const Case& c : std::vector<Case>{
           {"leads its lowest plain card",
            0,
            {},
            {},
            {C(9, 1), C(6, 3), C(7, 0), C(7, 2)},
            C(7, 2)},
           {"leads its lowest trump when it has only trumps",
            0,
            {},
            {},
            {C(12, 3), C(7, 3), C(9, 3)},
            C(7, 3)},
           {"throws in the lowest matching card, trumps last",
            0,
            {C(9, 0)},
            {C(10, 0)},
            {C(10, 3), C(9, 2), C(6, 0), C(10, 1)},
            C(9, 2)},
           {"covers with the suit rather than a trump",
            1,
            {C(8, 0)},
            {},
            {C(6, 3), C(10, 0), C(5, 0)},
            C(10, 0)},
           {"covers with the lowest trump",
            1,
            {C(8, 0)},
            {},
            {C(9, 3), C(6, 3), C(14, 1)},
            C(6, 3)},
       }) {
    Position p(2);
    // Attack and Cover are called even with empty lists because they also create the second table
    // line, which is indexed below.
    p.Trump(C(2, 3)).Defender(1).OnMove(c.onMove).Leader(0).Attack(c.attack).Cover(c.cover);
    p.Hand(c.onMove, c.hand).Hand(1 - c.onMove, {C(2, 0), C(2, 1)});
    // Collecting every report, not just the last, lets the check prove that the callback ran
    // exactly once.
    std::vector<Cards_> reported;
    p.core.logic.RunLogicTurn(p.seat(c.onMove), Logic::ActionType::TurnAI,
                              [&reported](const Cards_& cards) { reported.push_back(cards); });
    ASSERT_EQ(reported, (std::vector<Cards_>{{c.played}})) << c.name;
    const Cards_& line = p.field().fieldlist[c.onMove == 0 ? 0 : 1].cardslist;
    // back() on an empty vector is undefined, so the test must stop here if nothing was laid down.
    ASSERT_FALSE(line.empty()) << c.name;
    EXPECT_EQ(line.back(), c.played) << c.name;
    // The card has to leave the hand as well as reach the table, otherwise it would be in play
    // twice.
    EXPECT_EQ(std::count(p.HandOf(c.onMove).begin(), p.HandOf(c.onMove).end(), c.played), 0)
        << c.name;
  }
}

// A bot defender holding the attacked rank transfers even when it could cover, with the first
// card of that rank in its hand, and the next seat defends.
TEST(RunLogicTurnTest, BotAlwaysTransfersWhenItCan) {
  // Seat 2 would face two nines after the transfer, so holding two cards permits it and holding
  // one forbids it.
  for (int32_t nextHolds : {2, 1}) {
    Position p(3);
    p.settings().reverce = true;
    p.Trump(C(2, 3)).Defender(1).OnMove(1).Leader(0).Attack({C(9, 0)});
    p.Hand(0, {C(2, 0)}).Hand(1, {C(10, 0), C(9, 3), C(9, 1)});
    p.Hand(2, nextHolds == 2 ? Cards_{C(3, 2), C(4, 2)} : Cards_{C(3, 2)});
    Cards_ played;
    p.core.logic.RunLogicTurn(p.seat(1), Logic::ActionType::TurnAI,
                              [&played](const Cards_& cards) { played = cards; });
    if (nextHolds == 2) {
      // The first nine in the hand goes, not the cheapest: the trump 9s3 is given up although 9s1
      // is plain and 10s0 could have covered.
      EXPECT_EQ(played, (Cards_{C(9, 3)}));
      EXPECT_EQ(p.field().fieldlist[0].cardslist, (Cards_{C(9, 0), C(9, 3)}));
      EXPECT_EQ(p.Roles(), (std::vector<int32_t>{kThrow, kThrow, kCover}));
      EXPECT_EQ(p.turn().playerlastturnindex, 1);
    } else {
      // The next seat could not face two cards: the bot covers instead.
      EXPECT_EQ(played, (Cards_{C(10, 0)}));
      EXPECT_EQ(p.field().fieldlist[1].cardslist, (Cards_{C(10, 0)}));
      EXPECT_EQ(p.Roles(), (std::vector<int32_t>{kThrow, kCover, kThrow}));
    }
  }
}

TEST(RunLogicTurnTest, BotThatCannotBeatATrumpIsMadeToTake) {
  Position p(2);
  // Seat 0 is on move as if it had just attacked, so moving the turn on examines the defender. His
  // ace is plain and his 7s3 is below 10s3.
  p.Trump(C(2, 3)).Defender(1).OnMove(0).Leader(0).Attack({C(10, 3)});
  p.Hand(0, {C(6, 0)}).Hand(1, {C(14, 0), C(7, 3)});
  EXPECT_FALSE(p.core.logic.CheckCover(p.seat(1)));
  p.core.playersController.MoveTurnToNextPlayer();
  EXPECT_EQ(p.score(1).turnevent, kTrick);
  // Starts with a card in it, so that an empty list afterwards proves the callback ran and
  // reported no cards.
  Cards_ played = {C(2, 2)};
  // Undoes the forced take, so the bot's own move is tested from a defender who has not declared
  // anything.
  p.score(1).turnevent = kTurn;
  p.core.logic.RunLogicTurn(p.seat(1), Logic::ActionType::TurnAI,
                            [&played](const Cards_& cards) { played = cards; });
  EXPECT_TRUE(played.empty());
  EXPECT_TRUE(p.field().fieldlist[1].Empty());
}

TEST(RunLogicTurnTest, StoppedBotNeitherPlaysNorReports) {
  Position p(2);
  p.Defender(1).OnMove(0).Leader(0).Hand(0, {C(6, 0)}).Hand(1, {C(7, 0)});
  // Position switches bot moves on in its constructor, so they have to be stopped explicitly here.
  // A stopped bot makes no callback at all, unlike a seat without a role, which reports an empty
  // move.
  p.core.logic.StopLogic();
  bool called = false;
  p.core.logic.RunLogicTurn(p.seat(0), Logic::ActionType::TurnAI,
                            [&called](const Cards_&) { called = true; });
  EXPECT_FALSE(called);
  EXPECT_TRUE(p.field().fieldlist[0].Empty());
  EXPECT_EQ(p.HandOf(0).size(), 1u);
}

TEST(RunLogicTurnTest, SeatWithoutRoleReportsAnEmptyMove) {
  Position p(2);
  p.Hand(0, {C(6, 0)});
  std::vector<Cards_> reported;
  p.core.logic.RunLogicTurn(p.seat(0), Logic::ActionType::TurnAI,
                            [&reported](const Cards_& cards) { reported.push_back(cards); });
  // The inner braces are one empty move, so this expects a single report without cards, not an
  // absence of reports.
  EXPECT_EQ(reported, (std::vector<Cards_>{{}}));
  EXPECT_EQ(p.HandOf(0).size(), 1u);
}

TEST(RunLogicTurnTest, LevelAndActionTypeDoNotChangeTheMove) {
  for (int32_t level = 0; level <= 3; ++level) {
    for (Logic::ActionType type : {Logic::ActionType::TurnAI, Logic::ActionType::TurnHelp,
                                   Logic::ActionType::TurnTutorial}) {
      Position p(2);
      p.settings().indexlevelbot = level;
      p.Trump(C(2, 3)).Defender(1).OnMove(1).Leader(0).Attack({C(8, 0)});
      // 10s0 is the lowest card of the attacked suit above the eight; 14s0 and the trump 6s3 would
      // also cover, so a level or action type that chose differently would show up.
      p.Hand(0, {C(2, 0)}).Hand(1, {C(6, 3), C(14, 0), C(10, 0), C(9, 1)});
      Cards_ played;
      p.core.logic.RunLogicTurn(p.seat(1), type,
                                [&played](const Cards_& cards) { played = cards; });
      EXPECT_EQ(played, (Cards_{C(10, 0)})) << level << "/" << static_cast<int>(type);
    }
  }
}

} // namespace
} // namespace durak
