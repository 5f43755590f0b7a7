// The curl client on its own: outcomes against the real durak-server and a closed port, waking
// routines, abandoning by stopping the routine, detached posts, and certificate checking.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <optional>

#include "online_rig.h"
#include "platform/http/ticks.h"

namespace durak::online_testing {
namespace {

// Every test drives the client by hand: nothing moves unless Pump, Drain or the loop itself is
// called. Run wraps the usual case of one request awaited in a routine, while tests of abandoning
// start their own routines.
class HttpClientTest : public SharedServerTest {
public:
  // Runs one request to its end in a routine of `owner` and returns what it saw.
  std::optional<HttpResult> Run(std::function<HttpRequest()> start) {
    std::optional<HttpResult> seen;
    // The lambda captures nothing and takes its data as parameters. Parameters are kept in the
    // coroutine's own frame, whereas captures would die with the temporary lambda at the end of
    // this statement, before the routine resumes.
    owner.StartRoutine(
        [](std::function<HttpRequest()> start, std::optional<HttpResult>& seen) -> Routine {
          HttpRequest request = start();
          co_await request.Completion();
          seen = request.Result();
        }(std::move(start), seen));
    // A timeout is not reported here. It shows as an empty result, so callers assert that there is
    // one before reading it.
    Pump([&] { return seen.has_value(); });
    return seen;
  }
  // Waits in real time, since sockets do, while each turn also moves the loop on by one sixtieth
  // of a second. Returns false when the condition is still unmet after realSeconds.
  bool Pump(const std::function<bool()>& done, double realSeconds = 10) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(int(realSeconds * 1000));
    // The condition is tested before the deadline, so one that already holds succeeds without
    // stepping the loop.
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      http.WaitForActivity(10);
      loop.Step(1.0 / 60);
    }
    return true;
  }
  std::string Url(const std::string& path) const { return LocalHost(server_->Port()) + path; }

  // The order of these members matters. The client and the owner refer to the loop and must be
  // built after it; destruction runs backwards, so the owner goes first, then the client, and the
  // loop last.
  Loop loop;
  CurlHttpClient http{loop};
  RoutineOwner owner{loop};
};

TEST_F(HttpClientTest, OutcomesOfAnswersAndOfNoAnswer) {
  struct Case {
    // A reply with an error status is a ProtocolError and keeps its status and body, because the
    // server puts its codes there. Without any reply the outcome is ConnectionError, with status 0
    // and an empty body.
    const char* what;
    std::function<HttpRequest(CurlHttpClient&, const HttpClientTest&)> start;
    HttpOutcome outcome;
    int status;
    std::string body;
  };
  // The closed-port case captures this address by value, so its lambda does not depend on the
  // local variable.
  const std::string dead = LocalHost(ClosedPort());
  const std::vector<Case> cases = {
      {"a page", [](auto& h, auto& t) { return h.Get(t.Url("/health")); }, HttpOutcome::Success,
       200, "ok"},
      {"an unknown address", [](auto& h, auto& t) { return h.Get(t.Url("/nothing/here")); },
       HttpOutcome::ProtocolError, 404, "not found"},
      {"a form without the secret, refused with a bare code",
       [](auto& h, auto& t) {
         return h.Post(t.Url("/multiv3/multigame/gamelist.php"),
                       HttpForm().AddField("secret_code", "wrong"));
       },
       HttpOutcome::ProtocolError, 403, "1003"},
      {"a closed port",
       [dead](auto& h, auto&) { return h.Post(dead + "/x", HttpForm().AddField("a", "b")); },
       HttpOutcome::ConnectionError, 0, ""},
      {"an address that is not http", [](auto& h, auto&) { return h.Get("file:///etc/passwd"); },
       HttpOutcome::ConnectionError, 0, ""},
      {"an empty address", [](auto& h, auto&) { return h.Get(""); }, HttpOutcome::ConnectionError,
       0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<HttpResult> result = Run([&] { return c.start(http, *this); });
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, c.outcome);
    EXPECT_EQ(result->status, c.status);
    EXPECT_EQ(result->body, c.body);
    // With neither status nor body to go by, the error text is all that tells what went wrong, so
    // it must not be empty.
    if (c.outcome == HttpOutcome::ConnectionError) {
      EXPECT_FALSE(result->error.empty());
    }
  }
  // Requests that failed before reaching any server must leave the pending list as well.
  EXPECT_EQ(http.PendingCount(), 0u);
}

