// Runs the real durak-sim verify-deal on deals made as the server makes them: it prints the deal
// and exits 0, and exits 1 once the seed or the deal is tampered with.

#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "base/json.h"
#include "deal/fair_deal.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "tools/run_program.h"

namespace durak {
namespace {

using testing::ProgramRun;
using testing::RunProgram;

// The first state of a 4-seat game in the hidden-trump mode, the server's seed revealed.
GameState Dealt() {
  fairdeal::Seed seed{};
  // The seed bytes count up from 7 (7, 8, 9 and so on), so every run of the test gets the same
  // seed.
  std::iota(seed.begin(), seed.end(), uint8_t{7});
  CoreController core;
  GameState& state = core.gameState;
  state.gameSettings.indexgametype = GameType::Net;
  state.gameSettings.indexmaxplayers = 2;
  state.gameSettings.trumpcount = PlayerTrumpCount::Hide;
  for (int32_t seat = 0; seat < 4; ++seat) {
    state.players.AddNew().dataplayer.playerindex = seat;
    // Seats 0 to 2 get 32 letters each ("aaa…", "bbb…", "ccc…"), while seat 3 gives an empty
    // string, so an empty client seed goes through the check too.
    state.gameTurn.fairdeal.clientseeds.push_back(seat == 3 ? "" : std::string(32, 'a' + seat));
  }
  state.gameTurn.netindex = "31";
  // The braces build a whole new value, with a copy of the client seeds, before the assignment
  // replaces the old one, so the seeds pushed in the loop survive.
  state.gameTurn.fairdeal = {std::string(fairdeal::kAlgorithm), fairdeal::Commitment(seed),
                             state.gameTurn.fairdeal.clientseeds, fairdeal::Hex(seed)};
  fairdeal::Deal(core, seed);
  state.gameTurn.gameturnindex = 1;
  // `state` refers to a member of the local `core`, so returning by value copies it out before
  // `core` is destroyed.
  return state;
}

ProgramRun Verify(const GameState& state) {
  return RunProgram(DURAK_SIM_PATH, {"verify-deal"}, json::ToText(state));
}

TEST(SimVerifyDeal, PrintsTheDealAndFailsOnTampering) {
  const GameState deal = Dealt();
  const ProgramRun honest = Verify(deal);
  ASSERT_EQ(honest.status, 0) << honest.out << honest.err;
  const std::optional<json::Json> report = json::Parse(honest.out);
  ASSERT_TRUE(report);
  EXPECT_EQ((*report)["verified"], true);
  EXPECT_EQ((*report)["commitmentmatches"], true);
  EXPECT_EQ((*report)["deal"]["hands"], json::ToJson(deal.cardsonfield.cardshandlist));
  EXPECT_EQ((*report)["deal"]["deck"], json::ToJson(deal.cardsonfield.deck));
  EXPECT_EQ((*report)["deal"]["trump"], json::ToJson(deal.cardsonfield.trump));

  // `commitmentMatches` tells the two failures apart: a changed seed breaks the commitment, while
  // a moved card leaves it intact and spoils only the deal. The lambdas capture nothing, which
  // lets them convert to plain function pointers.
  struct Tamper {
    const char* name;
    void (*change)(GameState&);
    bool commitmentMatches;
  };
  const Tamper tampers[] = {
      {"a seed that is not the committed one",
       [](GameState& s) { s.gameTurn.fairdeal.serverseed[0] ^= 1; }, false},
      {"a card of the deal moved",
       [](GameState& s) {
         CardList& hand = s.cardsonfield.cardshandlist[2].cardslist;
         // `top` is a copy because the next line overwrites slot 0 of the deck. The swap keeps the
         // sizes and the set of cards as they were, so only the places of two cards differ.
         const Card top = s.cardsonfield.deck.cardslist.front();
         s.cardsonfield.deck.cardslist.Set(0, hand.back());
         hand.Set(hand.size() - 1, top);
       },
       true},
  };
  for (const Tamper& t : tampers) {
    GameState tampered = deal;
    t.change(tampered);
    const ProgramRun run = Verify(tampered);
    EXPECT_EQ(run.status, 1) << t.name;
    const std::optional<json::Json> verdict = json::Parse(run.out);
    ASSERT_TRUE(verdict) << t.name;
    EXPECT_EQ((*verdict)["verified"], false) << t.name;
    EXPECT_EQ((*verdict)["commitmentmatches"], t.commitmentMatches) << t.name;
  }
  // Input that can't be parsed has its own exit status, 2, distinct from the 1 of a deal that
  // fails the check.
  EXPECT_EQ(RunProgram(DURAK_SIM_PATH, {"verify-deal"}, "not json").status, 2);
}

} // namespace
} // namespace durak
