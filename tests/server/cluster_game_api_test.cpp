// The game endpoints on several durak-server processes sharing one PostgreSQL database, a
// device's requests going to the servers a test names: the same turn posted to two servers at
// once, a killed server's due work carried on by another, chat and who is there across servers.

#include <gtest/gtest.h>

#include <signal.h>

#include <array>
#include <chrono>
#include <latch>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/json.h"
#include "game_api_fixture.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "model/game_state.h"
#include "server/api/game_api.h"
#include "server_process.h"

namespace durak::server::testing {
namespace {

// Two more servers on the test server's PostgreSQL database.
class ClusterTest : public GameApiTest {
protected:
  void SetUp() override {
    if (!TestPostgres::Wanted()) GTEST_SKIP() << "several servers share a PostgreSQL database";
    GameApiTest::SetUp();
    for (auto& other : others_) {
      other = std::make_unique<ServerProcess>(server_.Database());
      ASSERT_TRUE(other->Start(Flags())) << other->Log();
    }
  }

  // Whether the server makes the next step at `state`: a bot's move or a round step.
  static bool ServersStep(const GameState& state) {
    if (state.gameTurn.gameFinishStatus.finishgame > 0) return false;
    if (state.gameTurn.gameturnevent != GameTurnEvent::turnplayers) return true;
    CoreController core;
    core.gameState = state;
    core.logic.ActiveLogic();
    const Player* onMove = core.playersController.GetCurrentlyTurnPlayer();
    return onMove && onMove->dataplayer.playertype == PlayerType::CPU;
  }

  // 1 when the game's stored turns run from 1 without a gap or a repeat.
  int64_t ConsecutiveTurns(const std::string& id) const {
    return server_.Number("SELECT CASE WHEN COUNT(*) = MAX(turn) AND MIN(turn) = 1 THEN 1 ELSE 0 "
                          "END FROM game_history WHERE game_id = " +
                          id);
  }

