// States polled from the online server entering the local model: each new turn is taken over
// exactly once and in order; repeats and older states refresh only the turn seconds and the chat.
// A refused move of the device is taken back only when it was refused at the turn last taken in.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/core_controller.h"
#include "model/enums.h"
#include "model/game_setup.h"
#include "model/online_client.h"
#include "model/turn_steps.h"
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
    core->serverController.ServerDataRefused.Add([this] { ++refused; });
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
  int32_t onceTurn = 0, data = 0, refused = 0;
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

// Turn 3 taken in (the local hand sorted as the table's flow does it), then a move of the device's
// own, a newer poll's seconds and chat, and the server's refusal of the move.
TEST_F(ReceptionTest, ARefusedMoveIsTakenBackOnlyAtTheTurnLastTakenIn) {
  struct Case {
    const char* what;
    int32_t posted;
    int32_t stored;
    bool takenBack;
  };
  const Case cases[] = {
      {"refused at the turn shown", 3, 3, true},
      {"the server has moved on: its turn comes with the next poll", 3, 4, false},
      {"posted at an older turn, replaced by the one shown", 2, 3, false},
      {"a reply older than the turn shown", 3, 2, false},
  };
  // What the table's flow does as it takes a turn in.
  core->serverController.ServerDataOnceTurn.Add([this] { turn::SortHand(*core, 0); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    core->flagslocal.turnscount = 0;
    onceTurn = refused = 0;
    GameState received = Received(11, 3, 3);
    received.cardsonfield.Hand(0)->cardslist.Reorder(
        [](std::vector<Card>& hand) { std::reverse(hand.begin(), hand.end()); });
    core->serverController.ServerReceptionOnBoard(received);
    const GameState taken = core->gameState;
    ASSERT_NE(taken.cardsonfield, received.cardsonfield) << "the hand came in sorted";

    Player* mover = core->playersController.GetCurrentlyTurnPlayer();
    ASSERT_NE(mover, nullptr);
    const Card card =
        core->gameState.cardsonfield.Hand(mover->dataplayer.playerindex)->cardslist[0];
    turn::PlayCardMove(*core, *mover, {card, false});
    turn::SetTurn(*core);
    const GameState moved = core->gameState;
    ASSERT_NE(moved.cardsonfield, taken.cardsonfield);
    GameState later = received;
    later.gameTurn.timestreamsecond = 17;
    later.gameTurn.gameMessage.text = "later";
    core->serverController.ServerReceptionOnBoard(later);

    core->serverController.ServerTurnRefused(c.posted, c.stored);
    const GameState& state = core->gameState;
    const GameState& expected = c.takenBack ? taken : moved;
    EXPECT_EQ(state.cardsonfield, expected.cardsonfield);
    EXPECT_EQ(state.players, expected.players);
    EXPECT_EQ(state.gameTurn.playerturnindex, expected.gameTurn.playerturnindex);
    EXPECT_EQ(state.gameTurn.timestreamsecond, 17);
    EXPECT_EQ(state.gameTurn.gameMessage.text, "later");
    EXPECT_EQ(core->flagslocal.turnscount, 3);
    EXPECT_EQ(refused, c.takenBack ? 1 : 0);
    EXPECT_EQ(onceTurn, 1) << "the turn was taken over again";
  }
}

} // namespace
} // namespace durak
