// Cheap ways to block other players through the network side of the real durak-server: spending
// somebody's rate allowance, growing the limiter's table, logins and mail that hold up the
// workers, descriptors held by one address or by a trickle, an exhausted descriptor table, and a
// flooded lobby.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <memory>
#include <thread>

#include "base/json.h"
#include "game_calls.h"
#include "model/enums.h"
#include "model/game_state.h"
#include "model/net_records.h"
#include "server/store/secrets.h"
#include "server/store/sqlite_store.h"
#include "server_process.h"

namespace durak::server::testing {
namespace {

// The game calls to one server, each on a connection of its own, or all on one kept connection,
// as one device's keep-alive.
class Calls : public GameCalls {
public:
  enum class Connection { PerCall, Kept };

  explicit Calls(const ServerProcess& server, Connection connection = Connection::PerCall)
      : port_(server.Port()) {
    if (connection == Connection::Kept) kept_ = std::make_unique<Client>(port_);
  }

  HttpResult Post(const std::string& path, Fields fields) override {
    if (kept_) return PostOn(*kept_, path, std::move(fields));
    Client client(port_);
    return PostOn(client, path, std::move(fields));
  }

  // A two-seat game with the host in seat 0; the reply as sent.
  HttpResult MakeGame(const NetDataLogin& host, bool onlyfriends = false) {
    GameSettings settings = Settings(2, false);
    settings.onlyfriends = onlyfriends;
    return MakeRaw(host, settings);
  }

private:
  uint16_t port_;
  std::unique_ptr<Client> kept_;
};

// The new game's id, or nullopt when the make was refused.
std::optional<std::string> MadeId(const HttpResult& r) {
  DataConnect reply;
  if (r.status != 200 || !json::FromText(r.body, reply) || reply.dataconnect.empty())
    return std::nullopt;
  return reply.dataconnect;
}

// Fields of /proc/<pid>/stat: user and system CPU in clock ticks.
long CpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14 || i == 15) ticks += std::stol(field);
  }
  return ticks;
}

long ResidentKilobytes(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return -1;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

TEST(AccountAllowance, IsSpentOnlyWithTheAccountsToken) {
  // The address limit is off here: attacker and victim share 127.0.0.1.
  ServerProcess server;
  ASSERT_TRUE(server.Start({"--rate-connection=0", "--rate-address=0"})) << server.Log();
  const NetDataLogin victim = Calls(server).Guest();
  struct Case {
    const char* what;
    std::string path;
    Fields fields;
  };
  const std::vector<Case> cases = {
      {"the lobby without a token", kGame + "gamelist.php", {{"netindex", victim.netindex}}},
      {"table polls with a wrong token",
       kGame + "gametable.php",
       {{"game_id", "1"}, {"netindex", victim.netindex}, {"regtoken", std::string(32, 'a')}}},
      {"chat naming him as the sender",
       kGame + "gamemessage.php",
       {{"message", "1"}, {"fromindex", victim.netindex}, {"regtoken", "x"}}},
      {"a path that does not exist", "/multiv3/nothing.php", {{"netindex", victim.netindex}}},
  };
  Calls own(server, Calls::Connection::Kept);
  for (const Case& c : cases) {
    Calls attacker(server, Calls::Connection::Kept);
    for (int i = 0; i < 60; ++i)
      ASSERT_NE(attacker.Post(c.path, c.fields).status, 0) << c.what;
    for (int i = 0; i < 3; ++i) {
      const HttpResult poll = own.LobbyRaw(victim);
      EXPECT_EQ(poll.status, 200) << c.what << ": " << poll.body;
    }
  }
  // His own flood is still his to pay for.
  int limited = 0;
  for (int i = 0; i < 60; ++i)
    limited += own.LobbyRaw(victim).status == 429;
  EXPECT_GT(limited, 0);
}

TEST(RateLimiterTable, HugeMadeUpAccountsDoNotGrowTheServer) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer keeps freed memory in quarantine, so the size says nothing";
#endif
  ServerProcess server;
  ASSERT_TRUE(server.Start({"--rate-connection=0", "--rate-address=0"})) << server.Log();
  Client client(server.Port());
  ASSERT_EQ(client.Get("/health").status, 200);
  const long before = ResidentKilobytes(server.Pid());
  // 300 distinct keys of 250 KB: 75 MB if each were kept.
  std::string netindex(250 * 1000, '7');
  for (int i = 0; i < 300; ++i) {
    netindex.replace(0, 3, std::to_string(100 + i));
    ASSERT_EQ(GameCalls::PostOn(client, kGame + "gamelist.php", {{"netindex", netindex}}).status,
              403);
  }
  const long grown = ResidentKilobytes(server.Pid()) - before;
  EXPECT_LT(grown, 30 * 1000) << "kB";
}

