// NetController against the real durak-server on 127.0.0.1: replies and codes, the shared retry
// counter, abandoning, the fire-and-forget post, the local player's token on the posts that act
// for him, and avatar pictures.

#include <gtest/gtest.h>

#include <optional>

#include "online_rig.h"
#include "text/localization_text.h"

namespace durak::online_testing {
namespace {

// The server is shared by the suite, while the rig and the collected codes are new for each test,
// so every test begins with its own retry counter, host and runrepeat flag. Accounts and log lines
// on the server do carry over from test to test.
class NetControllerTest : public SharedServerTest {
protected:
  // This hides the base class's function of the same name, so the base must be called explicitly
  // to start the server.
  static void SetUpTestSuite() {
    SharedServerTest::SetUpTestSuite();
    // A failed ASSERT inside the base returns only from the base. Without this check the next line
    // would use a server that may not have started.
    if (HasFatalFailure()) return;
    std::filesystem::create_directories(server_->Dir() / "avatars");
  }

  std::string ServerHost() const { return LocalHost(server_->Port()); }

  // Codes of requests, in the order they came.
  NetController::CodeHandler Collect() {
    return [this](const std::string& code) { codes.push_back(code); };
  }

  // A new guest account, as the guest login makes one.
  NetDataLogin Guest() {
    std::optional<NetDataLogin> login;
    // The last two arguments are whether to parse the reply into the record type and whether to
    // post again after a failure.
    rig.net.StartNetActionRequestData<NetDataLogin>(
        rig.net.urlloginfree, rig.net.FormLoginFree({}),
        [&](const std::optional<NetDataLogin>& reply) { login = reply; }, NetController::DropCodes,
        true, true);
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value. On failure the caller gets a blank login.
    EXPECT_TRUE(rig.Pump([&] { return login.has_value(); }));
    EXPECT_EQ(login.value_or(NetDataLogin{}).error, "2");
    return login.value_or(NetDataLogin{});
  }

  // One success, then one poll failed at a dead address: the shared counter stands at 1.
  void OneFailure() {
    // The success comes first to bring the counter to 0 whatever earlier requests left there; the
    // single failure without retry then makes it exactly 1. Tests use 1 as their base because a
    // reset to 0 and a further count to 2 are both visible from it.
    const std::string saved = rig.net.host;
    rig.net.host = ServerHost();
    rig.net.StartNetActionRequestData<ScoreController::BestPlayers>(
        rig.net.urldatagetopscore, rig.net.FormDataGetTopScore(), nullptr, NetController::DropCodes,
        true, false);
    ASSERT_TRUE(rig.Settle());
    ASSERT_EQ(rig.net.maxsendcount(), 0);
    rig.net.host = LocalHost(ClosedPort());
    rig.net.StartNetActionRequestData<GameState>(rig.net.urlgametable, {}, nullptr,
                                                 NetController::DropCodes, true, false);
    ASSERT_TRUE(rig.Settle());
    // The host is put back before the last check, so the caller finds the address it had set.
    rig.net.host = saved;
    ASSERT_EQ(rig.net.maxsendcount(), 1);
  }

