// Seats, who leads, the roles of each round, moving the turn, who may throw in or defend.

#include <string>

#include <gtest/gtest.h>

#include "fixture.h"

namespace durak {
namespace {

using test::C;
using test::kCover;
using test::kPass;
using test::kThrow;
using test::kTrick;
using test::kTurn;
using test::Position;

using Ints = std::vector<int32_t>;

// PreparePlayers derives the seat count from indexmaxplayers plus a fixed offset, so 2 gives four
// seats. The constructor has already prepared two seats and set their declarations to Turn; the
// second call must rebuild them, with role, declaration and result all back at -1.
TEST(PreparePlayersTest, CreatesNumberedHumanSeats) {
  Position p(2);
  p.settings().indexmaxplayers = 2;
  p.core.playersController.PreparePlayers();
  ASSERT_EQ(p.state().players.Count(), 4);
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(p.seat(i).dataplayer.playerindex, i);
    EXPECT_EQ(p.seat(i).dataplayer.playertype, PlayerType::Human);
    EXPECT_EQ(p.seat(i).netdatalogin.netindex, std::to_string(i));
    EXPECT_EQ(p.score(i).turntype, -1);
    EXPECT_EQ(p.score(i).turnevent, -1);
    EXPECT_EQ(p.score(i).resultat, -1);
  }
}

TEST(FirstTurnOnCardsTest, PreviousFoolDefendsFirst) {
  struct Case {
    int32_t seats, fool, attacker;
  };
  // The attacker is the seat before the fool, wrapping round: in a game of four, fool 2 gives
  // attacker 1 and fool 0 gives attacker 3. The fool then becomes the defender as the next seat
  // after the attacker.
  for (const Case& c : std::vector<Case>{{2, 0, 1}, {2, 1, 0}, {4, 2, 1}, {4, 0, 3}}) {
    Position p(c.seats);
    for (int32_t s = 0; s < c.seats; ++s)
      p.Hand(s, {C(6 + s, 0)});
    p.Trump(C(14, 0)); // the lowest trump would be seat 0's
    p.turn().playerinfoolindex = c.fool;
    p.core.playersController.FirstTurnOnCards();
    EXPECT_EQ(p.turn().playerturnindex, c.attacker) << c.seats << " seats, fool " << c.fool;
    EXPECT_EQ(p.turn().playerlastturnindex, c.attacker);
    EXPECT_EQ(p.turn().playerfirstturnindex, c.attacker);
    // Roles are a separate step that starts from the seat on move, so FirstTurnOnCards has to run
    // first.
    p.core.playersController.SetTurntypeFirstPlayers();
    EXPECT_EQ(p.score(c.fool).turntype, kCover);
    EXPECT_EQ(p.score(c.attacker).turntype, kThrow);
  }
}

// Without a previous fool, and with a fool's seat left by a game of more seats, the lowest
// trump leads.
TEST(FirstTurnOnCardsTest, LowestTrumpLeads) {
  // Four seats have indexes 0 to 3, so 4 is the first one out of range and -1 means there is no
  // previous fool.
  for (int32_t fool : {-1, 4, 5}) {
    Position p(4);
    p.Trump(C(12, 1));
    p.Hand(0, {C(6, 0), C(9, 1)});
    p.Hand(1, {C(14, 1), C(7, 1)});
    // Suit 1 is trump, so 6s1 wins over the trumps 7s1 and 9s1 although it is last in its hand.
    // Seat 0's 6s0 has the same rank but is plain and does not count.
    p.Hand(2, {C(6, 2), C(8, 2), C(6, 1)});
    p.Hand(3, {C(2, 3)});
    p.turn().playerinfoolindex = fool;
    p.core.playersController.FirstTurnOnCards();
    EXPECT_EQ(p.turn().playerturnindex, 2) << "fool " << fool;
    EXPECT_EQ(p.turn().playerlastturnindex, 2);
    EXPECT_EQ(p.turn().playerfirstturnindex, 2);
    // A seat number that does not fit this game is cleared as well as ignored, so it cannot be
    // used later on.
    EXPECT_EQ(p.turn().playerinfoolindex, -1);
  }
}

TEST(FirstTurnOnCardsTest, WithoutTrumpsTheLotDecides) {
  // Two ways to have no trump among the players: a game played without one, and a trump suit that
  // nobody was dealt. Both must end in the same draw and the same log line.
  for (bool blankTrump : {true, false}) {
    Position p(3);
    std::vector<std::string> log;
    // The line arrives as a view, so it is copied into a string before being kept.
    p.core.log().SetSink([&log](std::string_view line) { log.emplace_back(line); });
    test::ScriptedRandom& random = p.Draws({1});
    p.settings().trumpcount = blankTrump ? PlayerTrumpCount::None : PlayerTrumpCount::One;
    p.Trump(blankTrump ? Card::Blank() : C(14, 3)); // nobody holds a card of suit 3
    p.Hand(0, {C(6, 0)}).Hand(1, {C(7, 1)}).Hand(2, {C(8, 2)});
    p.core.playersController.FirstTurnOnCards();
    // Exactly one draw is made, over seats 0 to 2 with the upper bound 3 excluded; a second draw
    // would lengthen the list. The scripted value 1 then makes seat 1 lead and seat 2 defend.
    ASSERT_EQ(random.asked, (std::vector<std::pair<int32_t, int32_t>>{{0, 3}}));
    EXPECT_EQ(p.turn().playerturnindex, 1);
    EXPECT_EQ(p.turn().playerfirstturnindex, 1);
    EXPECT_EQ(log, std::vector<std::string>{"у игроков нет козыря - очередность по жребию"});
    p.core.playersController.SetTurntypeFirstPlayers();
    EXPECT_EQ(p.Roles(), (Ints{kThrow, kThrow, kCover}));
  }
}

TEST(SetTurntypeFirstPlayersTest, AssignsAttackerAndDefender) {
  struct Case {
    const char* name;
    int32_t defender; // -1: no roles yet
    int32_t defenderEvent;
    Ints emptyHands;
    int32_t onMove;
    Ints roles;
    int32_t attacker;
  };
  // Without roles the seat on move leads. Otherwise the last defender decides: he leads if he beat
  // the attack off, and the seat after him leads if he took. Seats without cards are skipped in
  // both searches, so when defender 1 took and seat 2 is empty, seat 3 leads and the search for a
  // defender wraps to seat 0.
  for (const Case& c : std::vector<Case>{
           {"first deal", -1, kTurn, {}, 2, {kThrow, kThrow, kThrow, kCover}, 2},
           {"first attacker without cards", -1, kTurn, {2}, 2, {kCover, kThrow, kThrow, kThrow}, 3},
           {"defender beat off leads", 1, kTurn, {}, 3, {kThrow, kThrow, kCover, kThrow}, 1},
           {"defender took: next leads", 1, kTrick, {}, 3, {kThrow, kThrow, kThrow, kCover}, 2},
           {"defender took, next has no cards",
            1,
            kTrick,
            {2},
            0,
            {kCover, kThrow, kThrow, kThrow},
            3},
           {"empty hands are passed over",
            1,
            kTurn,
            {2, 3},
            1,
            {kCover, kThrow, kThrow, kThrow},
            1},
           {"last seat wraps round", 3, kTurn, {}, 0, {kCover, kThrow, kThrow, kThrow}, 3},
       }) {
    Position p(4);
    for (int32_t s = 0; s < 4; ++s)
      p.Hand(s, {C(6 + s, 0)});
    for (int32_t s : c.emptyHands)
      p.Hand(s, {});
    // For -1 the roles stay at the -1 given by PreparePlayers, which is how a first deal is told
    // from a later round.
    if (c.defender >= 0) p.Defender(c.defender).Declare(c.defender, c.defenderEvent);
    // In several cases this seat is not the expected attacker, which shows that both indexes are
    // recalculated from the last defender.
    p.OnMove(c.onMove).Leader(c.onMove);
    p.core.playersController.SetTurntypeFirstPlayers();
    EXPECT_EQ(p.Roles(), c.roles) << c.name;
    EXPECT_EQ(p.turn().playerturnindex, c.attacker) << c.name;
    EXPECT_EQ(p.turn().playerlastturnindex, c.attacker) << c.name;
  }
}

TEST(SetTurntypeFirstPlayersTest, NoCardsLeftAssignsNoDefender) {
  Position p(3);
  // Hands are left empty, so no seat can be found to lead or defend. Everybody becomes an
  // attacker, the move lands on seat 1, and the leading attacker stays at seat 0 because he is not
  // updated.
  p.Defender(1).Declare(1, kTrick).OnMove(0).Leader(0);
  p.core.playersController.SetTurntypeFirstPlayers();
  EXPECT_EQ(p.Roles(), (Ints{kThrow, kThrow, kThrow}));
  EXPECT_EQ(p.turn().playerturnindex, 1);
  EXPECT_EQ(p.turn().playerlastturnindex, 0);
}

// A transfer: the defender on move, who has not taken, becomes attacker and leading attacker.
TEST(SetTurntypeFirstPlayersTest, TransferMakesTheDefenderTheAttacker) {
  Position p(4);
  // Seat 2 has run out of cards, so the defence passes over it to seat 3.
  p.Hand(0, {C(9, 0)}).Hand(1, {C(9, 1), C(6, 2)}).Hand(2, {}).Hand(3, {C(7, 3)});
  p.Attack({C(9, 0)}).Defender(1).OnMove(1).Leader(0);
  p.core.playersController.SetTurntypeFirstPlayers();
  EXPECT_EQ(p.Roles(), (Ints{kThrow, kThrow, kThrow, kCover}));
  EXPECT_EQ(p.turn().playerturnindex, 1);
  EXPECT_EQ(p.turn().playerlastturnindex, 1);
}

// Four seats, seat 0 defending a covered nine; seat 2, opposite the defender, threw last; every
// attacker holds a card of a rank on the table.
void ThrowInPosition(Position& p) {
  // With seat 0 defending, seats 1 and 3 are his neighbours and seat 2 sits opposite, which is
  // what separates the throw-in rules from each other.
  p.Trump(C(2, 3)).Defender(0).OnMove(2).Leader(2);
  p.Attack({C(9, 0)}).Cover({C(10, 0)});
  // Four cards against no uncovered one, so the size of his hand does not limit the attack. None
  // is a trump, and the jack is his highest card of suit 1; the tests below rely on both.
  p.Hand(0, {C(6, 1), C(7, 1), C(8, 1), C(11, 1)});
  p.Hand(1, {C(9, 1)}).Hand(2, {C(10, 2)}).Hand(3, {C(10, 1)});
}

// The framework builds a new object for each TEST_F, so a test may change the position freely
// without affecting the next one.
class ThrowInTest : public ::testing::Test {
protected:
  ThrowInTest() : p(4) { ThrowInPosition(p); }
  void Move() { p.core.playersController.MoveTurnToNextPlayer(); }
  Position p;
};

TEST(MoveTurnToNextPlayerTest, WhoIsAskedByThrowInRule) {
  constexpr int32_t kAll = PlayerTurnCount::All, kNear = PlayerTurnCount::Near;
  constexpr int32_t kOne = PlayerTurnCount::One;
  struct Case {
    const char* name;
    int32_t throwall;
    Ints withoutCard;
    int32_t onMove; // -1: the round is over
    Ints declarations;
  };
  // All asks the leader, then the seats after him round the circle, leaving out the defender: 2,
  // 3, 1. Near asks just the two neighbours, and One just the leader, so in the last case the
  // round ends although seats 1 and 3 could still throw in. A seat that is asked and cannot throw
  // is marked Pass.
  for (const Case& c : std::vector<Case>{
           {"all: leader first", kAll, {}, 2, {kTurn, kTurn, kTurn, kTurn}},
           {"all: then the seats after him", kAll, {2}, 3, {kTurn, kTurn, kPass, kTurn}},
           {"all: round the circle", kAll, {2, 3}, 1, {kTurn, kTurn, kPass, kPass}},
           {"all: nobody", kAll, {1, 2, 3}, -1, {kTurn, kPass, kPass, kPass}},
           {"near: opposite seat not asked", kNear, {}, 3, {kTurn, kTurn, kTurn, kTurn}},
           {"near: other neighbour", kNear, {2, 3}, 1, {kTurn, kTurn, kTurn, kPass}},
           {"near: nobody", kNear, {1, 3}, -1, {kTurn, kPass, kTurn, kPass}},
           {"one: the leader", kOne, {}, 2, {kTurn, kTurn, kTurn, kTurn}},
           {"one: nobody after the leader passes", kOne, {2}, -1, {kTurn, kTurn, kPass, kTurn}},
       }) {
    Position p(4);
    ThrowInPosition(p);
    p.settings().throwall = c.throwall;
    // No five lies on the table, so this hand has nothing to throw in.
    for (int32_t s : c.withoutCard)
      p.Hand(s, {C(5, s)});
    p.core.playersController.MoveTurnToNextPlayer();
    if (c.onMove >= 0) {
      EXPECT_EQ(p.turn().playerturnindex, c.onMove) << c.name;
      // The seat asked also becomes the leading attacker, so the next search starts from it.
      EXPECT_EQ(p.turn().playerlastturnindex, c.onMove) << c.name;
      EXPECT_EQ(p.turn().gameturnevent, GameTurnEvent::turnplayers) << c.name;
    } else {
      EXPECT_EQ(p.turn().gameturnevent, GameTurnEvent::endcircle) << c.name;
    }
    // Declarations show who was really asked: in the case of the other neighbour seat 2 has no
    // matching card but keeps Turn, because Near passes it over.
    EXPECT_EQ(p.Declarations(), c.declarations) << c.name;
  }
}

TEST_F(ThrowInTest, DefenderFacingUncoveredCardsIsOnMove) {
  p.Attack({C(9, 0), C(9, 1)}); // the nine of suit 1 is uncovered; the jack beats it
  Move();
  EXPECT_EQ(p.turn().playerturnindex, 0);
  // Giving the defender the move does not change the leading attacker, so throwing in can resume
  // from seat 2 afterwards.
  EXPECT_EQ(p.turn().playerlastturnindex, 2);
  EXPECT_EQ(p.score(0).turnevent, kTurn);
}

TEST_F(ThrowInTest, DefenderWhoCannotBeatIsMadeToTakeAndAttackersThrowOn) {
  p.Attack({C(9, 0), C(12, 1)}); // nothing of suit 1 beats the queen, and he holds no trump
  Move();
  EXPECT_EQ(p.score(0).turnevent, kTrick);
  // The forced take does not end the round: seat 2's ten matches the cover card, so he may add to
  // what the defender picks up.
  EXPECT_EQ(p.turn().playerturnindex, 2);
  // He keeps taking: later moves go past him straight to the attackers.
  p.Hand(2, {});
  Move();
  EXPECT_EQ(p.turn().playerturnindex, 3);
}

TEST(MoreThrowTest, LimitsOfTheAttack) {
  const Card c8 = C(8, 0);
  struct Case {
    const char* name;
    std::vector<Card> attack, cover, defenderHand, candidateHand;
    int32_t maxhand;
    bool allowed;
  };
  // Both lists contain eights, so the candidate's 8s0 matches a rank and only the number of attack
  // cards can refuse it.
  const std::vector<Card> six = {C(8, 1), C(8, 2), C(8, 3), C(9, 1), C(9, 2), C(9, 3)};
  const std::vector<Card> five = {C(8, 1), C(8, 2), C(8, 3), C(9, 1), C(9, 2)};
  // Seven cards, more than any case leaves uncovered, so the defender's hand is not the limit
  // where this list is used.
  const std::vector<Card> many = {C(2, 2), C(3, 2), C(4, 2), C(5, 2), C(6, 2), C(7, 2), C(2, 3)};
  // Two limits apply once cards are down. Uncovered cards must be fewer than the defender holds:
  // two against two is refused, two against three allowed. The attack line must be shorter than
  // maxcardsinhand: with a cap of six a line of five takes another card and a line of six does
  // not. A defender without cards fails the first limit even when everything is covered.
  for (const Case& c : std::vector<Case>{
           {"leading: any card", {}, {}, {C(2, 1)}, {C(5, 2)}, 6, true},
           {"rank on the table", {C(8, 1)}, {}, many, {c8}, 6, true},
           {"rank of a cover card", {C(7, 1)}, {C(8, 1)}, many, {c8}, 6, true},
           {"no card of a rank on the table", {C(9, 1)}, {C(10, 1)}, many, {c8}, 6, false},
           {"as many uncovered as he holds",
            {C(8, 1), C(8, 2)},
            {},
            {C(2, 1), C(3, 1)},
            {c8},
            6,
            false},
           {"one more card than uncovered",
            {C(8, 1), C(8, 2)},
            {},
            {C(2, 1), C(3, 1), C(4, 1)},
            {c8},
            6,
            true},
           {"sixth attack card",
            five,
            {C(10, 1), C(10, 2), C(10, 3), C(11, 1)},
            many,
            {c8},
            6,
            true},
           {"seventh attack card",
            six,
            {C(10, 1), C(10, 2), C(10, 3), C(11, 1), C(11, 2)},
            many,
            {c8},
            6,
            false},
           {"smaller cap",
            {C(8, 1), C(8, 2), C(8, 3), C(9, 1)},
            {C(10, 1), C(10, 2), C(10, 3)},
            many,
            {c8},
            4,
            false},
           {"defender has no cards", {C(8, 1)}, {C(9, 1)}, {}, {c8}, 6, false},
       }) {
    Position p(2);
    p.settings().maxcardsinhand = c.maxhand;
    p.Defender(1).OnMove(0).Leader(0);
    p.Attack(c.attack).Cover(c.cover).Hand(1, c.defenderHand).Hand(0, c.candidateHand);
    EXPECT_EQ(p.core.playersController.MoreThrow(), c.allowed) << c.name;
    // The check also changes state: a refusal turns the seat's declaration into Pass, so asking
    // has a lasting effect on the round.
    EXPECT_EQ(p.score(0).turnevent, c.allowed ? kTurn : kPass) << c.name;
  }
}

TEST(MoreThrowTest, DeclaredPassOrLeftSeatMayNotThrow) {
  for (bool leftOnline : {false, true}) {
    Position p(2);
    p.Defender(1).OnMove(0).Leader(0).Attack({C(8, 1)});
    // The eight matches and the defender holds two cards against one uncovered, so the throw would
    // be allowed but for the declaration or the absent player.
    p.Hand(0, {C(8, 0)}).Hand(1, {C(2, 1), C(3, 1)});
    if (leftOnline) {
      p.settings().indexgametype = GameType::Net;
      // In a network game a seat of type CPU is one whose player has gone, the type
      // MarkLeftPlayers gives it.
      p.Type(0, PlayerType::CPU);
    } else {
      p.Declare(0, kPass);
    }
    EXPECT_FALSE(p.core.playersController.MoreThrow()) << leftOnline;
    EXPECT_EQ(p.score(0).turnevent, kPass);
  }
}

// The defender on move facing an uncovered nine of suit 0, trump suit 3.
TEST(MoreCoverTest, CoverTransferOrTake) {
  struct Case {
    const char* name;
    std::vector<Card> hand;
    bool reverce, leftOnline, may;
    int32_t event;
  };
  // The answer and the declaration are checked separately because one does not follow from the
  // other. A defender who can neither cover nor transfer is refused and declared as taking. A left
  // seat is refused in both of its cases, but the one able to transfer keeps Turn.
  for (const Case& c : std::vector<Case>{
           {"can cover", {C(10, 0)}, false, false, true, kTurn},
           {"can cover with a trump", {C(6, 3)}, false, false, true, kTurn},
           {"cannot cover", {C(8, 0), C(14, 1)}, false, false, false, kTrick},
           {"cannot cover, transfer off", {C(9, 1)}, false, false, false, kTrick},
           {"cannot cover but can transfer", {C(9, 1)}, true, false, true, kTurn},
           {"left online: cover", {C(10, 0)}, false, true, false, kTrick},
           {"left online: transfer", {C(9, 1)}, true, true, false, kTurn},
       }) {
    Position p(3);
    p.settings().reverce = c.reverce;
    if (c.leftOnline) {
      p.settings().indexgametype = GameType::Net;
      p.Type(1, PlayerType::CPU);
    }
    p.Trump(C(2, 3)).Defender(1).OnMove(1).Leader(0).Attack({C(9, 0)});
    // Seat 2 holds two cards, just enough to face the nine and a transferred one, so the transfer
    // depends on the switch and the defender's hand alone.
    p.Hand(0, {C(5, 2)}).Hand(1, c.hand).Hand(2, {C(4, 2), C(5, 1)});
    EXPECT_EQ(p.core.playersController.MoreCover(), c.may) << c.name;
    EXPECT_EQ(p.score(1).turnevent, c.event) << c.name;
  }
}

TEST(DropPassesPlayersTest, PassesClearWhenTheDefenderIsOnMove) {
  struct Case {
    int32_t onMove, defenderEvent;
    bool cleared;
  };
  // Passes are lifted only while the defender is on move and has not taken. A card he lays may
  // bring a new rank, which gives attackers who passed something to throw in; in the other two
  // cases the passes stand.
  for (const Case& c : std::vector<Case>{{1, kTurn, true}, {1, kTrick, false}, {0, kTurn, false}}) {
    Position p(3);
    p.Defender(1).Declare(1, c.defenderEvent).Declare(0, kPass).Declare(2, kPass).OnMove(c.onMove);
    p.core.playersController.DropPassesPlayers();
    const int32_t expected = c.cleared ? kTurn : kPass;
    EXPECT_EQ(p.Declarations(), (Ints{expected, c.defenderEvent, expected}))
        << c.onMove << "/" << c.defenderEvent;
  }
}

TEST(DropStatusPlayersTest, EveryDeclarationBecomesTurn) {
  Position p(3);
  // Covers a pass, a take and the unset -1: unlike DropPassesPlayers, this reset has no condition
  // and also wipes the defender's take.
  p.Declare(0, kPass).Declare(1, kTrick).Declare(2, -1);
  p.core.playersController.DropStatusPlayers();
  EXPECT_EQ(p.Declarations(), (Ints{kTurn, kTurn, kTurn}));
}

TEST(LookPlayerInGameTest, NeighboursOfTheDefenderStillInTheGame) {
  struct Case {
    int32_t defender;
    Ints out;
    int32_t next, prev;
  };
  // The search starts from the defender, not from the seat on move, and skips seats that are out
  // while wrapping round: defender 0 with seats 4 and 1 out has neighbours 2 and 3. When nobody
  // else is left both directions give -1.
  for (const Case& c : std::vector<Case>{
           {2, {}, 3, 1},
           {4, {0}, 1, 3},
           {0, {4, 1}, 2, 3},
           {1, {0, 2, 3, 4}, -1, -1},
       }) {
    Position p(5);
    p.Defender(c.defender);
    for (int32_t s : c.out)
      p.Out(s);
    EXPECT_EQ(p.core.playersController.LookNextPlayerInGame(), c.next) << c.defender;
    EXPECT_EQ(p.core.playersController.LookPrevPlayerInGame(), c.prev) << c.defender;
  }
  // Before roles are assigned there is no defender to start from, so callers have to be ready for
  // -1 and a null pointer.
  Position none(3);
  EXPECT_EQ(none.core.playersController.LookNextPlayerInGame(), -1);
  EXPECT_EQ(none.core.playersController.GetCoverPlayer(), nullptr);
}

TEST(SeatIndexTest, NextAndPreviousWrapRound) {
  // The second argument is the number of seats, not the last index: 2 of 3 moves on to 0, and 0 of
  // 3 moves back to 2.
  EXPECT_EQ(PlayersController::MoveNextIndex(0, 3), 1);
  EXPECT_EQ(PlayersController::MoveNextIndex(2, 3), 0);
  EXPECT_EQ(PlayersController::MovePrevIndex(0, 3), 2);
  EXPECT_EQ(PlayersController::MovePrevIndex(2, 3), 1);
}

TEST(CheckRobotTurnTest, OnlyALeftOnlineSeatWithoutBotsStops) {
  struct Case {
    int32_t gametype, playertype;
    bool robotplay, plays;
  };
  // All three conditions must meet for a seat to stop: a network game, type CPU and robotplay off.
  // A CPU seat in a single game is an ordinary bot and plays regardless of the setting.
  for (const Case& c : std::vector<Case>{
           {GameType::Net, PlayerType::CPU, false, false},
           {GameType::Net, PlayerType::CPU, true, true},
           {GameType::Net, PlayerType::Online, false, true},
           {GameType::Single, PlayerType::CPU, false, true},
           {GameType::Friend, PlayerType::Human, false, true},
       }) {
    Position p(2);
    p.settings().indexgametype = c.gametype;
    p.settings().robotplay = c.robotplay;
    p.Type(1, c.playertype);
    EXPECT_EQ(p.core.playersController.CheckRobotTurn(p.seat(1)), c.plays)
        << c.gametype << "/" << c.playertype << "/" << c.robotplay;
  }
}

TEST(MarkLeftPlayersTest, LeftSeatsBecomeBotsOrGoOut) {
  for (bool robotplay : {false, true}) {
    Position p(4);
    p.settings().indexgametype = GameType::Net;
    p.settings().robotplay = robotplay;
    for (int32_t s = 0; s < 4; ++s)
      p.Type(s, PlayerType::Online);
    // Status 0 marks a player who has gone; seats 0 and 1 keep their status and must stay as they
    // are.
    p.seat(2).netdatalogin.status = 0;
    p.seat(2).dataplayer.playername = "...";
    p.seat(3).netdatalogin.status = 0;
    p.seat(3).dataplayer.playername = "Vera";
    p.core.playersController.MarkLeftPlayers();
    EXPECT_EQ(p.seat(2).dataplayer.playertype, PlayerType::CPU);
    // The placeholder name is replaced, while a seat with a proper name keeps it after becoming a
    // bot.
    EXPECT_EQ(p.seat(2).dataplayer.playername, "Робот");
    EXPECT_EQ(p.seat(3).dataplayer.playername, "Vera");
    EXPECT_EQ(p.seat(1).dataplayer.playertype, PlayerType::Online);
    // With robotplay on, the bot plays the seat to the end, so its result stays at the initial -1.
    // With it off, the seat goes out at once and is entered in the order of leaving.
    EXPECT_EQ(p.score(2).resultat, robotplay ? -1 : ScoreResultat::outgame);
    EXPECT_EQ(p.score(3).resultat, robotplay ? -1 : ScoreResultat::outgame);
    EXPECT_EQ(p.turn().gameHistory.outindexorder, robotplay ? Ints{} : (Ints{2, 3}));
    // Seats 0 and 1 are still in, so even with two seats gone the game carries on.
    EXPECT_EQ(p.turn().gameFinishStatus.finishgame, 0);
  }
}

TEST(MarkLeftPlayersTest, GameEndsWhenOneSeatRemains) {
  Position p(3);
  p.settings().indexgametype = GameType::Net;
  // Every seat is marked as gone, so the scan has to stop by itself or no seat would be left in
  // the game.
  for (int32_t s = 0; s < 3; ++s)
    p.seat(s).netdatalogin.status = 0;
  p.Out(0); // already out: not counted twice
  p.core.playersController.MarkLeftPlayers();
  // Seat 0 is skipped, and seat 1 going out leaves one of three, which ends the game before seat 2
  // is handled.
  EXPECT_EQ(p.turn().gameHistory.outindexorder, (Ints{1}));
  EXPECT_EQ(p.turn().gameFinishStatus.finishgame, 1);
  // The scan stopped: the last seat stays in the game as it was.
  EXPECT_NE(p.score(2).resultat, ScoreResultat::outgame);
  EXPECT_EQ(p.seat(2).dataplayer.playertype, PlayerType::Human);
}

TEST(CheckEndGameTest, FewerThanTwoInTheGame) {
  Position p(3);
  p.Out(0);
  EXPECT_FALSE(p.core.playersController.CheckEndGame());
  EXPECT_EQ(p.turn().gameFinishStatus.finishgame, 0);
  EXPECT_EQ(p.core.playersController.CheckCountPlayersInGamePlayers(), 2);
  p.Out(2);
  // A true answer also sets finishgame, while the earlier call with two seats still in leaves it
  // at 0.
  EXPECT_TRUE(p.core.playersController.CheckEndGame());
  EXPECT_EQ(p.turn().gameFinishStatus.finishgame, 1);
}

TEST(SeatLookupTest, ByNetIndexAndForTheRobots) {
  Position p(3);
  p.seat(0).netdatalogin.netindex = "a";
  p.seat(1).netdatalogin.netindex = "b";
  p.seat(2).netdatalogin.netindex = "b";
  PlayersController& players = p.core.playersController;
  // Seats 1 and 2 share an index, and the first match is returned.
  EXPECT_EQ(players.GetIndexPlayerArrowByNetIndex("b"), 1);
  // An unknown index gives 0, which cannot be told apart from a real match on seat 0.
  EXPECT_EQ(players.GetIndexPlayerArrowByNetIndex("zz"), 0);
  EXPECT_EQ(players.GetIndexOtherPlayerArrowByNetIndex("a"), 1);
  p.seat(0).netdatalogin.status = 0;
  // Picks the first seat whose player is still connected, and falls back to 0 when all have gone.
  EXPECT_EQ(players.GetIndexNextPlayerForRobot(), 1);
  p.seat(1).netdatalogin.status = 0;
  p.seat(2).netdatalogin.status = 0;
  EXPECT_EQ(players.GetIndexNextPlayerForRobot(), 0);
  p.core.localplayer.dataplayer.playerindex = 2;
  // Compares addresses: the result is the seat in the list itself, chosen by the local player's
  // playerindex, so changes made through it reach the game state.
  EXPECT_EQ(players.GetCurrentPlayer(), &p.seat(2));
}

} // namespace
} // namespace durak