TEST(HashingLane, LoginsBeyondTheAddressesShareAreRefused) {
  ServerProcess server;
  ASSERT_TRUE(server.Start()) << server.Log();
  constexpr int kLogins = 8;
  std::barrier start(kLogins);
  std::vector<int> status(kLogins);
  std::vector<std::string> body(kLogins);
  std::vector<std::thread> threads;
  for (int i = 0; i < kLogins; ++i) {
    threads.emplace_back([&, i] {
      Client client(server.Port());
      start.arrive_and_wait();
      HttpResult r = GameCalls::PostOn(client, kLogin + "login.php",
                                       {{"login", "nobody" + std::to_string(i) + "@mail.ru"},
                                        {"password", "whatever1"},
                                        {"regtoken", ""}});
      status[i] = r.status;
      body[i] = r.body;
    });
  }
  for (auto& t : threads)
    t.join();
  int refused = 0;
  for (int i = 0; i < kLogins; ++i) {
    if (status[i] == 429) {
      ++refused;
      continue;
    }
    NetDataLogin reply;
    ASSERT_EQ(status[i], 200) << body[i];
    ASSERT_TRUE(json::FromText(body[i], reply)) << body[i];
    EXPECT_EQ(reply.error, "103");
  }
  EXPECT_GT(refused, 0);
  EXPECT_LT(refused, kLogins);
}

// The server's child processes, over all its threads.
std::vector<pid_t> Children(pid_t pid) {
  std::vector<pid_t> children;
  for (const auto& task : std::filesystem::directory_iterator(std::filesystem::path("/proc") /
                                                              std::to_string(pid) / "task")) {
    std::ifstream in(task.path() / "children");
    for (pid_t child; in >> child;)
      children.push_back(child);
  }
  return children;
}

TEST(HashingLane, PasswordsAreCheckedInChildrenThatAreReplacedWhenKilled) {
  ServerProcess server;
  ASSERT_TRUE(server.Start()) << server.Log();
  auto login = [&](const std::string& password) {
    HttpResult r =
        Calls(server).Post(kLogin + "login.php",
                           {{"login", "ivan@mail.ru"}, {"password", password}, {"regtoken", ""}});
    NetDataLogin reply;
    EXPECT_TRUE(json::FromText(r.body, reply)) << r.status << " " << r.body;
    return reply.error.value_or("");
  };
  HttpResult registered = Calls(server).Post(
      kLogin + "accountregistration.php",
      {{"login", "ivan@mail.ru"}, {"password", "password1"}, {"playername", "Ivan"}});
  NetDataLogin reply;
  ASSERT_TRUE(json::FromText(registered.body, reply)) << registered.body;
  ASSERT_EQ(reply.error, "1");
  EXPECT_EQ(login("password1"), "3");
  EXPECT_EQ(login("password2"), "103");

  const std::vector<pid_t> before = Children(server.Pid());
  ASSERT_FALSE(before.empty());
  for (pid_t child : before)
    kill(child, SIGKILL);
  EXPECT_EQ(login("password1"), "3");
  EXPECT_EQ(login("password2"), "103");
  // Killed ones stay as zombies until they are next used; the one that answered is new.
  const std::vector<pid_t> after = Children(server.Pid());
  EXPECT_TRUE(std::any_of(after.begin(), after.end(), [&](pid_t child) {
    return std::find(before.begin(), before.end(), child) == before.end();
  }));
}

// An SMTP server that takes connections and never says a word.
class SilentSmtp {
public:
  SilentSmtp() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(listener_, reinterpret_cast<sockaddr*>(&address), size);
    listen(listener_, 16);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      for (int fd; (fd = accept(listener_, nullptr, nullptr)) >= 0;)
        taken_.push_back(fd);
    });
  }
  ~SilentSmtp() {
    shutdown(listener_, SHUT_RDWR);
    thread_.join();
    close(listener_);
    for (int fd : taken_)
      close(fd);
  }
  uint16_t Port() const { return port_; }

private:
  int listener_ = -1;
  uint16_t port_ = 0;
  std::vector<int> taken_;
  std::thread thread_;
};

