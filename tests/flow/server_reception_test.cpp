// States polled from the online server entering the local model: each new turn is taken over
// exactly once and in order; repeats and older states refresh only the turn seconds and the chat.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/core_controller.h"
#include "model/enums.h"
#include "model/game_setup.h"
#include "model/online_client.h"
#include "table_fixture.h"

namespace durak {
namespace {

// The online client's side of a poll as far as reception is concerned: what it was handed back.
class ShadowRecorder : public OnlineClient {
public:
  void ButtonGameMake() override {}
  void Turn() override {}
  void SendScore(const Player&) override {}
  void StopTiks() override {}
  void ButtonCloseGame() override {}
  void SetShadow(int32_t shadowturnscount, const Player& shadowlocalpl) override {
    turnscount.push_back(shadowturnscount);
    localplayer = shadowlocalpl;
  }

  std::vector<int32_t> turnscount;
  Player localplayer;
};

class ReceptionTest : public testing::Test {
protected:
  ReceptionTest() : core(test::MakeRoot(1, "", GameType::Net)) {
    core->serverController.netController = &client;
    core->localplayer.dataplayer.playername = "me";
    core->serverController.ServerDataOnceTurn.Add([this] { ++onceTurn; });
    core->serverController.ServerData.Add([this] { ++data; });
  }

  // A state as the server sends it: a real online deal of `seats`, with turn `index`, distinct
  // seconds and a chat line.
  static GameState Received(uint64_t seed, int32_t seats, int32_t index) {
    auto other = test::MakeRoot(seed, "", GameType::Net);
    test::Rules{2, seats}.Apply(other->gameState.gameSettings);
    setup::PrepareGame(*other);
    GameState state = other->gameState;
    state.gameTurn.gameturnindex = index;
    state.gameTurn.timestreamsecond = static_cast<int32_t>(seed % 30);
    state.gameTurn.gameMessage.text = "line " + std::to_string(seed);
    state.gameTurn.gameMessage.fromindex = std::to_string(seed);
    return state;
  }

  std::unique_ptr<CoreController> core;
  ShadowRecorder client;
  int32_t onceTurn = 0, data = 0;
};

TEST_F(ReceptionTest, EachNewerTurnIsTakenOverOnceAndNothingOlderUndoesIt) {
  struct Poll {
    int32_t index;
    bool taken;
  };
  // Repeats, late states and jumps ahead, as polls bring them.
  const std::vector<Poll> polls = {{1, true},  {1, false}, {3, true},  {2, false},
                                   {3, false}, {6, true},  {4, false}, {7, true}};
  GameState newest;
  int32_t taken = 0;
  for (size_t i = 0; i < polls.size(); ++i) {
    const Poll& poll = polls[i];
    SCOPED_TRACE("poll " + std::to_string(i) + " of turn " + std::to_string(poll.index));
    const GameState received = Received(100 + i, 2 + static_cast<int32_t>(i % 3), poll.index);
    core->serverController.ServerReceptionOnBoard(received);
    if (poll.taken) {
      newest = received;
      ++taken;
    }
    const GameState& state = core->gameState;
    EXPECT_EQ(state.cardsonfield, newest.cardsonfield);
    EXPECT_EQ(state.players, newest.players);
    EXPECT_EQ(state.gameSettings, newest.gameSettings);
    EXPECT_EQ(state.gameTurn.gameturnindex, newest.gameTurn.gameturnindex);
    EXPECT_EQ(state.gameTurn.playerturnindex, newest.gameTurn.playerturnindex);
    // The seconds and the chat line follow every poll.
    EXPECT_EQ(state.gameTurn.timestreamsecond, received.gameTurn.timestreamsecond);
    EXPECT_EQ(state.gameTurn.gameMessage, received.gameTurn.gameMessage);
    EXPECT_EQ(core->flagslocal.turnscount, newest.gameTurn.gameturnindex);
    EXPECT_EQ(onceTurn, taken);
    EXPECT_EQ(data, static_cast<int32_t>(i) + 1);
    ASSERT_EQ(client.turnscount.size(), i + 1);
    EXPECT_EQ(client.turnscount.back(), core->flagslocal.turnscount);
    EXPECT_EQ(client.localplayer.dataplayer.playername, "me");
  }
}

TEST_F(ReceptionTest, ALobbyStateReplacesOnlySettingsAndPlayers) {
  test::Rules{2, 3}.Apply(core->gameState.gameSettings);
  setup::PrepareGame(*core);
  core->gameState.gameTurn.gameturnindex = 0;
  const GameState before = core->gameState;
  GameState lobby = Received(7, 5, 0);
  lobby.gameSettings.reverce = !before.gameSettings.reverce;
  lobby.gameTurn.playerturnindex = 4;
  ASSERT_NE(lobby.cardsonfield, before.cardsonfield);

  core->serverController.ServerReceptionOnBoard(lobby);
  const GameState& state = core->gameState;
  EXPECT_EQ(state.gameSettings, lobby.gameSettings);
  EXPECT_EQ(state.players, lobby.players);
  EXPECT_EQ(state.cardsonfield, before.cardsonfield);
  GameTurn expectedTurn = before.gameTurn;
  expectedTurn.timestreamsecond = lobby.gameTurn.timestreamsecond;
  expectedTurn.gameMessage = lobby.gameTurn.gameMessage;
  EXPECT_EQ(state.gameTurn, expectedTurn);
  EXPECT_EQ(core->flagslocal.turnscount, 0);
  EXPECT_EQ(onceTurn, 0);
  EXPECT_EQ(data, 1);
}

} // namespace
} // namespace durak