// Plain fields come first, some of them empty, to get a guest account. The second post then
// carries a whole record as JSON in one field, full of characters that mean something in a form.
TEST_F(HttpClientTest, FormFieldsArriveEncoded) {
  HttpForm guest;
  guest.AddField("secret_code", kSecret)
      .AddField("netindex", "")
      .AddField("regtoken", "")
      .AddField("gametoken", "")
      .AddField("netversion", "99.0.0")
      .AddField("gamename", "durak");
  std::optional<HttpResult> result =
      Run([&] { return http.Post(Url("/multiv3/multilogin/loginfree.php"), guest); });
  ASSERT_TRUE(result);
  ASSERT_EQ(result->outcome, HttpOutcome::Success) << result->error;
  NetDataLogin login;
  ASSERT_TRUE(json::FromText(result->body, login)) << result->body;
  ASSERT_EQ(login.error, "2");

  // The guest is renamed after the name it sends: Cyrillic, signs and spaces come through only
  // if every byte was encoded, and the server keeps the letters.
  Player me;
  me.netdatalogin = login;
  me.dataplayer.playername = "Дурак Ваня&a=1+2%";
  HttpForm data;
  data.AddField("secret_code", kSecret)
      .AddField("scorename", "durak")
      .AddField("lang", 0)
      .AddField("data", json::ToText(me));
  result = Run([&] { return http.Post(Url("/multiv3/multilogin/datagetscore.php"), data); });
  ASSERT_TRUE(result);
  ASSERT_EQ(result->outcome, HttpOutcome::Success) << result->body;
  Player reply;
  ASSERT_TRUE(json::FromText(result->body, reply)) << result->body;
  // The server drops the space and the signs and keeps letters and digits. The closing "a12" is
  // the telling part: a bare & would have ended the field before it.
  EXPECT_EQ(reply.dataplayer.playername, "ДуракВаняa12");
}

TEST_F(HttpClientTest, CompletionWakesTheRoutineInTheFrameItIsFound) {
  int64_t wokenIn = -1;
  bool done = false;
  owner.StartRoutine([](CurlHttpClient& http, std::string url, Loop& loop, int64_t& wokenIn,
                        bool& done) -> Routine {
    HttpRequest request = http.Get(url);
    co_await request.Completion();
    wokenIn = loop.FrameCount();
    done = request.Done();
  }(http, Url("/health"), loop, wokenIn, done));
  // Pump tests its condition between steps, so this records the first frame after which nothing is
  // pending. A routine woken one frame late would give a wokenIn one higher. The request must
  // already be pending when Pump begins, or the zero count would be recorded too early.
  int64_t foundIn = -1;
  Pump([&] {
    if (http.PendingCount() == 0 && foundIn < 0) foundIn = loop.FrameCount();
    return wokenIn >= 0;
  });
  EXPECT_TRUE(done);
  EXPECT_EQ(wokenIn, foundIn);
}

// The routine owns the request handle, so stopping it destroys the handle and with it the request;
// no separate cancel call is needed.
TEST_F(HttpClientTest, StoppingTheRoutineAbandonsItsRequest) {
  RawListener silent;
  bool resumed = false;
  owner.StartRoutine("wait", [](CurlHttpClient& http, std::string url, bool& resumed) -> Routine {
    HttpRequest request = http.Post(url, HttpForm().AddField("a", "1"));
    co_await request.Completion();
    resumed = true;
  }(http, LocalHost(silent.Port()) + "/x", resumed));
  // The listener accepts and stays silent. Waiting for the connection makes sure that a transfer
  // under way is abandoned, not one that has yet to start.
  ASSERT_TRUE(Pump([&] { return silent.Accepted() == 1; }));
  loop.RunFor(0.5);
  EXPECT_EQ(http.PendingCount(), 1u);

  owner.StopRoutine("wait");
  EXPECT_EQ(http.PendingCount(), 0u);
  // The connection is closed, not left open for a reply nobody reads.
  EXPECT_TRUE(Pump([&] { return silent.ClosedByClient() == 1; }));
  // A further second of loop time gives a wrongly kept routine the chance to resume and set the
  // flag.
  loop.RunFor(1);
  EXPECT_FALSE(resumed);
}

TEST_F(HttpClientTest, DroppedHandleAbandonsDetachedHandleRunsOn) {
  RawListener silent;
  {
    // The handle lives only inside this block, and leaving the block is what abandons the request.
    HttpRequest dropped = http.Get(LocalHost(silent.Port()) + "/a");
    Pump([&] { return silent.Accepted() == 1; });
  }
  EXPECT_EQ(http.PendingCount(), 0u);

  // Detached: nobody waits, yet the post is made and its transfer ends by itself.
  http.Post(Url("/multiv3/multilogin/loginclose.php"), HttpForm().AddField("secret_code", kSecret))
      .Detach();
  // The handle returned by Post was a temporary and is gone by now. Without Detach its end would
  // have abandoned the post, and the count would be 0.
  EXPECT_EQ(http.PendingCount(), 1u);
  EXPECT_TRUE(http.Drain(5000));
  EXPECT_EQ(http.PendingCount(), 0u);
}