TEST(SilentMailServer, RegistrationsAndHealthAreAnsweredAnyway) {
  SilentSmtp smtp;
  ServerProcess server;
  // A mail to the silent server is given up only after ten minutes (its greeting counts to the
  // connection), far beyond the wait for a reply below: a registration that waited for its mail
  // would not be answered in it.
  ASSERT_TRUE(server.Start({"--smtp=smtp://127.0.0.1:" + std::to_string(smtp.Port()),
                            "--smtp-connect-timeout=600", "--smtp-timeout=600"}))
      << server.Log();
  // Four logins per address may be hashed at once; these come one after another. The hash runs
  // at the lowest priority: on a machine busy with other work it takes seconds.
  for (int i = 0; i < 4; ++i) {
    Client client(server.Port());
    client.SetTimeout(std::chrono::seconds(60));
    HttpResult r = GameCalls::PostOn(client, kLogin + "accountregistration.php",
                                     {{"login", "new" + std::to_string(i) + "@mail.ru"},
                                      {"password", "password1"},
                                      {"playername", "Ivan"}});
    NetDataLogin reply;
    ASSERT_TRUE(json::FromText(r.body, reply)) << i << ": " << r.status << " " << r.body;
    EXPECT_EQ(reply.error, "1");
  }
  Client client(server.Port());
  client.SetTimeout(std::chrono::seconds(3));
  EXPECT_EQ(client.Get("/health").body, "ok");
}

