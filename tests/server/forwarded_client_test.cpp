// Whom the real durak-server counts a request from, talked to straight: the peer, unless the peer
// is a trusted proxy, and then the client that proxy names in X-Forwarded-For. The test's own
// connections play both the proxy (from 127.0.0.1) and clients elsewhere (127.0.0.2).

#include <gtest/gtest.h>

#include <barrier>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game_calls.h"
#include "server_process.h"

namespace durak::server::testing {
namespace {

constexpr const char* kTrusted = "--trusted-proxy=127.0.0.1";

// One account asks for games from the same peer while the header changes, and the number of
// accepted makes shows how many separate clients the server saw.
TEST(ForwardedClient, WaitingGamesAreCappedPerClient) {
  struct Case {
    const char* what;
    std::vector<std::string> flags;
    const char* from;
    std::vector<std::string> forwardedFor; // one make each
    int made;                              // with 2 waiting games per address
  };
  const std::vector<std::string> distinct = {"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4"};
  const Case cases[] = {
      {"no trusted proxy: the header is ignored", {}, "127.0.0.1", distinct, 2},
      {"a peer that is not the trusted proxy is its own client",
       {kTrusted},
       "127.0.0.2",
       distinct,
       2},
      {"each client the trusted proxy names has a cap of its own",
       {kTrusted},
       "127.0.0.1",
       distinct,
       4},
      {"the entry the proxy appended counts, not what the client wrote before it",
       {kTrusted},
       "127.0.0.1",
       {"10.0.0.1, 10.0.0.9", "10.0.0.2, 10.0.0.9", "10.0.0.3,10.0.0.9", "10.0.0.4 , 10.0.0.9"},
       2},
      {"one client however it is written",
       {kTrusted},
       "127.0.0.1",
       {"10.0.0.9", "::ffff:10.0.0.9", " 10.0.0.9", "10.0.0.8"},
       3},
      {"what names no client counts as the proxy itself",
       {kTrusted},
       "127.0.0.1",
       {"", "unknown", "10.0.0.1:4711", "10.0.0.1, "},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ServerProcess server;
    // The same host makes every game, so a cap per account would hide the one per address; 0
    // leaves it out, as the row expecting 4 needs.
    std::vector<std::string> flags = {"--games-per-address=2", "--games-per-account=0"};
    flags.insert(flags.end(), c.flags.begin(), c.flags.end());
    ASSERT_TRUE(server.Start(flags)) << server.Log();
    CallsTo calls(server.Port(), c.from);
    const NetDataLogin host = calls.Guest();
    int made = 0;
    for (const std::string& forwardedFor : c.forwardedFor) {
      calls.forwardedFor = forwardedFor;
      // Two seats and no bots keep each game waiting for a second player, so it goes on holding a
      // place under the cap.
      const HttpResult r = calls.MakeRaw(host, GameCalls::Settings(2, false));
      if (r.status == 200) {
        ++made;
      } else {
        EXPECT_EQ(r.body, "1003");
      }
    }
    EXPECT_EQ(made, c.made);
  }
}

TEST(ForwardedClient, RequestRatesCountTheClientAndAProxysConnectionIsNotOne) {
  struct Case {
    const char* what;
    std::vector<std::string> flags;
    const char* from;
    std::vector<std::string> forwardedFor; // one request each, on one connection, at once
    bool refused;
  };
  const std::vector<std::string> distinct = {"10.0.0.1", "10.0.0.2", "10.0.0.3",
                                             "10.0.0.4", "10.0.0.5", "10.0.0.6"};
  const std::vector<std::string> one(6, "10.0.0.1");
  // A rate of 1 a second allows a burst of 2.
  const std::vector<std::string> address = {"--rate-address=1", "--rate-connection=0"};
  const std::vector<std::string> connection = {"--rate-address=0", "--rate-connection=1"};
  // Takes the list by value, so address and connection stay unchanged for the rows that use them
  // again.
  auto with = [](std::vector<std::string> flags, const char* more) {
    flags.push_back(more);
    return flags;
  };
  // Six quick requests exceed a burst of 2 when they count as one client, so a 429 must appear;
  // six distinct clients spend one request each and stay within it.
  const Case cases[] = {
      {"one client through the proxy", with(address, kTrusted), "127.0.0.1", one, true},
      {"many clients through the proxy", with(address, kTrusted), "127.0.0.1", distinct, false},
      {"forged clients from elsewhere", with(address, kTrusted), "127.0.0.2", distinct, true},
      {"forged clients with no trusted proxy", address, "127.0.0.1", distinct, true},
      {"the proxy's connection", with(connection, kTrusted), "127.0.0.1", distinct, false},
      {"a client's connection", with(connection, kTrusted), "127.0.0.2", distinct, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ServerProcess server;
    ASSERT_TRUE(server.Start(c.flags)) << server.Log();
    Client client(server.Port(), c.from);
    bool refused = false;
    for (const std::string& forwardedFor : c.forwardedFor) {
      client.forwardedFor = forwardedFor;
      const int status = client.Get("/health").status;
      ASSERT_TRUE(status == 200 || status == 429) << status;
      refused = refused || status == 429;
    }
    EXPECT_EQ(refused, c.refused);
  }
}

TEST(ForwardedClient, LoginsWaitingForTheirHashAreCappedPerClient) {
  struct Case {
    const char* what;
    bool oneClient; // else each login names a client of its own
    bool refused;   // some of the logins, sent at once with one place per address
  };
  for (const Case& c : {Case{"one client", true, true}, Case{"many clients", false, false}}) {
    SCOPED_TRACE(c.what);
    ServerProcess server;
    // A single hash thread makes simultaneous logins queue, so those of one client overlap and
    // exceed its one place.
    ASSERT_TRUE(server.Start({kTrusted, "--logins-per-address=1", "--hash-threads=1"}))
        << server.Log();
    constexpr int kLogins = 6;
    std::barrier start(kLogins);
    std::vector<int> status(kLogins);
    std::vector<std::thread> threads;
    for (int i = 0; i < kLogins; ++i) {
      // The index is captured by value because the loop changes it while the threads run. The
      // status vector is shared by reference, and each thread writes just its own element, so no
      // lock is needed.
      threads.emplace_back([&, i] {
        CallsTo calls(server.Port());
        calls.forwardedFor = "10.0.0." + std::to_string(c.oneClient ? 1 : i + 1);
        // Holds every thread until all six have their calls object ready, so that the logins go
        // out together.
        start.arrive_and_wait();
        status[i] =
            calls
                .Post(kLogin + "login.php", {{"login", "nobody" + std::to_string(i) + "@mail.ru"},
                                             {"password", "whatever1"},
                                             {"regtoken", ""}})
                .status;
      });
    }
    for (auto& thread : threads)
      thread.join();
    bool refused = false;
    for (int s : status) {
      // These accounts do not exist, yet such a login is answered with 200, so that status means
      // only that the cap let it through.
      ASSERT_TRUE(s == 200 || s == 429) << s;
      refused = refused || s == 429;
    }
    EXPECT_EQ(refused, c.refused);
  }
}

TEST(ForwardedClient, ConnectionsAreCappedPerPeerButNotForTheProxy) {
  struct Case {
    const char* from;
    int answered; // of 4 connections held open, with 2 per address
  };
  for (const Case& c : {Case{"127.0.0.1", 4}, Case{"127.0.0.2", 2}}) {
    SCOPED_TRACE(c.from);
    ServerProcess server;
    ASSERT_TRUE(server.Start({"--connections-per-address=2", kTrusted})) << server.Log();
    // Keeps each client alive until the case ends, so that earlier connections still hold their
    // places when later ones are tried.
    std::vector<std::unique_ptr<Client>> clients;
    int answered = 0;
    for (int i = 0; i < 4; ++i) {
      auto& client = clients.emplace_back(std::make_unique<Client>(server.Port(), c.from));
      client->SetTimeout(std::chrono::seconds(2));
      client->forwardedFor = "10.0.0." + std::to_string(i + 1);
      answered += client->Get("/health").status == 200;
    }
    EXPECT_EQ(answered, c.answered);
  }
}

} // namespace
} // namespace durak::server::testing