TEST_F(HttpClientTest, ClientClosedWithRequestsPendingLeavesThemFailed) {
  RawListener silent;
  // Held in an optional so that the client can be destroyed in mid-test while the loop and the
  // request handle live on.
  std::optional<CurlHttpClient> client(std::in_place, loop);
  HttpRequest request = client->Get(LocalHost(silent.Port()) + "/a");
  Pump([&] { return silent.Accepted() == 1; });
  client.reset();
  // The handle outlives its client, so its state must stay readable, and it must be finished: a
  // routine waiting on it would otherwise never wake.
  EXPECT_TRUE(request.Done());
  EXPECT_EQ(request.Result().outcome, HttpOutcome::ConnectionError);
  loop.RunFor(0.1); // the loop no longer polls the client that is gone
}

// A TLS server with a self-signed certificate: the handshake must fail on the certificate.
TEST_F(HttpClientTest, SelfSignedCertificateIsRefused) {
  if (access("/usr/bin/openssl", X_OK) != 0) GTEST_SKIP() << "no openssl command";
  char pattern[] = "/tmp/durak-tls-XXXXXX";
  // mkdtemp replaces the X characters in the array itself, which is why the pattern is a writable
  // array and not a string literal.
  const std::filesystem::path dir = mkdtemp(pattern);
  const std::string key = (dir / "key.pem").string();
  const std::string cert = (dir / "cert.pem").string();
  const auto spawn = [](std::vector<std::string> args) {
    // posix_spawn wants writable char pointers ended by a null one. They point into args, which is
    // taken by value and so lives until the call returns.
    std::vector<char*> argv;
    for (auto& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Output, errors and input all go to /dev/null, which keeps the tool's messages out of the
    // test output and leaves it no terminal to read from.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  };
  const pid_t made = spawn({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes",
                            "-keyout", key, "-out", cert, "-subj", "/CN=127.0.0.1", "-days", "1",
                            "-addext", "subjectAltName=IP:127.0.0.1"});
  int status = 0;
  // The key and certificate must be complete on disk before the server below opens them.
  waitpid(made, &status, 0);
  ASSERT_EQ(status, 0);
  const uint16_t port = ClosedPort();
  const pid_t tls = spawn({"/usr/bin/openssl", "s_server", "-quiet", "-www", "-accept",
                           "127.0.0.1:" + std::to_string(port), "-key", key, "-cert", cert});
  std::optional<HttpResult> result;
  for (int attempt = 0; attempt < 50; ++attempt) {
    result = Run([&] { return http.Get("https://127.0.0.1:" + std::to_string(port) + "/"); });
    // Matches "Connect" and "connect" alike: such an error means that the server is not listening
    // yet, so another attempt follows, up to 50 with 100 ms between them. Any other error comes
    // from a later stage and ends the wait.
    if (result && result->error.find("onnect") == std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // s_server still starting
  }
  // The server is stopped and the directory removed before the assertions, since a failed ASSERT
  // leaves the test at once and would skip this.
  kill(tls, SIGTERM);
  waitpid(tls, nullptr, 0);
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->outcome, HttpOutcome::ConnectionError);
  // A closed port gives the same outcome, so only the error text proves that the certificate was
  // the reason.
  EXPECT_NE(result->error.find("certificate"), std::string::npos) << result->error;
}

TEST(TicksTest, LocalTimeFromTheYearOne) {
  const char* saved = getenv("TZ");
  // Copied because setenv may invalidate the pointer that getenv returned.
  const std::string keep = saved ? saved : "";
  struct Case {
    const char* tz;
    std::time_t seconds;
    long nanos;
    int64_t ticks;
  };
  // A tick is 100 ns. One second and 250 ns make 10,000,000 + 2 ticks, the remaining 50 ns being
  // cut off; three hours east add 3 * 3600 * 10,000,000.
  const Case cases[] = {
      {"UTC0", 0, 0, kTicksAtUnixEpoch},
      {"UTC0", 1, 250, kTicksAtUnixEpoch + 10'000'002},
      // POSIX zones count west as positive: this one is three hours east.
      {"XYZ-3", 0, 0, kTicksAtUnixEpoch + 3LL * 3600 * 10'000'000},
      // 2024-02-29 12:00:00 UTC, as .NET counts it.
      {"UTC0", 1709208000, 0, 638448048000000000},
  };
  for (const Case& c : cases) {
    setenv("TZ", c.tz, 1);
    // The C library keeps the zone it has read, so tzset is needed after each change of TZ.
    tzset();
    EXPECT_EQ(LocalTicks(c.seconds, c.nanos), c.ticks) << c.tz << " " << c.seconds;
  }
  // A variable that was not set is removed again rather than left empty, so later tests in this
  // process see the zone they started with.
  if (saved) {
    setenv("TZ", keep.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

} // namespace
} // namespace durak::online_testing
