// Posted turns under load: two-person games without bots, made at 127.0.0.1:PORT (a server or
// the proxy in front of several) and played to their ends by devices that compute their moves
// with the rules engine, as fast as the server answers (every 10 ms while the server's own step
// is due). Prints what was posted, accepted and
// polled, so that a caller that reads the server's CPU time or the database's statement counts
// around the run can divide them by the turns. No game begins after two minutes, and none is
// played for longer than one.
//
//   turn_load PORT SECRET GAMES THREADS

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/device_player.h"
#include "server/game_calls.h"

using namespace durak;
using namespace durak::server::testing;

namespace {

class Calls : public GameCalls {
public:
  Calls(uint16_t port, std::string secret) : port_(port), secret_(std::move(secret)) {}
  HttpResult Post(const std::string& path, Fields fields) override {
    fields.insert(fields.begin(), {"secret_code", secret_});
    if (!client_ || !client_->Connected()) client_ = std::make_unique<Client>(port_);
    return client_->Post(path + kStamp, fields);
  }

private:
  uint16_t port_;
  std::string secret_;
  std::unique_ptr<Client> client_;
};

struct Counts {
  std::atomic<int64_t> posted = 0, accepted = 0, polls = 0, failed = 0, games = 0, lateJoins = 0;
};

// Plays `games` games one after the other on one connection; none begins after `stop`.
void PlayGames(uint16_t port, const std::string& secret, int games, uint64_t seed,
               std::chrono::steady_clock::time_point stop, Counts& counts) {
  Calls calls(port, secret);
  for (int g = 0; g < games && std::chrono::steady_clock::now() < stop; ++g) {
    const NetDataLogin host = calls.Guest(), guest = calls.Guest();
    const std::string id = calls.Make(host, 2, false);
    // The server that answers the join may not have heard of the game yet.
    bool joined = calls.Join(guest, id).dataconnect == "700";
    for (int tries = 0; tries < 40 && !joined; ++tries) {
      ++counts.lateJoins;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      joined = calls.Join(guest, id).dataconnect == "700";
    }
    if (!joined) {
      ++counts.failed;
      continue;
    }
    std::vector<NetDataLogin> logins = {host, guest};
    std::vector<test::DevicePlayer> devices(2);
    for (int32_t seat = 0; seat < 2; ++seat) {
      devices[seat].seat = seat;
      devices[seat].choice = SeededRandom(seed * 1000 + static_cast<uint64_t>(g * 2 + seat));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool over = false;
    while (!over && std::chrono::steady_clock::now() < deadline) {
      bool posted = false;
      for (size_t i = 0; i < devices.size() && !over; ++i) {
        const std::optional<GameState> state = calls.Table(logins[i], id);
        ++counts.polls;
        if (!state) {
          ++counts.failed;
          continue;
        }
        over = state->gameTurn.gameFinishStatus.finishgame > 0;
        const std::optional<GameState> post = devices[i].Act(*state);
        if (!post) continue;
        ++counts.posted;
        posted = true;
        counts.accepted += GameCalls::Accepted(calls.Turn(*post));
      }
      // Waiting for the server's own step: poll again a little later, not flat out.
      if (!posted) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    counts.games += over;
  }
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: turn_load PORT SECRET GAMES THREADS\n");
    return 2;
  }
  const auto port = static_cast<uint16_t>(std::atoi(argv[1]));
  const std::string secret = argv[2];
  const int games = std::atoi(argv[3]);
  const int threads = std::atoi(argv[4]);
  Counts counts;
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> players;
  for (int t = 0; t < threads; ++t) {
    const int mine = games / threads + (t < games % threads ? 1 : 0);
    players.emplace_back(PlayGames, port, secret, mine, static_cast<uint64_t>(t + 1),
                         start + std::chrono::seconds(120), std::ref(counts));
  }
  for (std::thread& player : players)
    player.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "games ended: %lld of %d\nturns posted: %lld\nturns accepted: %lld\n"
      "polls: %lld\nfailed requests: %lld\njoins tried again: %lld\nseconds: %.1f\n",
      static_cast<long long>(counts.games.load()), games,
      static_cast<long long>(counts.posted.load()), static_cast<long long>(counts.accepted.load()),
      static_cast<long long>(counts.polls.load()), static_cast<long long>(counts.failed.load()),
      static_cast<long long>(counts.lateJoins.load()), seconds);
  return counts.games.load() == games ? 0 : 1;
}