  std::array<std::unique_ptr<ServerProcess>, 2> others_;
};

// The same post reaches two servers at the same moment: one accepts it, the other refuses it as
// any stale turn; a poll at either shows the accepted turn within a second.
TEST_F(ClusterTest, TheSameTurnPostedToTwoServersAtOnceIsAcceptedOnce) {
  const std::array<ServerProcess*, 2> both = {&server_, others_[0].get()};
  const NetDataLogin host = Guest();
  const NetDataLogin guest = Guest();
  const std::string id = Make(host, 2, false);
  via_ = {both[1]};
  ASSERT_EQ(Join(guest, id).dataconnect, "700") << "a game made at another server";
  std::vector<Device> devices = {DeviceOf(host, 0, 5), DeviceOf(guest, 1, 5)};
  int raced = 0;
  bool finished = false;
  while (raced < 8 && !finished) {
    for (Device& device : devices) {
      via_ = {both[static_cast<size_t>(raced) % 2]};
      const std::optional<GameState> state = AtRest(device.login, id);
      ASSERT_TRUE(state);
      finished = state->gameTurn.gameFinishStatus.finishgame > 0;
      if (finished) break;
      const std::optional<GameState> post = device.Act(*state);
      if (!post) continue;
      std::array<HttpResult, 2> replies;
      {
        std::latch ready(2);
        std::vector<std::jthread> posters;
        for (size_t i = 0; i < both.size(); ++i) {
          posters.emplace_back([&, i] {
            Client client(both[i]->Port());
            ready.arrive_and_wait();
            replies[i] = client.Post(kGame + "gameturn.php" + kStamp,
                                     {{"secret_code", kSecret}, {"data", json::ToText(*post)}});
          });
        }
      }
      std::array<DataConnect, 2> said;
      for (size_t i = 0; i < both.size(); ++i)
        ASSERT_TRUE(json::FromText(replies[i].body, said[i])) << replies[i].body;
      ASSERT_NE(said[0].error == "0", said[1].error == "0")
          << "one of " << replies[0].body << " and " << replies[1].body;
      const DataConnect& accepted = said[0].error == "0" ? said[0] : said[1];
      EXPECT_EQ((said[0].error == "0" ? said[1] : said[0]).error, codes::kTurnRefused);
      for (ServerProcess* server : both) {
        via_ = {server};
        EXPECT_TRUE(Eventually(
            [&] {
              const std::optional<GameState> seen = Table(device.login, id);
              return seen && seen->gameTurn.gameturnindex >= accepted.index;
            },
            1.0))
            << "turn " << accepted.index << " not shown within a second";
      }
      ++raced;
    }
  }
  EXPECT_GE(raced, 4);
  EXPECT_EQ(ConsecutiveTurns(id), 1) << "one stored state per turn";
}

// The only server that does a game's due work is killed as a bot's move falls due: another
// takes it on within two seconds, the game ends, every step was stored once and every score is
// credited once.
TEST_F(ClusterTest, AKilledServersDueWorkIsCarriedOnAndEveryScoreCreditedOnce) {
  // A bot's move comes a while after the turn, so that the kill falls before it.
  std::vector<std::string> flags = Flags();
  flags.push_back("--server-step-ms=150");
  ASSERT_TRUE(server_.Stop(SIGTERM));
  ASSERT_TRUE(server_.Start(flags)) << server_.Log();
  // Stopped, the others do nothing until the kill.
  for (auto& other : others_)
    ASSERT_EQ(kill(other->Pid(), SIGSTOP), 0);
  const std::vector<NetDataLogin> logins = {Guest(), Guest()};
  const std::string id = Make(logins[0], 3, true);
  ASSERT_EQ(Join(logins[1], id).dataconnect, "700");
  std::vector<Device> devices = {DeviceOf(logins[0], 0, 9), DeviceOf(logins[1], 1, 9)};
  int32_t posted = 0;
  for (int tries = 0; tries < 20; ++tries) {
    Play(devices, id, [&](const GameState& s, const HttpResult& r, const Device&) {
      DataConnect reply;
      posted = json::FromText(r.body, reply) && reply.error == "0" ? reply.index : 0;
      return posted > 0 && s.gameTurn.gameturnindex >= 4;
    });
    const std::optional<GameState> now = Table(logins[0], id);
    ASSERT_TRUE(now);
    ASSERT_EQ(now->gameTurn.gameFinishStatus.finishgame, 0) << "the game ended before the kill";
    if (now->gameTurn.gameturnindex == posted && ServersStep(*now)) break;
    posted = 0;
  }
  ASSERT_GT(posted, 0) << "no bot's move fell due after a post";
  ASSERT_TRUE(server_.Stop(SIGKILL));
  const auto killed = std::chrono::steady_clock::now();
  for (auto& other : others_)
    ASSERT_EQ(kill(other->Pid(), SIGCONT), 0);
  via_ = {others_[0].get(), others_[1].get()};
  ASSERT_TRUE(Eventually(
      [&] {
        const std::optional<GameState> seen = Table(logins[0], id);
        return seen && seen->gameTurn.gameturnindex > posted;
      },
      5))
      << others_[0]->Log();
  EXPECT_LT(std::chrono::steady_clock::now() - killed, std::chrono::seconds(2))
      << "the bot's move came late";

  const GameState last = Play(devices, id);
  ASSERT_GT(last.gameTurn.gameFinishStatus.finishgame, 0);
  // Each turn stored once, one after the other, up to the last.
  EXPECT_EQ(ConsecutiveTurns(id), 1);
  EXPECT_EQ(StoredTurns(id), last.gameTurn.gameturnindex);
  // A player's statistics count each of the game's credits of his seat, once.
  for (const NetDataLogin& login : logins) {
    const std::optional<Player> data = AccountData(login);
    ASSERT_TRUE(data);
    int32_t counted = 0;
    for (const DataTopScore::Data& row : data->datatopscore.datalist)
      counted += row.win + row.lose;
    const int64_t credits =
        server_.Number("SELECT COUNT(*) FROM score_credits WHERE game_id = " + id +
                       " AND account_id = " + login.netindex);
    EXPECT_LE(credits, 1);
    EXPECT_EQ(counted, credits) << "account " << login.netindex;
  }
  EXPECT_GE(server_.Number("SELECT COUNT(*) FROM score_credits WHERE game_id = " + id), 1);
}

// A chat message said at one server reaches each player once whichever servers his polls
// reach; a player heard only by another server than the one that works on the game has not
// left, and one who stops polling has.
TEST_F(ClusterTest, ChatAndWhoIsThereReachAcrossServers) {
  const std::vector<ServerProcess*> all = {&server_, others_[0].get(), others_[1].get()};
  via_ = all;
  const NetDataLogin a = Guest();
  const NetDataLogin b = Guest();
  const std::string id = Make(a, 2, true);
  ASSERT_EQ(Join(b, id).dataconnect, "700");
  ASSERT_EQ(Say(a, id, "Thank you").body, "0");
  for (const NetDataLogin& reader : {a, b}) {
    int shown = 0;
    for (size_t poll = 0; poll < 2 * all.size(); ++poll) {
      const std::optional<GameState> state = Table(reader, id);
      ASSERT_TRUE(state);
      shown += state->gameTurn.gameMessage.text == "Thank you" ? 1 : 0;
    }
    EXPECT_EQ(shown, 1) << "account " << reader.netindex;
  }
  // Longer than the leave-after time, each at a server of his own.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  std::optional<GameState> state;
  while (std::chrono::steady_clock::now() < until) {
    via_ = {all[1]};
    ASSERT_TRUE(Table(b, id));
    via_ = {all[2]};
    state = Table(a, id);
    ASSERT_TRUE(state);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  for (const Player& seat : state->players.playerslist)
    EXPECT_NE(seat.netdatalogin.status, PlayerNetStatus::leftgame) << seat.dataplayer.playerindex;
  EXPECT_TRUE(Eventually(
      [&] {
        state = Table(a, id);
        return state &&
               state->players.playerslist[1].netdatalogin.status == PlayerNetStatus::leftgame;
      },
      10))
      << "b stopped polling";
}

} // namespace
} // namespace durak::server::testing
