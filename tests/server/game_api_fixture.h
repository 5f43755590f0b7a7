#pragma once
// The game endpoints' test fixture: the real durak-server on 127.0.0.1 in the test's own
// directory, the game calls to it (or to the servers a test names), and devices that play whole
// games against it with the rules engine as the app computes them.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/random.h"
#include "device_player.h"
#include "game_calls.h"
#include "model/enums.h"
#include "model/game_state.h"
#include "model/net_records.h"
#include "server/api/text_rules.h"
#include "server_process.h"

namespace durak::server::testing {

// A device logged in as `login`; `game` is the game it plays when not the one Play was given.
struct Device : durak::test::DevicePlayer {
  NetDataLogin login;
  std::string game;
};

class GameApiTest : public ::testing::Test, protected GameCalls {
protected:
  void SetUp() override { ASSERT_TRUE(server_.Start(Flags())) << server_.Log(); }

  // The devices here poll as fast as the server answers, far above any real client's pace.
  std::vector<std::string> Flags() const {
    return {"--lobby-wait=1", "--leave-after=3", "--rate-connection=0", "--rate-address=0",
            "--rate-account=0"};
  }

  // To the servers `via_` names, each request to the next; the test's own server when none.
  HttpResult Post(const std::string& path, Fields fields) override {
    const uint16_t port = (via_.empty() ? server_ : *via_[nextVia_++ % via_.size()]).Port();
    if (!client_ || !client_->Connected() || clientPort_ != port) {
      client_ = std::make_unique<Client>(port);
      clientPort_ = port;
    }
    return PostOn(*client_, path, std::move(fields));
  }

  // Polls the table of `id` for `login` every half second on a connection of its own, as the app
  // does, until the thread is stopped.
  std::jthread KeepPolling(const NetDataLogin& login, const std::string& id) {
    return std::jthread([this, login, id](std::stop_token stop) {
      std::unique_ptr<Client> own;
      while (!stop.stop_requested()) {
        if (!own || !own->Connected()) own = std::make_unique<Client>(server_.Port());
        PostOn(*own, kGame + "gametable.php",
               {{"game_id", id},
                {"turnscount", "0"},
                {"regtoken", login.regtoken},
                {"netindex", login.netindex}});
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
      }
    });
  }

  // Every device polls and posts what it computes, until its game is finished (game `id`, or
  // the device's own `game`) or `stop` says so; the last state of `id` polled. Refusals are
  // expected only when the server took a round step or a bot move before a device's post came
  // in, so a game that stalls fails the test.
  GameState
  Play(std::vector<Device>& devices, const std::string& id,
       const std::function<bool(const GameState&, const HttpResult&, const Device&)>& stop = {}) {
    GameState last;
    std::vector<bool> over(devices.size(), false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (std::chrono::steady_clock::now() < deadline) {
      for (size_t i = 0; i < devices.size(); ++i) {
        if (over[i]) continue;
        Device& device = devices[i];
        const std::string& game = device.game.empty() ? id : device.game;
        std::optional<GameState> state = Table(device.login, game);
        if (!state) {
          ADD_FAILURE() << "poll failed";
          return last;
        }
        if (game == id) last = *state;
        if (state->gameTurn.gameFinishStatus.finishgame > 0) {
          over[i] = true;
          if (std::all_of(over.begin(), over.end(), [](bool b) { return b; })) return last;
          continue;
        }
        std::optional<GameState> post = device.Act(*state);
        if (!post) continue;
        HttpResult reply = Turn(*post);
        EXPECT_EQ(reply.status, 200) << reply.body;
        if (stop && stop(*state, reply, device)) return last;
      }
    }
    ADD_FAILURE() << server_.Log() << "a game did not end; last turn of " << id << ": "
                  << last.gameTurn.gameturnindex;
    return last;
  }

  // A chat message to everybody at the table.
  HttpResult Say(const NetDataLogin& from, const std::string& id, const std::string& text) {
    return Post(kGame + "gamemessage.php", {{"message", text},
                                            {"tonetindex", "0"},
                                            {"fromindex", from.netindex},
                                            {"game_id", id},
                                            {"regtoken", from.regtoken}});
  }

  // Asks done() every 50 ms until it holds or `seconds` have gone; whether it came to hold.
  static bool Eventually(const std::function<bool()>& done, double seconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(seconds));
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }

  // The game's state once the server has taken its due round steps: a person to move, or the
  // end. Right after a turn that closes a round, a poll still shows the round before its step.
  std::optional<GameState> AtRest(const NetDataLogin& login, const std::string& id) {
    std::optional<GameState> state;
    const bool rested = Eventually([&] {
      state = Table(login, id);
      return state && (state->gameTurn.gameturnevent == GameTurnEvent::turnplayers ||
                       state->gameTurn.gameFinishStatus.finishgame > 0);
    });
    return rested ? state : std::nullopt;
  }

  // The turns the server has stored for a game, read from its database without a request (a
  // request would itself move the game on).
  int64_t StoredTurns(const std::string& id) const {
    return server_.Number("SELECT count(*) FROM game_history WHERE game_id = " +
                          std::to_string(ParseId(id).value_or(-1)));
  }

  Device DeviceOf(const NetDataLogin& login, int32_t seat, uint64_t seed) {
    Device device;
    device.login = login;
    device.seat = seat;
    device.choice = SeededRandom(seed * 131 + static_cast<uint64_t>(seat));
    return device;
  }

  ServerProcess server_;
  std::unique_ptr<Client> client_;
  uint16_t clientPort_ = 0;
  std::vector<ServerProcess*> via_;
  size_t nextVia_ = 0;
};

} // namespace durak::server::testing
