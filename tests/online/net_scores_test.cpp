// The score post and the online top table of the online client against the real durak-server:
// who sends a statistics row and which one, a post that outlives the end of the game, a post
// retried while the server cannot be reached, and the top table handed over or not at all.

#include <gtest/gtest.h>

#include <regex>

#include "online_rig.h"

namespace durak::online_testing {
namespace {

using server::testing::Client;

DataTopScore::Data StatRow(int32_t field, int32_t exp) {
  DataTopScore::Data row;
  row.field = field;
  row.exp = exp;
  return row;
}

class NetScoresTest : public SharedServerTest {
protected:
  // A confirmed e-mail account logged in on the rig, whose tokens the posts carry.
  void ConfirmedLogin(const std::string& email) {
    rig.core.configSystem.login = email;
    rig.core.configSystem.password = "Scores-pass-1";
    rig.net.ActionTryLoginFree();
    ASSERT_TRUE(rig.Pump([&] { return rig.net.repeatTikList; }));
    const size_t mails = server_->Mails().size();
    rig.net.ActionTryRegistration();
    ASSERT_TRUE(rig.Pump([&] { return server_->Mails().size() > mails; }));
    std::smatch link;
    const std::string mail = server_->Mails().back();
    ASSERT_TRUE(std::regex_search(mail, link, std::regex(R"(http://127\.0\.0\.1:\d+(/\S+))")));
    ASSERT_EQ(Client(server_->Port()).Get(link[1]).status, 200);
    rig.net.ActionTryEnter();
    ASSERT_TRUE(rig.Pump([&] {
      return rig.core.localplayer.netparameters.activation == 2 && rig.net.repeatTikList;
    }));
  }
  // The server's reports of this account's score, as "field exp" pairs.
  std::vector<std::string> Reports(const std::string& netindex) const {
    std::vector<std::string> found;
    const std::string log = server_->Log();
    const std::regex report("score_report.*account=" + netindex + " field=(-?\\d+) exp=(-?\\d+)");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), report);
         it != std::sregex_iterator(); ++it)
      found.push_back((*it)[1].str() + " " + (*it)[2].str());
    return found;
  }

  Rig rig{LocalHost(server_->Port())};
};

TEST_F(NetScoresTest, OnlyAConfirmedAccountSendsTheFirstRowOfTheFieldEvenAsTheGameEnds) {
  ConfirmedLogin("scores.one@mail.ru");
  const std::string me = rig.core.localplayer.netdatalogin.netindex;
  rig.core.configSystem.indexfieldselectdefault = 1;
  struct Case {
    const char* name;
    int32_t activation;
    std::vector<DataTopScore::Data> rows;
    std::vector<std::string> reported; // all reports of the account so far
  };
  const Case cases[] = {
      {"a guest", 0, {StatRow(1, 5)}, {}},
      {"an unconfirmed account", 1, {StatRow(1, 5)}, {}},
      {"no row for the field", 2, {StatRow(0, 9)}, {}},
      {"the first row of the field", 2, {StatRow(0, 9), StatRow(1, 7), StatRow(1, 8)}, {"1 7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Player seat = rig.core.localplayer;
    seat.netparameters.activation = c.activation;
    seat.datatopscore.datalist = c.rows;
    rig.log.clear();
    rig.net.SendScore(seat);
    // The game ends with the move that finished the player, and the client drops everything.
    rig.net.StopTiks();
    ASSERT_TRUE(rig.Pump([&] { return rig.http.PendingCount() == 0; }));
    rig.Pump([] { return false; }, 0.3);
    EXPECT_EQ(Reports(me), c.reported);
    EXPECT_TRUE(rig.Logged("score")) << "every call notes the score";
  }
  // The posted line names the table, the player and the row, never his token.
  const std::string& token = rig.core.localplayer.netdatalogin.regtoken;
  EXPECT_TRUE(rig.Logged("score durak " + me + " {"));
  for (const std::string& line : rig.log)
    EXPECT_EQ(line.find(token), std::string::npos) << line;
}

TEST_F(NetScoresTest, TheTopTableArrivesOnceAndAFailedRequestHandsNothingOver) {
  std::vector<ScoreController::BestPlayers> tables;
  rig.net.GetOnlineScore([&](const ScoreController::BestPlayers& top) { tables.push_back(top); });
  ASSERT_TRUE(rig.Pump([&] { return !tables.empty(); }));
  EXPECT_FALSE(tables[0].title.empty());

  struct Case {
    const char* name;
    std::string reply; // empty: nothing listens
  };
  const Case cases[] = {
      {"no server", ""},
      {"a server error", CannedReply(500, "down")},
      {"not the table", CannedReply(200, "[1, 2")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<RawListener> listener;
    if (!c.reply.empty()) listener.emplace(c.reply);
    Rig away(LocalHost(listener ? listener->Port() : ClosedPort()));
    std::vector<std::string> codes;
    away.net.NetActionMessage.Add([&](const std::string& code) { codes.push_back(code); });
    int handed = 0;
    away.net.GetOnlineScore([&](const ScoreController::BestPlayers&) { ++handed; });
    ASSERT_TRUE(away.Settle());
    EXPECT_EQ(handed, 0);
    EXPECT_TRUE(codes.empty()) << "its codes are dropped";
    // Asked once: no retry.
    if (listener) {
      EXPECT_EQ(listener->Accepted(), 1);
    }
  }
}

TEST_F(NetScoresTest, APostThatCannotGetThroughIsTriedAgainWithinTheBudget) {
  Rig away(LocalHost(ClosedPort()));
  away.net.maxsend = 3;
  Player seat;
  seat.netdatalogin.netindex = "12";
  seat.netparameters.activation = 2;
  seat.datatopscore.datalist = {StatRow(0, 4)};
  away.net.SendScore(seat);
  ASSERT_TRUE(
      away.Pump([&] { return away.http.PendingCount() == 0 && away.Logged("score durak 12"); }));
  away.Pump([] { return false; }, 1);
  const auto failures = std::count_if(away.log.begin(), away.log.end(), [](const std::string& l) {
    return l.starts_with("net: datasendscore.php failed");
  });
  EXPECT_EQ(failures, 4) << "the first post and three more";
}

} // namespace
} // namespace durak::online_testing
