// Runs the real durak-sim binary the way scripts do: a state on standard input, one operation on
// the command line, one line of JSON back.

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "base/json.h"
#include "model/enums.h"
#include "model/game_state.h"
#include "tools/run_program.h"

namespace durak {
namespace {

using json::Json;
using testing::ProgramRun;
using testing::RunProgram;

// Ranks run from 2 to 14, the ace, and suits from 0 to 3. The indexes these tests expect fit suit
// * 13 + rank - 2: C(6, 0) is 4, C(9, 2) is 33 and C(14, 3) is 51. Card arguments on the command
// line are written as these numbers.
Card C(int32_t rank, int32_t suit) {
  return Card::Make(rank, suit);
}

// The order of the cards is kept, so comparing two results also compares their order. A test that
// cares only about which cards are there sorts the numbers first.
std::vector<int32_t> Indexes(const std::vector<Card>& cards) {
  std::vector<int32_t> indexes;
  for (const Card& card : cards)
    indexes.push_back(card.cardindex);
  return indexes;
}

// A round in progress between bots: seat i holds hands[i], `attacker` leads and is on move,
// `defender` defends, the table has its attack and cover lines, the deck is empty and there is no
// trump until a test sets one.
GameState Round(std::vector<std::vector<Card>> hands, int32_t attacker, int32_t defender) {
  GameState state;
  const auto seats = static_cast<int32_t>(hands.size());
  // The setting is an index that starts at two seats, so a three-seat round stores 1.
  state.gameSettings.indexmaxplayers = seats - 2;
  state.gameSettings.robotplay = true;
  for (int32_t seat = 0; seat < seats; ++seat) {
    Player& player = state.players.AddNew();
    player.dataplayer.playerindex = seat;
    player.dataplayer.playertype = PlayerType::CPU;
    player.dataplayer.playername = "bot" + std::to_string(seat);
    player.netdatalogin.netindex = std::to_string(seat);
    player.datagamescore.resultat = ScoreResultat::ingame;
    player.datagamescore.turnevent = PlayerTurnEvent::Turn;
    // With a defender of -1 no seat matches and all of them throw. Tests that let the program
    // choose the roles pass -1 and then clear turntype as well.
    player.datagamescore.turntype =
        seat == defender ? PlayerTurnType::Cover : PlayerTurnType::Throw;
    // A seat without cards still gets its empty hand, because hands are found by seat number and
    // the program refuses a state with fewer hands than seats.
    state.cardsonfield.cardshandlist.push_back(Cards{0, hands[seat]});
  }
  state.cardsonfield.PrepareFieldlist();
  state.cardsonfield.AddFieldlistLine();
  state.cardsonfield.trump = Card::Blank();
  state.cardsonfield.secondtrump = Card::Blank();
  // The three turn indexes start out equal, as if the attacker had just opened the round. A test
  // that needs a different last mover overwrites playerlastturnindex afterwards.
  state.gameTurn.playerturnindex = attacker;
  state.gameTurn.playerlastturnindex = attacker;
  state.gameTurn.playerfirstturnindex = attacker;
  return state;
}

// This and the two helpers below return references into the state, so a test can replace or extend
// a list in place. They need a state built by Round, and the reference must not outlive it.
CardList& Attack(GameState& state) {
  return state.cardsonfield.fieldlist[0].cardslist;
}
CardList& Cover(GameState& state) {
  return state.cardsonfield.fieldlist[1].cardslist;
}
CardList& Hand(GameState& state, int32_t seat) {
  return state.cardsonfield.cardshandlist[seat].cardslist;
}

// With no input given, RunProgram closes the child's standard input at once, so a run such as
// --help sees end of file instead of waiting for a state.
ProgramRun Sim(const std::vector<std::string>& args, std::string_view input = "") {
  return RunProgram(DURAK_SIM_PATH, args, input);
}

// What one step printed: the operation's return value, which is null for an operation such as
// PrepareDeck, and the whole state after it. Each step is a new process, so a test chains
// operations by passing this state to the next Step.
struct Reply {
  Json result;
  GameState state;
};

// `durak-sim step` on `state`; a failed run, output that is not one line of JSON or a reply
// without exactly "result" and "state" fails the calling test.
Reply Step(const GameState& state, std::vector<std::string> args) {
  // The list is taken by value because the command word is put in front of it here.
  args.insert(args.begin(), "step");
  const ProgramRun run = Sim(args, json::ToText(state));
  Reply reply;
  // After the insert, index 0 is "step" and index 1 is the operation, which labels the failures.
  // The caller must therefore pass at least the operation's name.
  const std::string about = args[1];
  EXPECT_EQ(run.status, 0) << about << ": " << run.err;
  EXPECT_EQ(run.err, "") << about;
  // One line break in all, and that one at the very end, means exactly one line was printed.
  EXPECT_TRUE(!run.out.empty() && run.out.back() == '\n' &&
              std::count(run.out.begin(), run.out.end(), '\n') == 1)
      << about << " printed " << run.out;
  const std::optional<Json> doc = json::Parse(run.out);
  if (!doc || !doc->is_object() || doc->size() != 2 || !doc->contains("result") ||
      !doc->contains("state")) {
    // ADD_FAILURE records the problem but does not stop the test, and the fatal ASSERT macros work
    // only in functions returning void. The caller therefore goes on with an empty reply, and its
    // own checks may fail as well.
    ADD_FAILURE() << about << " printed " << run.out;
    return reply;
  }
  reply.result = (*doc)["result"];
  EXPECT_TRUE(json::FromJson((*doc)["state"], reply.state)) << about;
  return reply;
}

// Text that cannot be read as cards is reported as a failure with the JSON itself, and the test
// carries on with whatever was read.
std::vector<Card> CardsOf(const Json& list) {
  std::vector<Card> cards;
  EXPECT_TRUE(json::FromJson(list, cards)) << list.dump();
  return cards;
}

// ---- Deck, dealing and trump ----------------------------------------------------------------

TEST(SimStepDeck, ShortDeckHoldsNineToAceOfEachSuit) {
  GameState state;
  // Index 0 selects the smallest deck checked here: six ranks in four suits, 24 cards.
  state.gameSettings.indexmaxcardsindeck = 0;
  const Reply reply = Step(state, {"PrepareDeck", "--seed", "11"});
  std::vector<int32_t> indexes = Indexes(reply.state.cardsonfield.deck.cardslist);
  // The order of the deck depends on the seed, and this test is about which cards are in it.
  std::sort(indexes.begin(), indexes.end());
  // Each run of six is one suit from nine to ace. For suit 3 it starts at 3 * 13 + 9 - 2 = 46 and
  // ends at 51.
  const std::vector<int32_t> expected = {7,  8,  9,  10, 11, 12, 20, 21, 22, 23, 24, 25,
                                         33, 34, 35, 36, 37, 38, 46, 47, 48, 49, 50, 51};
  EXPECT_EQ(indexes, expected);
  EXPECT_EQ(reply.state.cardsonfield.trump, Card::Blank());
  EXPECT_EQ(reply.state.cardsonfield.secondtrump, Card::Blank());
  EXPECT_TRUE(reply.result.is_null());
}

TEST(SimStepDeck, SortCardsRankPutsTrumpsLastAndHigherSuitFirst) {
  struct Case {
    const char* name;
    Card trump;
    std::vector<Card> sorted;
  };
  // Ranks rise, and the two tens show the tie rule: suit 2 comes before suit 1. With suit 0 as
  // trump, its six leaves the front and goes behind the tens, so the indexes 4, 18, 34, 21 become
  // 18, 34, 21, 4.
  const std::vector<Case> cases = {
      {"trump suit 0", C(14, 0), {C(7, 1), C(10, 2), C(10, 1), C(6, 0)}},
      {"no trump", Card::Blank(), {C(6, 0), C(7, 1), C(10, 2), C(10, 1)}},
  };
  const std::vector<Card> hand = {C(10, 2), C(10, 1), C(6, 0), C(7, 1)};
  std::vector<std::string> args = {"SortCardsRank"};
  for (int32_t index : Indexes(hand))
    args.push_back(std::to_string(index));
  for (const Case& c : cases) {
    // The sorted cards are given as arguments but must also lie somewhere in the state, or the
    // program refuses them, so seat 0 holds them. Seat 1 holds the ace of suit 0 in both cases,
    // which leaves the trump as the only difference.
    GameState state = Round({hand, {C(14, 0)}}, 0, 1);
    state.cardsonfield.trump = c.trump;
    const Reply reply = Step(state, args);
    EXPECT_EQ(Indexes(CardsOf(reply.result)), Indexes(c.sorted)) << c.name;
  }
}

// ---- Seeds ----------------------------------------------------------------------------------

// Seat records carry their creation time, so runs are compared by their cards and turn.
Json Play(const Reply& reply) {
  Json state = json::ToJson(reply.state);
  return Json{state["cardsonfield"], state["gameTurn"]};
}

// Both spellings of the option, "--seed 7" and "--seed=7", must deal the same game. The run with
// seed 8 shows that the number is really used: a program that ignored it and always dealt alike
// would pass the first check.
TEST(SimStepSeed, SameSeedDealsTheSameGame) {
  GameState state;
  state.gameSettings.indexmaxplayers = 2;
  const Json first = Play(Step(state, {"PrepareGame", "--seed", "7"}));
  EXPECT_EQ(Play(Step(state, {"PrepareGame", "--seed=7"})), first);
  EXPECT_NE(Play(Step(state, {"PrepareGame", "--seed", "8"})), first);
}

TEST(SimStepSeed, WithoutTrumpsTheFirstAttackerIsDrawnBySeed) {
  // Three seats, no trump: the lead is drawn at random, and the next seat with cards defends.
  GameState state = Round({{C(6, 0)}, {C(7, 1)}, {C(8, 2)}}, 0, -1);
  // The roles are cleared so that the ones checked below can only come from
  // SetTurntypeFirstPlayers, not from what Round filled in.
  for (Player& player : state.players.playerslist)
    player.datagamescore.turntype = -1;
  state.gameSettings.trumpcount = PlayerTrumpCount::None;
  std::set<int32_t> leaders;
  for (const char* seed : {"1", "2", "3", "4", "5", "6", "7", "8"}) {
    const Reply first = Step(state, {"FirstTurnOnCards", "--seed", seed});
    const int32_t leader = first.state.gameTurn.playerturnindex;
    // The same seed is run a second time from the same starting state and must name the same
    // leader.
    EXPECT_EQ(Step(state, {"FirstTurnOnCards", "--seed", seed}).state.gameTurn.playerturnindex,
              leader)
        << "seed " << seed;
    leaders.insert(leader);
    const Reply roles = Step(first.state, {"SetTurntypeFirstPlayers"});
    // The seats form a ring, so when seat 2 leads, seat 0 defends: (2 + 1) % 3 = 0. All three
    // seats hold a card, so none is skipped.
    const int32_t defender = (leader + 1) % 3;
    for (int32_t seat = 0; seat < 3; ++seat) {
      EXPECT_EQ(roles.state.players.playerslist[seat].datagamescore.turntype,
                seat == defender ? PlayerTurnType::Cover : PlayerTurnType::Throw)
          << "seed " << seed << ", seat " << seat;
    }
  }
  // A draw that ignored the seed would pass the repeat check above, so at least two different
  // leaders must turn up. The seeds are fixed, so the outcome does not vary between runs.
  EXPECT_GT(leaders.size(), 1u) << "eight seeds chose the same first attacker";
}

// ---- Turn order and roles -------------------------------------------------------------------

TEST(SimStepTurnOrder, LastGamesFoolDefendsFirst) {
  GameState state = Round({{C(6, 0), C(9, 1)}, {C(7, 1), C(8, 2)}}, 0, -1);
  for (Player& player : state.players.playerslist)
    player.datagamescore.turntype = -1;
  state.cardsonfield.trump = C(14, 0); // seat 0 holds the lowest trump, yet the fool rule wins
  // Seat 0 lost the last game. In a game of two that leaves seat 1 to lead, although it holds no
  // trump.
  state.gameTurn.playerinfoolindex = 0;
  const Reply first = Step(state, {"FirstTurnOnCards"});
  const Reply roles = Step(first.state, {"SetTurntypeFirstPlayers"});
  EXPECT_EQ(roles.state.gameTurn.playerturnindex, 1);
  EXPECT_EQ(roles.state.players.playerslist[1].datagamescore.turntype, PlayerTurnType::Throw);
  EXPECT_EQ(roles.state.players.playerslist[0].datagamescore.turntype, PlayerTurnType::Cover);
}

TEST(SimStepTurnOrder, ThrowInIsLimitedByTheDefendersHandAndTheRoundCap) {
  struct Case {
    const char* name;
    int32_t defenderCards;
    std::vector<Card> attack;
    std::vector<Card> cover;
    bool mayThrow;
  };
  // The first two rows differ only in the defender's hand: with two cards uncovered, a third may
  // be thrown only at a defender holding three. In the last row six attacks and five covers leave
  // one uncovered against a hand of six, so the hand would allow another card and only the limit
  // of six attacks forbids it.
  const std::vector<Case> cases = {
      {"2 cards against 2 uncovered", 2, {C(9, 1), C(9, 2)}, {}, false},
      {"3 cards against 2 uncovered", 3, {C(9, 1), C(9, 2)}, {}, true},
      {"a seventh attack card",
       6,
       {C(9, 1), C(9, 2), C(10, 1), C(10, 2), C(11, 1), C(11, 2)},
       {C(12, 1), C(12, 2), C(13, 1), C(13, 2), C(14, 1)},
       false},
  };
  for (const Case& c : cases) {
    // The defender's cards are all of suit 3, which is not used on the table or in the attacker's
    // hand, because the program refuses a state with one card in two places.
    std::vector<Card> defender;
    for (int32_t rank = 6; rank < 6 + c.defenderCards; ++rank)
      defender.push_back(C(rank, 3));
    // The attacker holds a nine, a ten and a jack, so it has a rank that matches the table in
    // every case. A refusal then comes from the limits and not from a lack of matching cards.
    GameState state = Round({{C(9, 0), C(10, 0), C(11, 0)}, defender}, 0, 1);
    Attack(state) = c.attack;
    Cover(state) = c.cover;
    const Reply reply = Step(state, {"MoreThrow"});
    EXPECT_EQ(reply.result, Json(c.mayThrow)) << c.name;
    // MoreThrow does more than answer: a seat that may not throw is marked as having passed, while
    // one that may keeps its turn.
    EXPECT_EQ(reply.state.players.playerslist[0].datagamescore.turnevent,
              c.mayThrow ? PlayerTurnEvent::Turn : PlayerTurnEvent::Pass)
        << c.name;
  }
}

// ---- Table lines and move rules -------------------------------------------------------------

TEST(SimStepTable, QueriesLeaveTheStateAsItWas) {
  GameState state = Round({{C(6, 0)}, {C(12, 1)}, {C(7, 3)}}, 0, 1);
  state.cardsonfield.trump = C(14, 2);
  state.cardsonfield.deck.cardslist = {C(8, 3), C(14, 2)};
  Attack(state) = {C(10, 1), C(10, 3)};
  Cover(state) = {C(11, 1)};
  const Reply reply = Step(state, {"DifferenceLines"});
  // Two attack cards less one cover leaves a difference of 1.
  EXPECT_EQ(reply.result, Json(1));
  // The whole state is compared, so this also shows that nothing is lost or changed on the way
  // through JSON in both directions.
  EXPECT_EQ(reply.state, state);
}

TEST(SimStepTable, TakingTheTableAppendsEachLineFromItsLastCard) {
  GameState state = Round({{C(6, 0)}, {C(7, 3)}}, 0, 1);
  state.cardsonfield.deck.cardslist = {C(8, 3)};
  const Card a1 = C(9, 1), a2 = C(9, 2), c1 = C(12, 1);
  Attack(state) = {a1, a2};
  Cover(state) = {c1};
  // Trick marks the defender as taking the table, so the cards go to its hand and not to the
  // beaten pile.
  state.players.playerslist[1].datagamescore.turnevent = PlayerTurnEvent::Trick;
  const Reply reply = Step(state, {"SetCardsToPlayerTrickOrBeatoffFromFieldList"});
  // The cards already held stay in front. The attack line follows from back to front, a2 then a1,
  // and the cover line comes after it.
  EXPECT_EQ(Indexes(reply.state.cardsonfield.cardshandlist[1].cardslist),
            Indexes({C(7, 3), a2, a1, c1}));
  // This one is an ASSERT because the next line reads fieldlist[0]. One empty line remains after
  // the table is cleared, not zero.
  ASSERT_EQ(reply.state.cardsonfield.fieldlist.size(), 1u);
  EXPECT_TRUE(reply.state.cardsonfield.fieldlist[0].Empty());
  // The two attack cards are nines and there is no trump, yet no epaulettes are given while the
  // deck and the attacker's hand still hold cards.
  EXPECT_EQ(reply.state.players.playerslist[1].datagamescore.epaulettesL, -1);
}

TEST(SimStepTable, TransferNeedsMoreCardsAtTheNextSeatThanAreUncovered) {
  struct Case {
    const char* name;
    int32_t nextSeatCards;
    bool covered;
    bool tookTable;
    bool mayTransfer;
  };
  // After a transfer the next seat must beat the uncovered cards and the one just added. With one
  // uncovered that makes two, so a hand of one is too small and a hand of two will do. The last
  // two rows keep the hand of two, so the refusal comes from the covered card or from the taking.
  const std::vector<Case> cases = {
      {"next seat holds as many as uncovered", 1, false, false, false},
      {"next seat holds one more", 2, false, false, true},
      {"a card is already covered", 2, true, false, false},
      {"the defender takes", 2, false, true, false},
  };
  for (const Case& c : cases) {
    std::vector<Card> next;
    for (int32_t rank = 6; rank < 6 + c.nextSeatCards; ++rank)
      next.push_back(C(rank, 3));
    GameState state = Round({{C(6, 0)}, {C(9, 2), C(12, 1)}, next}, 0, 1);
    state.gameSettings.reverce = true;
    Attack(state) = {C(9, 1)};
    if (c.covered) {
      // A second attack is added along with the cover, so one card is still uncovered and the
      // count alone would allow the transfer.
      Attack(state).push_back(C(10, 1));
      Cover(state) = {C(11, 1)};
    }
    if (c.tookTable) state.players.playerslist[1].datagamescore.turnevent = PlayerTurnEvent::Trick;
    // 33 is the defender's nine of suit 2: 2 * 13 + 9 - 2. It matches the rank of the nine on the
    // table.
    EXPECT_EQ(Step(state, {"CheckCardOfReverce", "33"}).result, Json(c.mayTransfer)) << c.name;
  }
}

TEST(SimStepTable, EpaulettesForALastPairOfEqualNonTrumps) {
  struct Case {
    const char* name;
    Card second;
    bool epaulettes;
  };
  // The trump is the ace of suit 0, so C(7, 0) in the second row is a trump seven. The third row
  // has two plain cards of different rank.
  const std::vector<Case> cases = {
      {"two non-trump sevens", C(7, 2), true},
      {"one of the sevens a trump", C(7, 0), false},
      {"a seven and an eight", C(8, 2), false},
  };
  for (const Case& c : cases) {
    // Seat 2 threw its last two cards; the defender cannot beat them and takes.
    GameState state = Round({{}, {C(6, 1)}, {}}, 2, 1);
    state.cardsonfield.trump = C(14, 0);
    Attack(state) = {C(7, 1), c.second};
    state.players.playerslist[1].datagamescore.turnevent = PlayerTurnEvent::Trick;
    const Reply reply = Step(state, {"SetCardsToPlayerTrickOrBeatoffFromFieldList"});
    const DataGameScore& fool = reply.state.players.playerslist[1].datagamescore;
    if (c.epaulettes) {
      // The left one is the first card thrown and the right one the second: 18 and 31 for the two
      // sevens. The history names seat 2, who threw them, while the marks go on seat 1, who took
      // them.
      EXPECT_EQ(fool.epaulettesL, C(7, 1).cardindex) << c.name;
      EXPECT_EQ(fool.epaulettesR, c.second.cardindex) << c.name;
      EXPECT_EQ(reply.state.gameTurn.gameHistory.anyevent, GameHistoryEnyEvent::epaulettes);
      EXPECT_EQ(reply.state.gameTurn.gameHistory.playerindex, 2) << c.name;
    } else {
      EXPECT_EQ(fool.epaulettesL, -1) << c.name;
      EXPECT_EQ(reply.state.gameTurn.gameHistory.anyevent, GameHistoryEnyEvent::none) << c.name;
    }
    // The taking itself works the same with or without epaulettes: one card held plus two from the
    // table.
    EXPECT_EQ(reply.state.cardsonfield.cardshandlist[1].Count(), 3) << c.name;
  }
}

// ---- Scores ---------------------------------------------------------------------------------

TEST(SimStepScore, PlayersGoingOutAtTheSameRefillScoreTheSame) {
  // Five seats: seat 4 went out earlier; seats 0 and 1 run out together while 2 and 3 hold cards.
  GameState state = Round({{}, {}, {C(6, 0)}, {C(7, 0)}, {}}, 2, 3);
  // Seat 4 is set up as already finished, with its score and its place in the order. The operation
  // must leave both alone and add only the seats that have just run out.
  Player& earlier = state.players.playerslist[4];
  earlier.datagamescore.resultat = ScoreResultat::outgame;
  earlier.datagamescore.score = 5;
  state.gameTurn.gameHistory.outindexorder = {4};
  const Reply reply = Step(state, {"CheckConditionScorePlayers"});
  // Seats 0 and 1 share one score even though the order still lists them one after the other. Each
  // also gets a single top score row with the same 3 points.
  for (int32_t seat : {0, 1}) {
    const Player& player = reply.state.players.playerslist[seat];
    EXPECT_EQ(player.datagamescore.score, 3) << "seat " << seat;
    EXPECT_EQ(player.datagamescore.resultat, ScoreResultat::outgame) << "seat " << seat;
    ASSERT_EQ(player.datatopscore.datalist.size(), 1u) << "seat " << seat;
    EXPECT_EQ(player.datatopscore.datalist[0].exp, 3) << "seat " << seat;
  }
  EXPECT_EQ(reply.state.players.playerslist[4].datagamescore.score, 5);
  EXPECT_EQ(reply.state.gameTurn.gameHistory.outindexorder, (std::vector<int32_t>{4, 0, 1}));
}

// A file name in the test's temporary directory; the file is gone before and after use.
struct TempFile {
  std::string path;
  // The process number in the name keeps test programs running side by side from using each
  // other's files. The constructor creates nothing, so a test can also use the path as that of a
  // file that does not exist.
  explicit TempFile(const std::string& name)
      : path(::testing::TempDir() + "sim_step_" + std::to_string(getpid()) + "_" + name) {
    std::remove(path.c_str());
  }
  ~TempFile() { std::remove(path.c_str()); }
};

TEST(SimStepScore, BestPlayersAreKeptInThePreferenceFile) {
  struct Case {
    const char* name;
    const char* config; // nullptr: the device defaults
    std::vector<std::string> listed;
  };
  // Without a config file bots are listed. The second row turns that off, and only the human is
  // left.
  const std::vector<Case> cases = {
      {"bots enter the list", nullptr, {"bot1", "me"}},
      {"bots stay out", R"({"robotistopscore": false})", {"me"}},
  };
  for (const Case& c : cases) {
    GameState state = Round({{}, {}}, 0, 1);
    state.players.playerslist[0].dataplayer.playertype = PlayerType::Human;
    state.players.playerslist[0].dataplayer.playername = "me";
    // The bot gets 9 points and the human 4, so a list ordered by points puts bot1 first although
    // it sits at seat 1.
    for (auto [seat, exp] : {std::pair{0, 4}, std::pair{1, 9}}) {
      DataTopScore::Data& row =
          state.players.playerslist[seat].datatopscore.datalist.emplace_back();
      row.exp = exp;
    }
    // Both files are removed at the end of each pass, so the bot stored by the first case cannot
    // turn up in the second.
    const TempFile prefs("prefs.sqlite");
    const TempFile config("config.json");
    std::vector<std::string> options = {"--prefs", prefs.path};
    if (c.config) {
      std::ofstream(config.path) << c.config;
      options.insert(options.end(), {"--config", config.path});
    }
    std::vector<std::string> update = {"UpdateLocalListBestPlayers"};
    update.insert(update.end(), options.begin(), options.end());
    Step(state, update);
    // A second run reads the list back from the file alone.
    const Reply reply = Step(GameState{}, {"GetLocalBestPlayers", "--prefs", prefs.path});
    // The names are collected in the order the list gives them, so the comparison checks the
    // ranking as well as who is in it.
    std::vector<std::string> names;
    for (const Json& player : reply.result["players"]) {
      names.push_back(player["dataplayer"]["playername"].get<std::string>());
    }
    EXPECT_EQ(names, c.listed) << c.name;
  }
}

// ---- Bots -----------------------------------------------------------------------------------

TEST(SimStepBots, DefenderTransfersWhenItCanAndCoversOtherwise) {
  struct Case {
    const char* name;
    bool reverce;
    Card played;
    bool transfers;
  };
  // Against a non-trump 8 the defender holds the 8 of another suit, the 10 of the suit and a
  // trump 6: it transfers with the 8 when the variant allows, else it covers with the 10.
  const std::vector<Case> cases = {
      {"transfer variant", true, C(8, 2), true},
      {"no transfers", false, C(10, 1), false},
  };
  for (const Case& c : cases) {
    // Seat 1 is passed as both attacker and defender because that puts it on move while its role
    // is still Cover. Seat 0 is named below as the last to have moved.
    GameState state = Round({{C(12, 3)}, {C(6, 0), C(10, 1), C(8, 2)}, {C(7, 3), C(9, 3)}}, 1, 1);
    state.gameSettings.reverce = c.reverce;
    state.cardsonfield.trump = C(14, 0);
    Attack(state) = {C(8, 1)};
    state.gameTurn.playerlastturnindex = 0;
    const Reply reply = Step(state, {"RunLogicTurn", "1"});
    EXPECT_EQ(Indexes(CardsOf(reply.result)), Indexes({c.played})) << c.name;
    const std::vector<Player>& seats = reply.state.players.playerslist;
    const CardsOnField& field = reply.state.cardsonfield;
    if (c.transfers) {
      // A transfer puts the eight next to the first one in the attack line. Seat 1 then becomes a
      // thrower and seat 2 the defender, which its two cards allow against one uncovered card.
      EXPECT_EQ(Indexes(field.fieldlist[0].cardslist), Indexes({C(8, 1), c.played})) << c.name;
      EXPECT_EQ(seats[1].datagamescore.turntype, PlayerTurnType::Throw) << c.name;
      EXPECT_EQ(seats[2].datagamescore.turntype, PlayerTurnType::Cover) << c.name;
      EXPECT_EQ(reply.state.gameTurn.playerlastturnindex, 1) << c.name;
    } else {
      EXPECT_EQ(Indexes(field.fieldlist[1].cardslist), Indexes({c.played})) << c.name;
      EXPECT_EQ(seats[1].datagamescore.turntype, PlayerTurnType::Cover) << c.name;
    }
    // Exactly one of the three cards must have left the hand, whichever way the bot played.
    EXPECT_EQ(field.cardshandlist[1].Count(), 2) << c.name;
  }
}

// ---- Help and bad input ---------------------------------------------------------------------

TEST(SimStepCli, HelpListsTheOperations) {
  const ProgramRun top = Sim({"--help"});
  EXPECT_EQ(top.status, 0);
  EXPECT_NE(top.out.find("step"), std::string::npos);
  const ProgramRun step = Sim({"step", "--help"});
  EXPECT_EQ(step.status, 0);
  // This is a sample of the options and operations, not the full set. The names are searched for
  // as a script would type them, so renaming one in the program means changing it here.
  for (const char* name :
       {"--seed", "--config", "--prefs", "PrepareDeck", "GiveCardsToAll", "SortCardsRank",
        "MoveTurnToNextPlayer", "MoreCover", "CheckCardOfReverceTrump", "CheckEpaulettes",
        "NetDroptRobotCardsToBeatoff", "UpdateLocalListBestPlayers", "GetReverceCard",
        "RunLogicTurn", "GetIndexPlayerArrowByNetIndex", "MovePrevIndex", "GetAnyListWhereCard",
        "CountTimer"}) {
    EXPECT_NE(step.out.find(name), std::string::npos) << name;
  }
}

TEST(SimStepCli, BadInputExitsWithTwoAndOneLineOnStandardError) {
  // A valid state is the base for most cases, so that each run has just one thing wrong with it
  // and the refusal can be put down to that.
  const GameState good = Round({{C(6, 0)}, {C(7, 1)}}, 0, 1);
  const std::string goodText = json::ToText(good);
  GameState twice = good;
  // Seat 0 already holds the six of suit 0, so this second copy makes the state impossible.
  Hand(twice, 1).push_back(C(6, 0));
  GameState handless = good;
  // Two seats remain but only one hand.
  handless.cardsonfield.cardshandlist.pop_back();
  const TempFile notJson("not.json");
  // The unnamed stream is closed at the end of the statement, so the text is in the file before
  // the program runs.
  std::ofstream(notJson.path) << "sfx = on";
  const TempFile notSqlite("not.sqlite");
  // The file must have content: SQLite accepts an empty file as a new database, while these bytes
  // do not start with its header.
  std::ofstream(notSqlite.path) << std::string(2000, 'x');
  // Nothing is written here, so the path stays without a file.
  const TempFile missing("missing.json");

  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
  };
  // Some rows depend on the two-seat state: seats and hands are 0 and 1, so seat 2 and "hand:2"
  // are just past the end. Card 4 is the six in seat 0's hand, while 51, the ace of suit 3, is
  // nowhere. 99999999999 does not fit in 32 bits, and 2147483647 does but is the largest such
  // value. "Count" alone fits more than one operation, which is why another row writes
  // "Cards.Count".
  const std::vector<Case> cases = {
      {"no command", {}, goodText},
      {"unknown command", {"stpe", "PrepareDeck"}, goodText},
      {"no operation", {"step"}, goodText},
      {"unknown operation", {"step", "Shuffle"}, goodText},
      {"ambiguous operation", {"step", "Count"}, goodText},
      {"empty input", {"step", "PrepareDeck"}, ""},
      {"not JSON", {"step", "PrepareDeck"}, "{\"players\":"},
      {"JSON array", {"step", "PrepareDeck"}, "[1, 2]"},
      {"field of the wrong type", {"step", "PrepareDeck"}, R"({"players": 5})"},
      {"card field of the wrong type",
       {"step", "PrepareDeck"},
       R"({"cardsonfield": {"deck": {"cardslist": [{"rank": "ace"}]}}})"},
      {"a card in two places", {"step", "PrepareDeck"}, json::ToText(twice)},
      {"fewer hands than seats", {"step", "PrepareDeck"}, json::ToText(handless)},
      {"missing argument", {"step", "RunLogicTurn"}, goodText},
      {"extra argument", {"step", "PrepareDeck", "1"}, goodText},
      {"seat that is not a number", {"step", "CheckCover", "one"}, goodText},
      {"seat beyond the seats", {"step", "CheckCover", "2"}, goodText},
      {"negative seat", {"step", "CheckRobotTurn", "-1"}, goodText},
      {"integer out of range", {"step", "GiveCardsToAll", "99999999999"}, goodText},
      {"fraction", {"step", "GetCard", "1.5"}, goodText},
      {"card that lies nowhere", {"step", "SortCardsRank", "4", "51"}, goodText},
      {"card list that does not exist", {"step", "Cards.Count", "hand:2"}, goodText},
      {"argument bound", {"step", "MoveNextIndex", "2147483647", "3"}, goodText},
      {"seed that is not a number", {"step", "PrepareDeck", "--seed", "x"}, goodText},
      {"negative seed", {"step", "PrepareDeck", "--seed=-3"}, goodText},
      {"seed without a value", {"step", "PrepareDeck", "--seed"}, goodText},
      {"unknown option", {"step", "PrepareDeck", "--sed", "3"}, goodText},
      {"missing config file", {"step", "PrepareDeck", "--config", missing.path}, goodText},
      {"config that is not JSON", {"step", "PrepareDeck", "--config", notJson.path}, goodText},
      {"prefs that are not a store", {"step", "PrepareDeck", "--prefs", notSqlite.path}, goodText},
      {"line break in an argument", {"step", "Prepare\nDeck"}, goodText},
  };
  for (const Case& c : cases) {
    const ProgramRun run = Sim(c.args, c.input);
    // Status 2 tells a refusal from a crash, which RunProgram reports as a negative number.
    EXPECT_EQ(run.status, 2) << c.name << ": " << run.err;
    // Nothing may reach standard output, so a script cannot mistake part of a refused run for a
    // reply.
    EXPECT_EQ(run.out, "") << c.name;
    // The message has to stay on one line even when the bad argument itself contains a line break,
    // as in the last case.
    EXPECT_TRUE(!run.err.empty() && run.err.back() == '\n' &&
                std::count(run.err.begin(), run.err.end(), '\n') == 1)
        << c.name << ": " << run.err;
  }
}

} // namespace
} // namespace durak
