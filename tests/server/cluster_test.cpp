// Three durak-server processes on one PostgreSQL database behind HAProxy with deploy/'s
// configuration, all on 127.0.0.1. Devices whose every request goes through the proxy play whole
// games while consecutive requests land on different servers; the same turn posted to two
// servers at once goes in once; one server is killed with SIGKILL in the middle and started
// again. The database then shows every game at its end, every accepted turn where it was
// accepted, each stored step one legal step from the one before, and every score credited once.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <latch>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/json.h"
#include "device_player.h"
#include "game_calls.h"
#include "model/enums.h"
#include "model/game_state.h"
#include "server/api/text_rules.h"
#include "server/games/history_codec.h"
#include "server/games/referee.h"
#include "server/games/score_credit.h"
#include "server/store/open_store.h"
#include "server_process.h"

extern char** environ;

namespace durak::server::testing {
namespace {

using Clock = std::chrono::steady_clock;

// A port on 127.0.0.1 that nothing listens on right now.
uint16_t FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t size = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

// deploy/durak-proxy in front of the given servers, in a process group of its own so that
// nothing of it outlives the test. The limits per client address are lifted: every device here
// is on 127.0.0.1.
class Proxy {
public:
  Proxy() : port_(FreePort()) {
    char pattern[] = "/tmp/durak-proxy-test-XXXXXX";
    dir_ = mkdtemp(pattern);
  }
  ~Proxy() {
    Stop();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  Proxy(const Proxy&) = delete;
  Proxy& operator=(const Proxy&) = delete;

  uint16_t Port() const { return port_; }

  // False when it does not answer /health within ten seconds.
  bool Start(const std::vector<uint16_t>& servers) {
    std::vector<std::string> args = {DURAK_SOURCE_DIR "/deploy/durak-proxy", "--listen",
                                     "127.0.0.1:" + std::to_string(port_)};
    for (uint16_t port : servers)
      args.push_back("127.0.0.1:" + std::to_string(port));
    std::vector<std::string> env = {"DURAK_PROXY_RATE_ADDRESS=1000000",
                                    "DURAK_PROXY_CONNECTIONS_PER_ADDRESS=1000000"};
    for (char** e = environ; *e; ++e)
      env.emplace_back(*e);
    std::vector<char*> argv, envp;
    for (auto& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env)
      envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = (dir_ / "proxy.log").string();
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    const int rc = posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0) {
      pid_ = -1;
      return false;
    }
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
      Client client(port_);
      if (client.Connected() && client.Get("/health").status == 200) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  std::string Log() const {
    std::ifstream in(dir_ / "proxy.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

private:
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(8);
    while (Clock::now() < deadline && waitpid(pid_, nullptr, WNOHANG) != pid_)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(-pid_, SIGKILL); // whatever of the group is left
    waitpid(pid_, nullptr, WNOHANG);
    pid_ = -1;
  }

  std::filesystem::path dir_;
  uint16_t port_;
  pid_t pid_ = -1;
};

// One of the games played through the proxy, and its seated people.
struct Table {
  std::string id;
  int32_t seats = 2;
  bool bots = false;
  std::vector<durak::test::DevicePlayer> devices;
  std::vector<NetDataLogin> logins; // by device
  std::vector<bool> over;           // by device: it polled the end
  bool Over() const {
    return std::all_of(over.begin(), over.end(), [](bool b) { return b; });
  }
};

// A turn a server said it took.
struct AcceptedTurn {
  std::string game;
  int32_t turn = 0; // the turn number the post made
  int32_t seat = 0;
  GameState posted;
};

// What a stored step is compared on: what the rules decide, without the clock.
GameState WithoutClock(GameState state) {
  state.gameTurn.timestreamsecond = 0;
  state.gameTurn.datetimestart.reset();
  state.gameTurn.gameMessage = {};
  for (Player& player : state.players.playerslist)
    player.datagamescore.date.clear();
  return state;
}

// Whether `after` is where one step from `before` leads: a person's move, a bot's, a round step,
// the automatic Take or Pass. A fresh deal draws new cards and is taken as it is.
bool OneStep(const GameState& before, const GameState& after, RepeatedPositions& positions) {
  std::vector<games::Step> steps;
  {
    games::Referee referee(before, positions);
    for (const bool timeUp : {false, true})
      if (std::optional<games::Step> step = referee.ServerStep(timeUp)) steps.push_back(*step);
    for (int32_t seat = 0; seat < before.players.Count(); ++seat)
      for (const games::Step& step : referee.StepsOf(seat))
        steps.push_back(step);
  }
  const GameState wanted = WithoutClock(after);
  for (const games::Step& step : steps) {
    if (step.kind == games::StepKind::PrepareCards) return true;
    games::Referee referee(before, positions);
    games::Referee::Outcome outcome = referee.Apply(step);
    if (WithoutClock(outcome.state) == wanted) {
      if (outcome.positions) positions = std::move(*outcome.positions);
      return true;
    }
  }
  return false;
}

// An account's points, wins and losses in the score table.
struct Earned {
  int64_t exp = 0;
  int32_t win = 0, lose = 0;
  friend bool operator==(const Earned&, const Earned&) = default;
};

// A seat's cards in a fixed order, to compare hands that a device and the server sort apart.
std::vector<Card> Sorted(std::vector<Card> cards) {
  std::sort(cards.begin(), cards.end(),
            [](const Card& a, const Card& b) { return a.cardindex < b.cardindex; });
  return cards;
}

class ServersBehindProxyTest : public ::testing::Test {
protected:
  static constexpr int kServers = 3;
  static constexpr int kGames = 50;
  static constexpr int kDrivers = 10; // threads that play the games, each on its own connection
  static constexpr int kKilled = 1;   // the server killed in the middle

  void SetUp() override {
    for (int i = 0; i < kServers; ++i) {
      servers_.push_back(std::make_unique<ServerProcess>(postgres_.Url()));
      ASSERT_TRUE(servers_.back()->Start(Flags())) << servers_.back()->Log();
      ports_.push_back(servers_.back()->Port());
    }
    ASSERT_TRUE(proxy_.Start(ports_)) << proxy_.Log();
  }

  // The flags of server `i`; the port once it has one, so that a restart comes back to it.
  std::vector<std::string> Flags(int i = -1) const {
    std::vector<std::string> flags = {
        "--trusted-proxy=127.0.0.1",   "--lobby-wait=1",         "--leave-after=20",
        "--rate-connection=0",         "--rate-address=0",       "--rate-account=0",
        "--connections-per-address=0", "--logins-per-address=0", "--games-per-address=0",
        "--games-per-account=0"};
    if (i >= 0) flags.push_back("--listen=127.0.0.1:" + std::to_string(ports_[i]));
    return flags;
  }

  // What to look at when something failed: the proxy's view of the servers going down and up,
  // and the end of each server's log.
  std::string Logs() const {
    std::string text;
    std::istringstream proxy(proxy_.Log());
    for (std::string line; std::getline(proxy, line);)
      if (line.starts_with("Server ")) text += line + "\n";
    for (const auto& server : servers_) {
      std::vector<std::string> lines;
      std::istringstream log(server->Log());
      for (std::string line; std::getline(log, line);)
        lines.push_back(line);
      text += "--- the end of a server's log:\n";
      for (size_t i = lines.size() > 40 ? lines.size() - 40 : 0; i < lines.size(); ++i)
        text += lines[i] + "\n";
    }
    return text;
  }

  // Makes game `n` of the mix through the proxy: two to four seats; every other game admits
  // bots and seats fewer people than it has seats, the bots taking the rest after the lobby
  // wait; every fourth pair of games is a transfer game.
  Table MakeTable(GameCalls& calls, int n) {
    Table table;
    table.seats = 2 + n % 3;
    table.bots = n % 2 == 1;
    const int32_t people = table.bots ? 1 + (n / 2) % (table.seats - 1) : table.seats;
    for (int32_t seat = 0; seat < people; ++seat)
      table.logins.push_back(calls.Guest());
    table.id = calls.Make(table.logins[0], table.seats, table.bots, n % 8 >= 6);
    for (int32_t seat = 0; seat < people; ++seat) {
      // Made on one server, joined on the next: it must know the game at once. When it does
      // not, the join is counted and tried again, so that the rest still gets played.
      if (seat > 0 && calls.Join(table.logins[seat], table.id).dataconnect != "700") {
        ++lateJoins_;
        bool joined = false;
        for (int tries = 0; tries < 40 && !joined; ++tries) {
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
          joined = calls.Join(table.logins[seat], table.id).dataconnect == "700";
        }
        EXPECT_TRUE(joined) << "game " << table.id << " seat " << seat;
      }
      durak::test::DevicePlayer device;
      device.seat = seat;
      device.choice = SeededRandom(static_cast<uint64_t>(n) * 131 + static_cast<uint64_t>(seat));
      table.devices.push_back(device);
    }
    table.over.assign(table.devices.size(), false);
    return table;
  }

  // One round over the table's devices: each polls and posts what it computes. A post that got
  // no answer may or may not have gone in: the device acts again on what it polls next.
  void PlayRound(CallsTo& calls, Table& table) {
    for (size_t i = 0; i < table.devices.size(); ++i) {
      if (table.over[i]) continue;
      durak::test::DevicePlayer& device = table.devices[i];
      const std::optional<GameState> state = calls.Table(table.logins[i], table.id);
      if (!state) {
        ++failedPolls_;
        continue;
      }
      if (state->gameTurn.gameFinishStatus.finishgame > 0) {
        table.over[i] = true;
        finishedGames_ += table.Over();
        continue;
      }
      const int32_t seen = device.turnscount;
      const std::optional<GameState> post = device.Act(*state);
      if (!post) continue;
      const HttpResult reply = calls.Turn(*post);
      DataConnect answer;
      if (reply.status != 200 || !json::FromText(reply.body, answer)) {
        ++failedPosts_;
        device.turnscount = seen;
        continue;
      }
      if (answer.error != "0") continue; // the server took a step of its own first
      std::lock_guard lock(acceptedMutex_);
      accepted_.push_back({table.id, post->gameTurn.gameturnindex + 1, device.seat, *post});
      if (restarted_ && reply.answeredBy == "durak" + std::to_string(kKilled + 1))
        ++acceptedByRestarted_;
    }
  }

  // Plays `tables` on its own connection to the proxy until each is over or the deadline comes.
  void Drive(std::vector<Table*> tables, Clock::time_point deadline, CallsTo& calls) {
    while (Clock::now() < deadline) {
      bool open = false;
      for (Table* table : tables) {
        if (table->Over()) continue;
        open = true;
        PlayRound(calls, *table);
      }
      if (!open) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  TestPostgres postgres_;
  std::vector<std::unique_ptr<ServerProcess>> servers_;
  std::vector<uint16_t> ports_;
  Proxy proxy_;
  std::mutex acceptedMutex_;
  std::vector<AcceptedTurn> accepted_;
  std::atomic<int> failedPolls_ = 0, failedPosts_ = 0, acceptedByRestarted_ = 0;
  std::atomic<int> finishedGames_ = 0;
  int lateJoins_ = 0; // joins refused right after the making
  std::atomic<bool> restarted_ = false;
};

TEST_F(ServersBehindProxyTest, GamesEndOnceAcrossServersThroughAKill) {
  // Round-robin: with nothing else going on, each request goes to the next server.
  {
    Client client(proxy_.Port());
    std::vector<std::string> order;
    for (int i = 0; i < 3 * kServers; ++i)
      order.push_back(client.Get("/health").answeredBy);
    for (size_t i = 1; i < order.size(); ++i)
      EXPECT_NE(order[i], order[i - 1]) << "request " << i;
    EXPECT_EQ(std::set<std::string>(order.begin(), order.end()).size(), size_t{kServers});
  }

  CallsTo maker(proxy_.Port());
  std::vector<Table> tables;
  for (int n = 0; n < kGames; ++n)
    tables.push_back(MakeTable(maker, n));
  ASSERT_FALSE(HasFailure()) << Logs();
  EXPECT_EQ(lateJoins_, 0) << "joins on another server right after the making were refused";

  // The same turn posted at the same moment straight to two servers goes in once. Game 0 has
  // two people and no bots: a person is on move at every turn that is not a round step.
  {
    Table& table = tables[0];
    std::vector<std::unique_ptr<CallsTo>> direct;
    for (uint16_t port : ports_)
      direct.push_back(std::make_unique<CallsTo>(port));
    int doubled = 0;
    for (int tries = 0; tries < 200 && doubled < 10; ++tries) {
      for (size_t i = 0; i < table.devices.size() && doubled < 10; ++i) {
        const std::optional<GameState> state = maker.Table(table.logins[i], table.id);
        ASSERT_TRUE(state) << Logs();
        ASSERT_EQ(state->gameTurn.gameFinishStatus.finishgame, 0);
        const std::optional<GameState> post = table.devices[i].Act(*state);
        if (!post) continue;
        CallsTo& first = *direct[static_cast<size_t>(doubled) % direct.size()];
        CallsTo& second = *direct[static_cast<size_t>(doubled + 1) % direct.size()];
        std::latch go(2);
        std::array<HttpResult, 2> replies;
        std::jthread a([&] {
          go.arrive_and_wait();
          replies[0] = first.Turn(*post);
        });
        std::jthread b([&] {
          go.arrive_and_wait();
          replies[1] = second.Turn(*post);
        });
        a.join();
        b.join();
        // A post refused because the server had taken a round step first is refused by both.
        const int in = GameCalls::Accepted(replies[0]) + GameCalls::Accepted(replies[1]);
        EXPECT_EQ(in, 1) << replies[0].body << " / " << replies[1].body;
        if (in == 1) {
          accepted_.push_back(
              {table.id, post->gameTurn.gameturnindex + 1, table.devices[i].seat, *post});
        }
        ++doubled;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(doubled, 10);
  }

  // Every game to its end through the proxy; one server killed once a few hundred turns are in,
  // and started again on its port a little later.
#if defined(__SANITIZE_ADDRESS__)
  const auto deadline = Clock::now() + std::chrono::seconds(180);
#else
  const auto deadline = Clock::now() + std::chrono::seconds(60);
#endif
  std::vector<std::unique_ptr<CallsTo>> calls;
  std::vector<std::jthread> drivers;
  for (int d = 0; d < kDrivers; ++d) {
    std::vector<Table*> mine;
    for (int n = d; n < kGames; n += kDrivers)
      mine.push_back(&tables[static_cast<size_t>(n)]);
    calls.push_back(std::make_unique<CallsTo>(proxy_.Port()));
    drivers.emplace_back([this, mine, deadline, &c = *calls.back()] { Drive(mine, deadline, c); });
  }
  const auto acceptedCount = [this] {
    std::lock_guard lock(acceptedMutex_);
    return accepted_.size();
  };
  while (acceptedCount() < 400 && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(servers_[kKilled]->Stop(SIGKILL));
  const auto killedAt = Clock::now();
  EXPECT_LT(finishedGames_.load(), kGames / 2) << "killed in the middle";
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  const size_t acceptedWhileDown = acceptedCount();
  ASSERT_TRUE(servers_[kKilled]->Start(Flags(kKilled))) << servers_[kKilled]->Log();
  restarted_ = true;
  for (std::jthread& driver : drivers)
    driver.join();
  const double downSeconds = std::chrono::duration<double>(Clock::now() - killedAt).count();

  for (const Table& table : tables)
    EXPECT_TRUE(table.Over()) << "game " << table.id << " did not end";
  EXPECT_GT(acceptedByRestarted_.load(), 0) << "the restarted server answered no accepted turn";
  // Each device's consecutive requests went to different servers, mostly, and to all of them.
  for (const auto& c : calls) {
    const std::vector<std::string>& by = c->answeredBy;
    size_t changes = 0;
    for (size_t i = 1; i < by.size(); ++i)
      changes += by[i] != by[i - 1];
    EXPECT_GT(changes * 2, by.size()) << "consecutive requests mostly on one server";
    std::set<std::string> answering(by.begin(), by.end());
    answering.erase(""); // the proxy's own answer while no server was up for it
    EXPECT_EQ(answering.size(), size_t{kServers});
  }
  std::printf("%zu turns accepted (%zu before the restart), %d polls and %d posts unanswered; "
              "%.1f s after the kill\n",
              accepted_.size(), acceptedWhileDown, failedPolls_.load(), failedPosts_.load(),
              downSeconds);

  // The database: every game ended, its history a chain of single steps, every accepted turn
  // there as it was posted, every score credited once.
  for (auto& server : servers_)
    ASSERT_TRUE(server->Stop(SIGTERM));
  std::string error;
  std::unique_ptr<Store> store = OpenStore(postgres_.Url(), 2, false, error);
  ASSERT_TRUE(store) << error;
  std::map<std::string, std::vector<GameState>> histories;
  for (const Table& table : tables) {
    SCOPED_TRACE("game " + table.id);
    const std::vector<Store::HistoryRow> rows = store->GameHistory(*ParseId(table.id));
    for (size_t i = 0; i < rows.size(); ++i)
      ASSERT_EQ(rows[i].turn, static_cast<int32_t>(i) + 1);
    std::optional<std::vector<GameState>> states = DecodeHistory(rows);
    ASSERT_TRUE(states && !states->empty());
    ASSERT_GT(states->back().gameTurn.gameFinishStatus.finishgame, 0);
    RepeatedPositions positions;
    for (size_t k = 1; k < states->size(); ++k)
      EXPECT_TRUE(OneStep((*states)[k - 1], (*states)[k], positions)) << "turn " << k + 1;
    histories[table.id] = std::move(*states);
  }
  for (const AcceptedTurn& turn : accepted_) {
    const std::vector<GameState>& history = histories[turn.game];
    ASSERT_LE(static_cast<size_t>(turn.turn), history.size()) << turn.game;
    const GameState& stored = history[static_cast<size_t>(turn.turn - 1)];
    EXPECT_EQ(stored.cardsonfield.fieldlist, turn.posted.cardsonfield.fieldlist)
        << "game " << turn.game << " turn " << turn.turn;
    EXPECT_EQ(Sorted(stored.cardsonfield.Hand(turn.seat)->cardslist),
              Sorted(turn.posted.cardsonfield.Hand(turn.seat)->cardslist))
        << "game " << turn.game << " turn " << turn.turn;
  }
  // Each account played one game: its statistics are what that game's steps earned it.
  std::map<int64_t, Earned> earned, credited;
  for (const auto& [id, history] : histories) {
    for (size_t k = 1; k < history.size(); ++k) {
      for (const SeatCredit& credit : CreditsOfStep(history[k - 1], history[k])) {
        Earned& e = earned[credit.account];
        e.exp += credit.points;
        (credit.won ? e.win : e.lose) += 1;
      }
    }
  }
  const std::optional<std::vector<std::string>> rows =
      postgres_.Query("SELECT account_id || ' ' || data FROM statistics WHERE scorename = 'durak'",
                      servers_[0]->Dir() / "query.sql");
  ASSERT_TRUE(rows);
  for (const std::string& row : *rows) {
    const size_t space = row.find(' ');
    DataTopScore stats;
    ASSERT_TRUE(json::FromText(row.substr(space + 1), stats)) << row;
    for (const DataTopScore::Data& data : stats.datalist) {
      if (data.field != kScoreField) continue;
      Earned& c = credited[std::stoll(row.substr(0, space))];
      c.exp += data.exp;
      c.win += data.win;
      c.lose += data.lose;
    }
  }
  std::erase_if(credited, [](const auto& entry) { return entry.second == Earned{}; });
  EXPECT_GE(earned.size(), size_t{kGames / 2});
  EXPECT_EQ(credited.size(), earned.size());
  for (const auto& [account, e] : earned) {
    EXPECT_TRUE(credited[account] == e)
        << "account " << account << ": earned " << e.exp << "/" << e.win << "/" << e.lose
        << ", credited " << credited[account].exp << "/" << credited[account].win << "/"
        << credited[account].lose;
  }
  if (HasFailure()) std::fprintf(stderr, "%s", Logs().c_str());
}

// Three servers as the README starts them: the proxy trusted to name the client, the servers'
// limits per client address on (two waiting games per address here). Clients come from addresses
// of their own on 127.0.0.0/8.
class ClientsBehindProxyTest : public ::testing::Test {
protected:
  static constexpr int kServers = 3;
  static constexpr int kGamesPerAddress = 2;

  void SetUp() override {
    for (int i = 0; i < kServers; ++i) {
      servers_.push_back(std::make_unique<ServerProcess>(postgres_.Url()));
      ASSERT_TRUE(servers_.back()->Start({"--trusted-proxy=127.0.0.1",
                                          "--games-per-address=" + std::to_string(kGamesPerAddress),
                                          "--games-per-account=0"}))
          << servers_.back()->Log();
      ports_.push_back(servers_.back()->Port());
    }
    ASSERT_TRUE(proxy_.Start(ports_)) << proxy_.Log();
  }

  // Whether `calls` made a waiting game for `host`; anything but a made game or the refusal of
  // one is a failure.
  static bool Made(CallsTo& calls, const NetDataLogin& host) {
    const HttpResult r = calls.MakeRaw(host, GameCalls::Settings(2, false));
    if (r.status == 200) return true;
    EXPECT_EQ(r.body, "1003") << r.status;
    return false;
  }

  TestPostgres postgres_;
  std::vector<std::unique_ptr<ServerProcess>> servers_;
  std::vector<uint16_t> ports_;
  Proxy proxy_;
};

TEST_F(ClientsBehindProxyTest, OneAddressCannotTakeEveryWaitingGame) {
  // Each server counts the games made through it, so one address gets at most the servers' caps
  // together, whatever it writes into X-Forwarded-For.
  constexpr int kMost = kServers * kGamesPerAddress;
  CallsTo flood(proxy_.Port(), "127.0.0.2");
  flood.forwardedFor = "127.0.0.3";
  const NetDataLogin host = flood.Guest();
  int made = 0;
  for (int i = 0; i < kMost + kServers; ++i)
    made += Made(flood, host);
  EXPECT_GE(made, kGamesPerAddress);
  EXPECT_LE(made, kMost);

  // Straight to a server the header names nobody: the peer is not the proxy.
  for (uint16_t port : ports_) {
    CallsTo direct(port, "127.0.0.2");
    for (int i = 0; i < kGamesPerAddress + 1; ++i) {
      direct.forwardedFor = "10.0.0." + std::to_string(i + 1);
      made += Made(direct, host);
    }
  }
  EXPECT_LE(made, kMost) << "a forged X-Forwarded-For made games beyond the cap";

  // Another address still makes its games, whichever servers they reach.
  CallsTo other(proxy_.Port(), "127.0.0.3");
  const NetDataLogin otherHost = other.Guest();
  for (int i = 0; i < kGamesPerAddress; ++i)
    EXPECT_TRUE(Made(other, otherHost)) << "game " << i + 1 << " of another address";
}

// Two servers on one database, talked to straight, without the proxy.
class TwoServersTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (auto& server : servers_) {
      server = std::make_unique<ServerProcess>(postgres_.Url());
      ASSERT_TRUE(server->Start({"--lobby-wait=1", "--leave-after=20", "--server-step-ms=300",
                                 "--rate-connection=0", "--rate-address=0", "--rate-account=0"}))
          << server->Log();
    }
  }

  // Asks done() every 20 ms until it holds or `seconds` have gone; whether it came to hold.
  static bool Eventually(const std::function<bool()>& done, double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(seconds));
    while (!done()) {
      if (Clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  TestPostgres postgres_;
  std::array<std::unique_ptr<ServerProcess>, 2> servers_;
};

// The server that holds a game's due work is frozen (SIGSTOP) just as a bot's move or a round
// step falls due: the other takes the work over once the lease has run out, and the frozen one,
// woken, neither does the step again nor holds the game back: it shows the game as it went on,
// and the stored turns are one step each after the other.
TEST_F(TwoServersTest, AFrozenServersLeaseRunsOutAndItsLateWorkIsRefused) {
  CallsTo frozen(servers_[0]->Port()), other(servers_[1]->Port());
  const NetDataLogin host = frozen.Guest();
  // One person and a bot: after most of his moves the server has a step to take.
  const std::string id = frozen.Make(host, 2, true);
  durak::test::DevicePlayer device;
  device.seat = 0;
  device.choice = SeededRandom(7);
  bool tookOver = false;
  for (int moves = 0; moves < 60 && !tookOver; ++moves) {
    std::optional<GameState> state;
    ASSERT_TRUE(Eventually(
        [&] {
          state = frozen.Table(host, id);
          return state && state->gameTurn.gameturnindex > device.turnscount;
        },
        5))
        << servers_[0]->Log();
    ASSERT_EQ(state->gameTurn.gameFinishStatus.finishgame, 0) << "the game ended first";
    const std::optional<GameState> post = device.Act(*state);
    if (!post) continue;
    const HttpResult reply = frozen.Turn(*post);
    if (!GameCalls::Accepted(reply)) continue;
    // The accepting server holds the next step; it stops before taking it.
    ASSERT_EQ(kill(servers_[0]->Pid(), SIGSTOP), 0);
    const auto stopped = Clock::now();
    const int32_t posted = post->gameTurn.gameturnindex + 1;
    std::optional<GameState> seen;
    ASSERT_TRUE(Eventually(
        [&] {
          seen = other.Table(host, id);
          return seen && seen->gameTurn.gameturnindex >= posted;
        },
        1))
        << "the posted turn did not show at the other server";
    durak::test::DevicePlayer probe = device;
    if (seen->gameTurn.gameturnindex == posted && !probe.Act(*seen) &&
        seen->gameTurn.gameFinishStatus.finishgame == 0) {
      // The server's step is due: the other server takes it.
      ASSERT_TRUE(Eventually(
          [&] {
            seen = other.Table(host, id);
            return seen && seen->gameTurn.gameturnindex > posted;
          },
          4))
          << servers_[1]->Log();
      EXPECT_LT(Clock::now() - stopped, std::chrono::seconds(2)) << "taken over late";
      tookOver = true;
    }
    ASSERT_EQ(kill(servers_[0]->Pid(), SIGCONT), 0);
  }
  ASSERT_TRUE(tookOver) << "no server step fell due after a post";
  // Woken, the frozen server shows where the game is.
  const int32_t reached = other.Table(host, id)->gameTurn.gameturnindex;
  EXPECT_TRUE(Eventually(
      [&] {
        const std::optional<GameState> state = frozen.Table(host, id);
        return state && state->gameTurn.gameturnindex >= reached;
      },
      1))
      << servers_[0]->Log();

  // To the end, each poll and post at the next server.
  std::array<CallsTo*, 2> both = {&frozen, &other};
  size_t next = 0;
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  std::optional<GameState> state;
  while (Clock::now() < deadline) {
    state = both[next++ % 2]->Table(host, id);
    ASSERT_TRUE(state);
    if (state->gameTurn.gameFinishStatus.finishgame > 0) break;
    if (const std::optional<GameState> post = device.Act(*state)) both[next++ % 2]->Turn(*post);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GT(state->gameTurn.gameFinishStatus.finishgame, 0);
  for (auto& server : servers_)
    ASSERT_TRUE(server->Stop(SIGTERM));
  std::string error;
  std::unique_ptr<Store> store = OpenStore(postgres_.Url(), 1, false, error);
  ASSERT_TRUE(store) << error;
  const std::vector<Store::HistoryRow> rows = store->GameHistory(*ParseId(id));
  for (size_t i = 0; i < rows.size(); ++i)
    ASSERT_EQ(rows[i].turn, static_cast<int32_t>(i) + 1);
  const std::optional<std::vector<GameState>> states = DecodeHistory(rows);
  ASSERT_TRUE(states && !states->empty());
  RepeatedPositions positions;
  for (size_t k = 1; k < states->size(); ++k)
    EXPECT_TRUE(OneStep((*states)[k - 1], (*states)[k], positions)) << "turn " << k + 1;
}

// A server that cannot reach the database answers /health with an error, so that the proxy
// takes it out, and comes back once the database lets it in again.
TEST_F(TwoServersTest, HealthFailsWhileTheDatabaseCannotBeReached) {
  CallsTo calls(servers_[0]->Port());
  const auto health = [&] {
    Client client(servers_[0]->Port());
    return client.Get("/health").status;
  };
  ASSERT_EQ(health(), 200);
  postgres_.LetIn(false);
  EXPECT_TRUE(Eventually([&] { return health() == 503; }, 2)) << "still healthy without it";
  postgres_.LetIn(true);
  EXPECT_TRUE(Eventually([&] { return health() == 200; }, 3)) << servers_[0]->Log();
  // And it works again.
  EXPECT_FALSE(calls.Guest().netindex.empty());
}

} // namespace
} // namespace durak::server::testing
