// What each operation of the online client asks of the transport, against an address where no
// server listens: how often its request is tried before it is given up, and whether its codes
// are told; and the polling clock, one lobby and one table poll per second of the app's clock
// whatever the frame rate.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "model/core_controller.h"
#include "online_rig.h"

namespace durak::online_testing {
namespace {

// The client on a counted transport, pointed at a closed port.
class Unreachable {
public:
  Unreachable()
      : canvas(loop), net(canvas.AddChild("net").AddComponent<NetController>(core, counting)) {
    net.host = LocalHost(ClosedPort());
    net.NetActionMessage.Add([this](const std::string& code) { codes.push_back(code); });
    loop.Step(0);
  }

  // Posts to the script `path` ends with.
  int32_t Posts(const std::string& path) const {
    return static_cast<int32_t>(
        std::count_if(counting.posts.begin(), counting.posts.end(), [&](const std::string& url) {
          return url.compare(0, (net.host + path).size(), net.host + path) == 0;
        }));
  }
  bool Told(const std::string& code) const {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
  }
  // Frames until no transfer and no request routine is left.
  bool Settle() {
    for (int frame = 0; frame < 2000; ++frame) {
      if (http.PendingCount() == 0 && net.RoutineCount() == 0) return true;
      http.WaitForActivity(10);
      loop.Step(1.0 / 60);
    }
    return false;
  }

  Loop loop;
  CurlHttpClient http{loop};
  CountingHttp counting{http};
  CoreController core;
  Canvas canvas;
  NetController& net;
  std::vector<std::string> codes;
};

TEST(NetOperationsTest, EachRequestIsRetriedAndToldAsItsOperationSays) {
  using Url = const std::string NetController::*;
  struct Case {
    const char* what;
    std::function<void(NetController&)> run;
    Url url;
    bool retries;
    bool tells;
  };
  const Case cases[] = {
      {"e-mail login", [](NetController& net) { net.ActionTryEnter(); }, &NetController::urllogin,
       true, true},
      {"guest login", [](NetController& net) { net.ActionTryLoginFree(); },
       &NetController::urlloginfree, true, true},
      {"turn", [](NetController& net) { net.Turn(); }, &NetController::urlgameturn, true, true},
      {"lobby poll", [](NetController& net) { net.TikList(); }, &NetController::urlgamelist, false,
       true},
      {"table poll", [](NetController& net) { net.TikOntable(); }, &NetController::urlgametable,
       false, true},
      {"registration", [](NetController& net) { net.ActionTryRegistration(); },
       &NetController::urlregistration, false, false},
      {"password reset", [](NetController& net) { net.ActionDropPassword(); },
       &NetController::urldroppassword, false, false},
      {"account data", [](NetController& net) { net.ButtonGetData([](const Player&) {}); },
       &NetController::urldatagetscore, false, false},
      {"top table", [](NetController& net) { net.GetOnlineScore([](const auto&) {}); },
       &NetController::urldatagetopscore, false, false},
      {"game make", [](NetController& net) { net.ButtonGameMake(); }, &NetController::urlgamemake,
       false, false},
      {"game join", [](NetController& net) { net.ButtonGameJoin("5"); },
       &NetController::urlgamejoin, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Unreachable client;
    c.run(client.net);
    ASSERT_TRUE(client.Settle());
    // With retry: the first attempt and ten more within the budget of ten failures.
    const std::string& path = client.net.*c.url;
    EXPECT_EQ(client.Posts(path), c.retries ? client.net.maxsend + 1 : 1);
    EXPECT_EQ(client.Told("1100"), c.tells);
    EXPECT_EQ(client.Told("1001"), c.tells && c.retries);
  }
}

// The polls are due at each whole second of the app's clock: one of each per second however
// many frames it has, and one per frame, never more, when frames are longer than a second.
TEST(NetOperationsTest, PollsGoOutOncePerSecondOfTheAppClock) {
  struct Case {
    double frame;
    double seconds;
    int32_t polls;
  };
  const Case cases[] = {{1.0 / 60, 5.5, 5}, {0.3, 6.15, 6}, {1, 4, 4}, {2.5, 10, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    Unreachable client;
    client.net.repeatTikList = true;
    client.net.repeatTikOntable = true;
    const int32_t frames = static_cast<int32_t>(std::lround(c.seconds / c.frame));
    for (int32_t k = 0; k < frames; ++k)
      client.loop.Step(c.frame);
    EXPECT_EQ(client.Posts(client.net.urlgamelist), c.polls);
    EXPECT_EQ(client.Posts(client.net.urlgametable), c.polls);
    // Both off: nothing more goes out.
    client.net.repeatTikList = client.net.repeatTikOntable = false;
    for (int32_t k = 0; k < frames; ++k)
      client.loop.Step(c.frame);
    EXPECT_EQ(client.Posts(client.net.urlgamelist), c.polls);
    EXPECT_EQ(client.Posts(client.net.urlgametable), c.polls);
  }
}

} // namespace
} // namespace durak::online_testing