TEST(Connections, OneAddressCannotHoldThemAll) {
  ServerProcess server;
  ASSERT_TRUE(server.Start()) << server.Log();
  constexpr int kCap = 64; // the default
  std::vector<std::unique_ptr<Client>> clients;
  int answered = 0;
  for (int i = 0; i < kCap + 6; ++i) {
    auto& client = clients.emplace_back(std::make_unique<Client>(server.Port()));
    client->SetTimeout(std::chrono::seconds(2));
    answered += client->Get("/health").status == 200;
  }
  EXPECT_EQ(answered, kCap);
  // A connection that goes makes room for another.
  clients.erase(clients.begin());
  bool again = false;
  for (int attempt = 0; attempt < 50 && !again; ++attempt) {
    Client client(server.Port());
    client.SetTimeout(std::chrono::seconds(2));
    again = client.Get("/health").status == 200;
    if (!again) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(again);
}

TEST(Connections, ATrickleOfRequestsCannotKeepOneOpen) {
  ServerProcess server;
  ASSERT_TRUE(server.Start({"--idle-timeout=1", "--connection-lifetime=2"})) << server.Log();
  // A request every 0.4 s is well inside the idle timeout; the lifetime ends the connection.
  Client trickle(server.Port());
  int answered = 0;
  const auto start = std::chrono::steady_clock::now();
  while (trickle.Connected() &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(6)) {
    answered += trickle.Get("/health").status == 200;
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  }
  EXPECT_FALSE(trickle.Connected());
  EXPECT_GE(answered, 4) << "closed before its lifetime";
  // Silence ends one sooner.
  Client silent(server.Port());
  ASSERT_EQ(silent.Get("/health").status, 200);
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  EXPECT_EQ(silent.Get("/health").status, 0);
}

TEST(Connections, OutOfDescriptorsTheServerPausesAndServesWhatItHas) {
  ServerProcess server;
  ASSERT_TRUE(server.Start()) << server.Log();
  Client first(server.Port());
  ASSERT_EQ(first.Get("/health").status, 200);
  // Room for a few more descriptors than the server holds now.
  std::error_code ec;
  const auto open = std::distance(
      std::filesystem::directory_iterator("/proc/" + std::to_string(server.Pid()) + "/fd", ec),
      std::filesystem::directory_iterator());
  rlimit limit{};
  ASSERT_EQ(prlimit(server.Pid(), RLIMIT_NOFILE, nullptr, &limit), 0);
  limit.rlim_cur = static_cast<rlim_t>(open + 4);
  ASSERT_EQ(prlimit(server.Pid(), RLIMIT_NOFILE, &limit, nullptr), 0);

  std::vector<std::unique_ptr<Client>> clients;
  int answered = 0;
  for (int i = 0; i < 12; ++i) {
    auto& client = clients.emplace_back(std::make_unique<Client>(server.Port()));
    client->SetTimeout(std::chrono::milliseconds(500));
    answered += client->Get("/health").status == 200;
  }
  ASSERT_LT(answered, 12) << "the limit did not bite: " << open << " open";

  // Waiting for descriptors costs next to no CPU, and the open connections are served.
  const long before = CpuTicks(server.Pid());
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const double seconds = static_cast<double>(CpuTicks(server.Pid()) - before) /
                         static_cast<double>(sysconf(_SC_CLK_TCK));
  EXPECT_LT(seconds, 0.5);
  EXPECT_EQ(first.Get("/health").status, 200);
  EXPECT_EQ(Count(server.Log(), "event=accept_paused"), 1u) << server.Log();

  clients.clear();
  bool resumed = false;
  for (int attempt = 0; attempt < 10 && !resumed; ++attempt) {
    Client client(server.Port());
    client.SetTimeout(std::chrono::seconds(2));
    resumed = client.Get("/health").status == 200;
  }
  EXPECT_TRUE(resumed);
  EXPECT_NE(server.Log().find("event=accept_resumed"), std::string::npos);
}

TEST(Lobby, WaitingGamesAreCappedPerAccountAndPerAddress) {
  struct Case {
    const char* what;
    int accounts;
    int makesEach;
    int made; // with the default caps of 3 per account and 20 per address
  };
  for (const Case& c : {Case{"one account", 1, 4, 3}, Case{"one address", 7, 3, 20}}) {
    ServerProcess server;
    ASSERT_TRUE(server.Start()) << server.Log();
    Calls calls(server);
    int made = 0;
    std::optional<std::string> last;
    NetDataLogin host;
    for (int a = 0; a < c.accounts; ++a) {
      host = calls.Guest();
      for (int m = 0; m < c.makesEach; ++m) {
        const HttpResult r = calls.MakeGame(host);
        if (auto id = MadeId(r)) {
          ++made;
          last = id;
        } else {
          EXPECT_EQ(r.body, "1003") << c.what;
        }
      }
    }
    EXPECT_EQ(made, c.made) << c.what;
    if (c.accounts == 1) {
      // Leaving a waiting game gives its place back.
      ASSERT_TRUE(last);
      ASSERT_EQ(
          calls
              .Post(kGame + "gameclose.php",
                    {{"netindex", host.netindex}, {"game_id", *last}, {"regtoken", host.regtoken}})
              .status,
          200);
      EXPECT_TRUE(MadeId(calls.MakeGame(host))) << c.what;
    }
  }
}

TEST(Lobby, TheReplyHoldsFriendsGamesFirstThenTheNewest) {
  ASSERT_TRUE(SecretsInit());
  ServerProcess server;
  ASSERT_TRUE(server.Start({"--lobby-size=3", "--rate-address=0"})) << server.Log();
  Calls calls(server);
  std::string error;
  auto store = SqliteStore::Open((server.Dir() / "db.sqlite").string(), error);
  ASSERT_TRUE(store) << error;
  int emails = 0;
  auto confirmed = [&] {
    NewAccount account;
    account.email = "p" + std::to_string(++emails) + "@x.ru";
    account.activation = static_cast<int32_t>(Activation::Confirmed);
    account.gametoken = RandomToken();
    account.regtoken = RandomToken();
    NetDataLogin login;
    login.netindex = std::to_string(store->CreateAccount(account).value_or(0));
    login.regtoken = account.regtoken;
    return login;
  };
  const NetDataLogin me = confirmed();
  const NetDataLogin friendly = confirmed();
  for (const auto& [from, to] : {std::pair{me, friendly}, std::pair{friendly, me}}) {
    ASSERT_EQ(calls
                  .Post(kLogin + "accountaddfriend.php", {{"tonetindex", to.netindex},
                                                          {"netindex", from.netindex},
                                                          {"regtoken", from.regtoken}})
                  .status,
              200);
  }
  const auto friends = MadeId(calls.MakeGame(friendly));
  ASSERT_TRUE(friends);
  std::vector<std::string> strangers;
  for (int i = 0; i < 4; ++i) {
    const auto id = MadeId(calls.MakeGame(calls.Guest()));
    ASSERT_TRUE(id);
    strangers.push_back(*id);
  }
  // The newest of all, but for a stranger's friends only.
  ASSERT_TRUE(MadeId(calls.MakeGame(calls.Guest(), true)));

  std::vector<std::string> listed;
  for (const NetGame& game : calls.Lobby(me))
    listed.push_back(game.gameTurn.netindex.value_or(""));
  EXPECT_EQ(listed, (std::vector<std::string>{*friends, strangers[3], strangers[2]}));
}

} // namespace
} // namespace durak::server::testing