  // The test object is built after SetUpTestSuite has run, so the server's port is already known
  // here.
  Rig rig{LocalHost(server_->Port())};
  std::vector<std::string> codes;
};

// The template argument decides which record a body is read into. Three requests of different
// types run at once to show that each reply reaches its own handler as its own type.
TEST_F(NetControllerTest, RepliesArriveAsTheirRecords) {
  NetDataLogin login = Guest();
  ASSERT_FALSE(login.netindex.empty());
  ASSERT_FALSE(login.regtoken.empty());

  Player me;
  me.netdatalogin = login;
  me.dataplayer.playername = "Tester";
  std::optional<Player> account;
  rig.net.StartNetActionRequestData<Player>(
      rig.net.urldatagetscore, rig.net.FormDataGetScore(me),
      [&](const std::optional<Player>& reply) { account = reply; }, Collect(), true, false);
  std::optional<NetController::NetGameLobby> lobby;
  rig.net.StartNetActionRequestData<NetController::NetGameLobby>(
      rig.net.urlgamelist, rig.net.FormGameList(login), [&](const auto& reply) { lobby = reply; },
      Collect(), true, false);
  std::optional<ScoreController::BestPlayers> top;
  rig.net.StartNetActionRequestData<ScoreController::BestPlayers>(
      rig.net.urldatagetopscore, rig.net.FormDataGetTopScore(),
      [&](const auto& reply) { top = reply; }, Collect(), true, false);
  // The replies may come in any order, so the wait is for all three; the codes below are equal and
  // do not depend on the order either.
  ASSERT_TRUE(rig.Pump([&] { return account && lobby && top; }));

  EXPECT_EQ(codes, (std::vector<std::string>{"1101", "1101", "1101"}));
  EXPECT_EQ(account->netdatalogin.netindex, login.netindex);
  EXPECT_EQ(account->dataplayer.playername, "Tester");
  // A lobby without games is still a record, unlike an empty body, which gives none.
  EXPECT_TRUE(lobby->netgameslist.empty());
  EXPECT_FALSE(top->title.empty());
  EXPECT_EQ(rig.net.maxsendcount(), 0);
}

// A body that is only a code goes to the code handler and never to the reply handler, be the
// status 200, 403 or 500. It also ends the request: retry is on in every case, yet each reports
// just one code.
TEST_F(NetControllerTest, BareCodesArePassedOnWhateverTheStatus) {
  const NetDataLogin login = Guest();
  RawListener gone(CannedReply(500, "1001"));
  struct Case {
    const char* what;
    std::string host;
    std::string secret;
    std::string code;
  };
  const std::vector<Case> cases = {
      {"a game that does not exist, with 200", ServerHost(), kSecret, "1002"},
      {"a wrong secret, with 403", ServerHost(), "Wrong_secret_0123456789abcdefghijklmn", "1003"},
      {"a game that is gone, with 500", LocalHost(gone.Port()), kSecret, "1001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous case may have left a wrong secret. OneFailure starts with a request that must
    // succeed, so the right one is restored before it.
    rig.net.secret_code = kSecret;
    OneFailure();
    codes.clear();
    rig.net.host = c.host;
    rig.net.secret_code = c.secret;
    // No game has this id, so the real server answers 1002 once the secret has passed.
    rig.net.game_id = "987654";
    bool answered = false;
    rig.net.StartNetActionRequestData<GameState>(
        rig.net.urlgametable, rig.net.FormGameTable(0, login),
        [&](const auto&) { answered = true; }, Collect(), true, true);
    ASSERT_TRUE(rig.Settle());
    EXPECT_EQ(codes, std::vector<std::string>{c.code});
    EXPECT_FALSE(answered);
    EXPECT_EQ(rig.net.maxsendcount(), 1) << "a bare code leaves the counter alone";
  }
}

TEST_F(NetControllerTest, EmptyAndUnreadableBodies) {
  const NetDataLogin login = Guest();

  // An empty answer is a success without a record.
  RawListener empty(CannedReply(200, ""));
  rig.net.host = LocalHost(empty.Port());
  int calls = 0;
  // Starts with a value so that the handler's empty reply can be told from a handler that never
  // touched it.
  std::optional<NetDataLogin> record = NetDataLogin{};
  rig.net.StartNetActionRequestData<NetDataLogin>(
      rig.net.urllogin, rig.net.FormLogin({}),
      [&](const auto& reply) {
        ++calls;
        record = reply;
      },
      Collect(), true, false);
  ASSERT_TRUE(rig.Settle());
  EXPECT_EQ(codes, std::vector<std::string>{"1101"});
  EXPECT_EQ(calls, 1);
  // The handler is called once with nothing in it: the request succeeded, but there was no record
  // to read.
  EXPECT_FALSE(record.has_value());

  // loginclose.php answers "0", which is no record: reported, logged, and not handed on.
  rig.net.host = ServerHost();
  codes.clear();
  calls = 0;
  rig.net.StartNetActionRequestData<NetDataLogin>(
      rig.net.urlloginclose, rig.net.FormLoginClose(login), [&](const auto&) { ++calls; },
      Collect(), true, false);
  // The same record with parsing off is not read at all.
  Player me;
  me.netdatalogin = login;
  rig.net.StartNetActionRequestData<Player>(
      rig.net.urldatagetscore, rig.net.FormDataGetScore(me), [&](const auto&) { ++calls; },
      Collect(), false, false);
  ASSERT_TRUE(rig.Settle());
  // Both requests count as successes, since 1101 speaks of the transfer and not of the content.
  // Neither calls its reply handler, one because the body is no record, the other because parsing
  // is off.
  EXPECT_EQ(codes, (std::vector<std::string>{"1101", "1101"}));
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(rig.Logged("loginclose.php answered with something that is not its record: 0"));
}

TEST_F(NetControllerTest, WithRunrepeatOffEveryReplyIsDropped) {
  const NetDataLogin login = Guest();
  rig.net.game_id = "987654";
  bool answered = false;
  rig.net.StartNetActionRequestData<GameState>(
      rig.net.urlgametable, rig.net.FormGameTable(0, login), [&](const auto&) { answered = true; },
      Collect(), true, false);
  rig.net.StartNetActionRequestData<NetController::NetGameLobby>(
      rig.net.urlgamelist, rig.net.FormGameList(login), [&](const auto&) { answered = true; },
      Collect(), true, false);
  // Cleared only after both requests have started, because starting a request with reply sets the
  // flag again. The replies still arrive, but neither their codes nor their records are handed on.
  rig.net.runrepeat = false;
  ASSERT_TRUE(rig.Settle());
  EXPECT_TRUE(codes.empty());
  EXPECT_FALSE(answered);

  // The next request with reply turns it on again.
  rig.net.StartNetActionRequestData<NetController::NetGameLobby>(
      rig.net.urlgamelist, rig.net.FormGameList(login), [&](const auto&) { answered = true; },
      Collect(), true, false);
  ASSERT_TRUE(rig.Settle());
  // Nothing in the test set the flag back; the start of the request did.
  EXPECT_TRUE(rig.net.runrepeat);
  EXPECT_TRUE(answered);
}

// The first post and its 10 repeats each fail with 1100. The eleventh failure brings the counter
// to 11, above the limit of 10, and 1001 is reported as the final code.
TEST_F(NetControllerTest, RetryingRequestIsPostedElevenTimesThenGivesUp) {
  rig.net.host = LocalHost(ClosedPort());
  int answered = 0;
  rig.net.StartNetActionRequestData<NetDataLogin>(
      rig.net.urlloginfree, rig.net.FormLoginFree({}), [&](const auto&) { ++answered; }, Collect(),
      true, true);
  ASSERT_TRUE(rig.Settle());
  std::vector<std::string> expected(11, "1100");
  expected.push_back("1001");
  EXPECT_EQ(codes, expected);
  EXPECT_EQ(rig.net.maxsendcount(), 11);
  // The log stops at try 10: the eleventh failure is no longer announced as one that will be tried
  // again.
  EXPECT_TRUE(rig.Logged("1100- try= 10 max= 10"));
  EXPECT_FALSE(rig.Logged("1100- try= 11"));
  EXPECT_EQ(answered, 0);

  // The spent budget is not reset: the next failure gives up at once, retry or not.
  codes.clear();
  // The counter goes from 11 to 12 and is over the limit straight away, so one post gives both
  // codes although retry is on.
  rig.net.StartNetActionRequestData<NetDataLogin>(rig.net.urlloginfree, rig.net.FormLoginFree({}),
                                                  nullptr, Collect(), true, true);
  ASSERT_TRUE(rig.Settle());
  EXPECT_EQ(codes, (std::vector<std::string>{"1100", "1001"}));
  EXPECT_EQ(rig.net.maxsendcount(), 12);
}

// Polls do not repeat themselves, so each adds one failure. The limit still applies across them:
// polls 1 to 10 report only 1100, and the eleventh adds 1001 just as a repeating request would.
TEST_F(NetControllerTest, PollsShareTheCounterAndOneSuccessResetsIt) {
  const NetDataLogin login = Guest();
  rig.net.host = LocalHost(ClosedPort());
  for (int poll = 1; poll <= 11; ++poll) {
    SCOPED_TRACE(poll);
    codes.clear();
    // Lobby and table polls alternate: both count on the one counter.
    if (poll % 2) {
      rig.net.StartNetActionRequestData<NetController::NetGameLobby>(
          rig.net.urlgamelist, rig.net.FormGameList(login), nullptr, Collect(), true, false);
    } else {
      rig.net.StartNetActionRequestData<GameState>(
          rig.net.urlgametable, rig.net.FormGameTable(0, login), nullptr, Collect(), true, false);
    }
    ASSERT_TRUE(rig.Settle());
    // The count equals the number of polls made so far, which would fail if lobby and table were
    // counted apart.
    EXPECT_EQ(rig.net.maxsendcount(), poll);
    EXPECT_EQ(codes, (poll <= 10 ? std::vector<std::string>{"1100"}
                                 : std::vector<std::string>{"1100", "1001"}));
  }
  rig.net.host = ServerHost();
  codes.clear();
  // A single success of yet another kind of request takes the counter from 11 to 0, not down by
  // one.
  rig.net.StartNetActionRequestData<ScoreController::BestPlayers>(
      rig.net.urldatagetopscore, rig.net.FormDataGetTopScore(), nullptr, Collect(), true, false);
  ASSERT_TRUE(rig.Settle());
  EXPECT_EQ(codes, std::vector<std::string>{"1101"});
  EXPECT_EQ(rig.net.maxsendcount(), 0);
}

// Covers the three ways of sending: a repeating request with reply, a post without one, and a
// picture download with retries. Each must end without calling its handlers.
TEST_F(NetControllerTest, CancellingAbandonsEveryPendingRequest) {
  RawListener silent;
  rig.net.host = LocalHost(silent.Port());
  int called = 0;
  rig.net.StartNetActionRequestData<NetDataLogin>(
      rig.net.urlloginfree, rig.net.FormLoginFree({}), [&](const auto&) { ++called; },
      [&](const std::string&) { ++called; }, true, true);
  rig.net.StartNetRequestDataShort(rig.net.urlsendchat, rig.net.FormSendChat("a", "1", {}));
  rig.net.GetNetTexture2D(
      "5", [&](const auto&) { ++called; }, 3);
  // All three connections have to be open before the cancel, so that it meets transfers under way.
  ASSERT_TRUE(rig.Pump([&] { return silent.Accepted() == 3; }));
  EXPECT_EQ(rig.http.PendingCount(), 3u);

  rig.net.CancelPendingRequests();
  EXPECT_EQ(rig.http.PendingCount(), 0u);
  // The routines must go too. One left waiting between two tries would have no pending request and
  // yet post again later.
  EXPECT_EQ(rig.net.RoutineCount(), 0u);
  EXPECT_TRUE(rig.Pump([&] { return silent.ClosedByClient() == 3; }));
  // A second of loop time lets a surviving retry show itself, either as a call or as a fourth
  // connection.
  rig.loop.RunFor(1);
  EXPECT_EQ(called, 0);
  EXPECT_EQ(silent.Accepted(), 3) << "nothing was posted again";

  // Hiding the client does the same to what it has pending.
  rig.net.StartNetRequestDataShort(rig.net.urlsendchat, rig.net.FormSendChat("a", "1", {}));
  // The listener counts connections over its whole life, so this one is the fourth.
  ASSERT_TRUE(rig.Pump([&] { return silent.Accepted() == 4; }));
  rig.net.element().SetActive(false);
  EXPECT_EQ(rig.http.PendingCount(), 0u);
  // And an inactive client sends nothing.
  rig.net.StartNetRequestDataShort(rig.net.urlsendchat, rig.net.FormSendChat("a", "1", {}));
  EXPECT_EQ(rig.http.PendingCount(), 0u);
  EXPECT_TRUE(rig.Logged("not active"));
}

// Here the cancel comes from inside the failing request's own code handler, so the routine is
// stopped while it is reporting. Retry is allowed, but after the handler returns there must be no
// second post.
TEST_F(NetControllerTest, HandlerThatAbandonsEverythingStopsTheRetry) {
  rig.net.host = LocalHost(ClosedPort());
  rig.net.StartNetActionRequestData<NetDataLogin>(
      rig.net.urlloginfree, rig.net.FormLoginFree({}), nullptr,
      [&](const std::string& code) {
        codes.push_back(code);
        rig.net.CancelPendingRequests();
      },
      true, true);
  ASSERT_TRUE(rig.Settle());
  EXPECT_EQ(codes, std::vector<std::string>{"1100"});
  // The failure itself still counts, once.
  EXPECT_EQ(rig.net.maxsendcount(), 1);
}

TEST_F(NetControllerTest, FireAndForgetPostIsMadeOnceAndReportsNothing) {
  const NetDataLogin login = Guest();
  std::vector<std::string> raised;
  // Listens on the shared event, since a post without reply takes no code handler of its own that
  // could catch a stray code.
  rig.net.NetActionMessage.Add([&](const std::string& code) { raised.push_back(code); });
  OneFailure();

  // It ignores runrepeat and is made all the same; the server shows it arrived.
  rig.net.runrepeat = false;
  rig.net.StartNetRequestDataShort(rig.net.urlloginclose, rig.net.FormLoginClose(login));
  ASSERT_TRUE(rig.Settle());
  // The post reports nothing back, so the server's log is the only proof of arrival. It is polled
  // until the line with this account appears.
  EXPECT_TRUE(rig.Pump([&] {
    return server_->Log().find("event=logout account=" + login.netindex) != std::string::npos;
  }));

  // Against nobody: one attempt, no code, no count.
  RawListener refused(CannedReply(500, "1001"));
  rig.net.host = LocalHost(refused.Port());
  rig.net.StartNetRequestDataShort(rig.net.urlloginclose, rig.net.FormLoginClose(login));
  // The host changes right after the previous post was started, and that post still reaches the
  // first address: the address is fixed when the request starts.
  rig.net.host = LocalHost(ClosedPort());
  rig.net.StartNetRequestDataShort(rig.net.urlloginclose, rig.net.FormLoginClose(login));
  ASSERT_TRUE(rig.Settle());
  // An error status does not lead to a second attempt.
  EXPECT_EQ(refused.Accepted(), 1);
  EXPECT_TRUE(raised.empty());
  // Still 1 from OneFailure: the successful post did not reset the counter and the two failed ones
  // did not raise it.
  EXPECT_EQ(rig.net.maxsendcount(), 1);
}

// The posts that act for the local player carry his token: the server gets past its check of
// who is asking and refuses, or answers, for the reason that comes after it.
TEST_F(NetControllerTest, PostsForTheLocalPlayerProveWhoHeIs) {
  const NetDataLogin me = Guest();
  const NetDataLogin other = Guest();
  // There is no such game, so the posts about a game end in 1002 once the token is accepted, and
  // none of them changes anything on the server.
  rig.net.game_id = "-1";
  NetDataLogin noToken = me;
  noToken.regtoken.clear();
  struct Case {
    const char* what;
    std::string url;
    HttpForm form;
    std::string code; // the first code of the reply
  };
  const std::vector<Case> cases = {
      {"leaving a game that is not there", rig.net.urlgameclose, rig.net.FormGameClose(me), "1002"},
      {"the same without the token", rig.net.urlgameclose, rig.net.FormGameClose(noToken), "1003"},
      {"chat to a game that is not there", rig.net.urlsendchat,
       rig.net.FormSendChat(std::string(LocalizationText::MessageText()[0].en), other.netindex, me),
       "1002"},
      {"leaving the online part", rig.net.urlloginclose, rig.net.FormLoginClose(me), "1101"},
      {"the same without the token", rig.net.urlloginclose, rig.net.FormLoginClose(noToken),
       "1003"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    codes.clear();
    // Parsing and retry are both off, as only the codes matter here and each form should be posted
    // once.
    rig.net.StartNetActionRequestData<DataConnect>(c.url, c.form, nullptr, Collect(), false, false);
    ASSERT_TRUE(rig.Settle());
    // Must stop the test when no code came, because the next line reads the first one.
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes[0], c.code);
  }

  // Friend requests, likes and complaints are fire-and-forget; the server's log tells why it
  // refused them: two guests are not confirmed accounts, which it checks only after the token.
  rig.net.StartNetRequestDataShort(rig.net.urlsendaddfriend,
                                   rig.net.FormSendAddFriend(other.netindex, me));
  rig.net.StartNetRequestDataShort(rig.net.urlsendlike, rig.net.FormSendLike(other.netindex, me));
  rig.net.StartNetRequestDataShort(rig.net.urlsendclaim, rig.net.FormSendClaim(other.netindex, me));
  ASSERT_TRUE(rig.Settle());
  for (const char* action : {"friend", "like", "complaint"}) {
    SCOPED_TRACE(action);
    // The start of the log line up to the reason. The reason "unconfirmed" must follow it for each
    // action, and "token" must not.
    const std::string line = "action=" + std::string(action) + " reason=";
    EXPECT_TRUE(
        rig.Pump([&] { return server_->Log().find(line + "unconfirmed") != std::string::npos; }));
    // The log covers the whole run of the shared server, so this also fails if an earlier test had
    // such a post refused for its token.
    EXPECT_EQ(server_->Log().find(line + "token"), std::string::npos);
  }
}

TEST_F(NetControllerTest, AvatarPictures) {
  const std::filesystem::path avatars = server_->Dir() / "avatars";
  // The unnamed stream closes at the end of the statement, so the file is complete before any
  // request asks for it. The name is "av" followed by the player's index.
  std::ofstream(avatars / "av41.png", std::ios::binary) << SolidPng(3, 2, 200, 10, 20);
  std::ofstream(avatars / "av42.png", std::ios::binary) << "these bytes are not a picture";
  // Bytes that arrive but do not decode give the default picture, while a picture that cannot be
  // fetched gives an empty answer, so callers can tell the two apart.
  enum class Got { Pixels, Default, None };
  struct Case {
    const char* what;
    std::string netindex;
    int32_t tries;
    Got got;
    double atLeast; // seconds of loop time before the answer
  };
  // The two retries for player 43 must take at least 0.4 seconds of loop time, which shows a pause
  // between tries. The last id would lead out of the avatar directory if it were used as a path,
  // and it gets no picture.
  const std::vector<Case> cases = {
      {"a picture", "41", 0, Got::Pixels, 0},
      {"bytes that do not decode", "42", 0, Got::Default, 0},
      {"no picture, no retry", "43", 0, Got::None, 0},
      {"no picture, two retries", "43", 2, Got::None, 0.4},
      {"an id that is not one", "../41", 0, Got::None, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Answers are gathered in a list so that a handler called more than once is noticed; retries
    // must end in one answer, not one for each try.
    std::vector<std::optional<Picture>> answers;
    const double start = rig.loop.Time();
    double answeredAt = -1;
    rig.net.GetNetTexture2D(
        c.netindex,
        [&](const std::optional<Picture>& picture) {
          answers.push_back(picture);
          answeredAt = rig.loop.Time();
        },
        c.tries);
    ASSERT_TRUE(rig.Settle());
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_GE(answeredAt - start, c.atLeast);
    // Cases without a pause also have an upper bound, so a needless wait before the answer fails
    // the test.
    if (c.atLeast == 0) {
      EXPECT_LT(answeredAt - start, 0.2);
    }
    switch (c.got) {
    case Got::Pixels: {
      ASSERT_TRUE(answers[0].has_value());
      // The answer is only a reference to a picture; the pixels are looked up in the controller's
      // store and may be missing there, hence the null check.
      const PixelPicture* pixels = rig.net.netpictures.Pixels(*answers[0]);
      ASSERT_NE(pixels, nullptr);
      EXPECT_EQ(pixels->width, 3);
      EXPECT_EQ(pixels->height, 2);
      // The first pixel as red, green, blue and alpha. The colour is the one the file was made
      // with, and alpha is 255, fully opaque.
      EXPECT_EQ(std::vector<uint8_t>(pixels->rgba.begin(), pixels->rgba.begin() + 4),
                (std::vector<uint8_t>{200, 10, 20, 255}));
      break;
    }
    case Got::Default:
      EXPECT_EQ(answers[0], Picture{"userempty"});
      EXPECT_TRUE(rig.Logged("нет картинки"));
      break;
    case Got::None:
      EXPECT_FALSE(answers[0].has_value());
      break;
    }
  }
  // A second fetch of the same player replaces his picture rather than adding one.
  std::optional<Picture> again;
  rig.net.GetNetTexture2D(
      "41", [&](const auto& picture) { again = picture; }, 0);
  ASSERT_TRUE(rig.Settle());
  // Only player 41 has an entry: besides the replaced picture, this shows that the undecodable and
  // the missing ones stored nothing.
  EXPECT_EQ(rig.net.netpictures.Count(), 1u);
  ASSERT_TRUE(again.has_value());
  // The picture returned by the second fetch must still lead to pixels after the replacement.
  EXPECT_NE(rig.net.netpictures.Pixels(*again), nullptr);
}

} // namespace
} // namespace durak::online_testing
