// Online scores on the app's own screen against the real durak-server: a guest who finishes while
// the game goes on sends no score but sees his statistics; a confirmed account's score reaches
// the server, and the online board opened from the online panel shows the top table with the
// local player's own row first; a top table that cannot be had leaves the board's cover up.

#include "online/online_rig.h"
#include "online_phone.h"
#include "screens/results/net_score_gui.h"
#include "screens/results/score_board.h"
#include "screens/results/text_field_result.h"
#include "server/games/score_credit.h"
#include "server/store/secrets.h"
#include "server/store/sqlite_store.h"
#include "table/player_icon_gui.h"

#include <filesystem>
#include <fstream>
#include <regex>

namespace durak::e2e {
namespace {

using server::NewAccount;
using server::SqliteStore;

// A careful person goes out before the end in more than half of the games of six.
constexpr int kAttempts = 12;

class OnlineScoresTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Start(
        {"--rate-connection=0", "--rate-address=0", "--rate-account=0", "--lobby-wait=1"}));
    ASSERT_TRUE(server::SecretsInit());
    std::string error;
    store_ = SqliteStore::Open((server_.Dir() / "db.sqlite").string(), error);
    ASSERT_TRUE(store_) << error;
  }

  static Player* LocalSeat(OnlinePhone& phone) {
    return phone.state().players.At(phone.model().localplayer.dataplayer.playerindex);
  }
  // Out of the game, and the turn that put him out has been through the table's flow.
  static bool Finished(OnlinePhone& phone) {
    const Player* me = LocalSeat(phone);
    return me && me->datagamescore.resultat == ScoreResultat::outgame &&
           !phone.model().flagslocal.netscoresended;
  }

  // The person as a careful player, so that he gets out often: the lowest card, trumps last,
  // no trump thrown in when he may pass instead, a take only when nothing covers.
  void PlayCarefully(OnlinePhone& phone) {
    const Player* me = phone.model().playersController.GetCurrentlyTurnPlayer();
    const bool mine =
        me && me->dataplayer.playerindex == phone.model().localplayer.dataplayer.playerindex;
    if (!phone.screen->tap->tapActive || !mine || phone.game().GameOver()) {
      openedAt_.reset();
      return;
    }
    if (!openedAt_) openedAt_ = phone.loop.Time();
    if (phone.loop.Time() - *openedAt_ < kCardTravel + 0.1) return;
    openedAt_.reset();
    GuiController& gui = *phone.screen->gui;
    const auto& trumpCard = phone.state().cardsonfield.trump;
    const int32_t trump = trumpCard ? trumpCard->suit : -1;
    std::vector<Card> playable = phone.model().logic.GetThrowCardsByTurnType(*me);
    std::sort(playable.begin(), playable.end(), [trump](const Card& a, const Card& b) {
      return std::pair(a.suit == trump, a.rank) < std::pair(b.suit == trump, b.rank);
    });
    const bool onlyTrumps = !playable.empty() && playable.front().suit == trump;
    if (playable.empty() || (onlyTrumps && phone.Shown(gui.button_pass))) {
      Element* button = phone.Shown(gui.button_take)   ? gui.button_take
                        : phone.Shown(gui.button_pass) ? gui.button_pass
                                                       : nullptr;
      ASSERT_NE(button, nullptr) << "input is open with no card to play and no button";
      phone.Press(*button);
      return;
    }
    const GuiCard* object = phone.screen->field->GetGuiCard(playable.front());
    ASSERT_NE(object, nullptr);
    const std::optional<Vec2> seen = test::VisibleCentre(object->element());
    ASSERT_TRUE(seen.has_value());
    InputSystem::Of(phone.canvas).Tap(*seen);
    if (phone.ask().IsShown()) {
      phone.loop.RunFor(0.3, OnlinePhone::kFrame);
      if (Element* cover = FindButton(phone.ask().element(), LocalizationText::index98_2.ru))
        phone.Press(*cover);
    }
  }
  bool Play(OnlinePhone& phone, const std::function<bool()>& done, double realSeconds = 120) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(static_cast<int>(realSeconds));
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline || HasFatalFailure()) return false;
      phone.Frame(1);
      PlayCarefully(phone);
    }
    return true;
  }

  // From the lobby: a game of four with bots made on the setup panel, played by the person
  // until `done` or the end of the game.
  void PlayAGame(OnlinePhone& phone, const std::function<bool()>& done) {
    phone.Press(*phone.online->ButMakeGame);
    phone.loop.RunFor(AppTable::kPanelFade, OnlinePhone::kFrame);
    phone.Press(*phone.menu().PanelStartSetting->Find("Card/ButStartGame"));
    ASSERT_TRUE(PumpPhones({&phone}, [&] { return phone.TableUp(); }));
    ASSERT_TRUE(Play(phone, [&] { return done() || phone.game().GameOver(); }));
  }
  // Back from the results (when the game has ended) to the lobby.
  void BackToTheLobby(OnlinePhone& phone) {
    ASSERT_TRUE(Play(phone, [&] { return phone.Shown(phone.menu().PanelResult); }));
    phone.loop.RunFor(AppTable::kPanelFade, OnlinePhone::kFrame);
    phone.Press(*phone.menu().ButEndGame);
    ASSERT_TRUE(PumpPhones({&phone}, [&] { return phone.InLobby(); }));
  }

  static std::vector<std::pair<std::string, std::string>> Shown(const NetScoreGUI& stats) {
    std::vector<std::pair<std::string, std::string>> rows;
    for (const TextFieldResult* row : stats.Rows())
      rows.emplace_back(row->label->text, row->value->text);
    return rows;
  }

  // A confirmed e-mail account of the phone's person, logged in, in the lobby.
  void SignUp(OnlinePhone& phone, const std::string& email) {
    phone.OpenOnline();
    ASSERT_TRUE(PumpPhones({&phone}, [&] { return phone.InLobby(); }));
    phone.model().configSystem.login = email;
    phone.model().configSystem.password = "Top-score-1";
    phone.net->ActionTryRegistration();
    ASSERT_TRUE(PumpPhones({&phone}, [&] { return phone.Saw("1"); }));
    std::smatch link;
    const std::string mail = server_.Mails().back();
    ASSERT_TRUE(std::regex_search(mail, link, std::regex(R"(http://127\.0\.0\.1:\d+(/\S+))")));
    ASSERT_EQ(server::testing::Client(server_.Port()).Get(link[1]).status, 200);
    phone.codes.clear();
    phone.net->ActionTryEnter();
    ASSERT_TRUE(PumpPhones({&phone}, [&] { return phone.Saw("reg_2") && phone.InLobby(); }));
    ASSERT_EQ(phone.model().localplayer.netparameters.activation, 2);
  }
  // Another confirmed account with a score in the server's table, and a picture.
  int64_t Rival(const std::string& name, int32_t exp) {
    NewAccount account;
    account.name = name;
    account.email = name + "@mail.ru";
    account.activation = static_cast<int32_t>(server::Activation::Confirmed);
    account.gametoken = server::RandomToken();
    account.regtoken = server::RandomToken();
    const int64_t id = store_->CreateAccount(account).value_or(0);
    EXPECT_TRUE(
        store_->PutStatistics(id, "durak",
                              server::CreditedStatistics(store_->Statistics(id, "durak"), 0, exp,
                                                         true, "2025/01/02 10:00:00")));
    const std::filesystem::path avatars = server_.Dir() / "avatars";
    std::filesystem::create_directories(avatars);
    std::ofstream(avatars / ("av" + std::to_string(id) + ".png"), std::ios::binary)
        << online_testing::SolidPng(8, 8, 200, 90, 60);
    return id;
  }

  bool ServerLogged(const std::string& pattern) const {
    return std::regex_search(server_.Log(), std::regex(pattern));
  }

  ServerProcess server_;
  std::unique_ptr<SqliteStore> store_;
  std::optional<double> openedAt_;
};

TEST_F(OnlineScoresTest, AGuestFinishingWhileTheGameGoesOnSendsNothingButSeesHisStatistics) {
  OnlinePhone phone(server_.Port(), "Guest phone", 21);
  phone.StoreOnlineSettings(6, true);
  phone.OpenOnline();
  ASSERT_TRUE(PumpPhones({&phone}, [&] { return phone.InLobby(); }));
  ASSERT_EQ(phone.model().localplayer.netparameters.activation, 0);

  // Whether he goes out before the end is the deal's and the bots' doing.
  bool seen = false;
  for (int attempt = 0; attempt < kAttempts && !seen; ++attempt) {
    PlayAGame(phone, [&] { return Finished(phone); });
    ASSERT_FALSE(HasFatalFailure());
    seen = Finished(phone) && !phone.game().GameOver() &&
           phone.state().gameTurn.gameFinishStatus.finishgame == 0;
    if (seen) break;
    BackToTheLobby(phone);
    ASSERT_FALSE(HasFatalFailure());
  }
  ASSERT_TRUE(seen) << "the person never went out before the end in " << kAttempts << " games";

  const Player me = *LocalSeat(phone);
  ASSERT_GE(me.datagamescore.score, 1);
  EXPECT_FALSE(phone.model().flagslocal.netscoresended);
  NetScoreGUI& stats = *phone.menu().netScoreGUI;
  EXPECT_TRUE(stats.IsShown()) << "his card opens while the others play on";
  EXPECT_EQ(stats.ShownPlayer().netdatalogin.netindex, me.netdatalogin.netindex);
  const std::string total = std::to_string(
      std::max(0, me.datatopscore.datalist.empty() ? 0 : me.datatopscore.datalist.back().exp));
  using Rows = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(Shown(stats), (Rows{{"Имя:", me.dataplayer.playername},
                                {"Результат:", std::string(LocalizationText::index50_3.ru)},
                                {"Счёт выхода:", std::to_string(me.datagamescore.score)},
                                {"Общ.опыт:", total}}));

  // Nothing was sent: the client only noted the score, and the server heard of none.
  const bool posted = std::any_of(phone.log.begin(), phone.log.end(), [](const std::string& line) {
    return line.starts_with("score ");
  });
  EXPECT_FALSE(posted) << ShortList(phone.log);
  EXPECT_NE(std::find(phone.log.begin(), phone.log.end(), "score"), phone.log.end());
  EXPECT_FALSE(ServerLogged("score_report"));

  // The card stays his while the others play on; the results take its place at the end.
  const int32_t turn = phone.state().gameTurn.gameturnindex;
  ASSERT_TRUE(Play(phone, [&] {
    return phone.state().gameTurn.gameturnindex > turn || phone.game().GameOver();
  }));
  if (!phone.game().GameOver()) {
    EXPECT_TRUE(stats.IsShown());
    EXPECT_EQ(stats.ShownPlayer().netdatalogin.netindex, me.netdatalogin.netindex);
    EXPECT_EQ(Shown(stats)[2].second, std::to_string(me.datagamescore.score));
  }
  ASSERT_TRUE(Play(phone, [&] { return phone.Shown(phone.menu().PanelResult); }));
  EXPECT_FALSE(stats.IsShown());
  EXPECT_FALSE(ServerLogged("score_report"));
}

TEST_F(OnlineScoresTest, AConfirmedAccountsScoreReachesTheServerAndTheOnlineBoardShowsIt) {
  OnlinePhone phone(server_.Port(), "Mail phone", 22);
  phone.StoreOnlineSettings(6, true);
  SignUp(phone, "top.player@mail.ru");
  ASSERT_FALSE(HasFatalFailure());
  const std::string id = phone.model().localplayer.netdatalogin.netindex;
  const std::string name = phone.model().localplayer.dataplayer.playername;

  // Any finish with points sends the row, whether the game goes on or ends with it.
  bool sent = false;
  for (int attempt = 0; attempt < kAttempts && !sent; ++attempt) {
    PlayAGame(phone, [&] { return Finished(phone); });
    ASSERT_FALSE(HasFatalFailure());
    sent = Finished(phone);
    if (sent) break;
    BackToTheLobby(phone);
    ASSERT_FALSE(HasFatalFailure());
  }
  ASSERT_TRUE(sent) << "the person never finished with points in " << kAttempts << " games";

  // The client logs the row it posts; the server takes it from this account.
  const auto line = std::find_if(phone.log.begin(), phone.log.end(), [&](const std::string& l) {
    return l.starts_with("score durak " + id + " ");
  });
  ASSERT_NE(line, phone.log.end()) << ShortList(phone.log);
  DataTopScore::Data row;
  ASSERT_TRUE(json::FromText(line->substr(std::string("score durak " + id + " ").size()), row));
  EXPECT_EQ(row.field, 0);
  EXPECT_GE(row.exp, 1);
  const std::regex report("score_report.*account=" + id + ".*exp=(\\d+)");
  ASSERT_TRUE(PumpPhones({&phone}, [&] { return ServerLogged("score_report"); }));
  std::smatch reported;
  const std::string log = server_.Log();
  ASSERT_TRUE(std::regex_search(log, reported, report)) << log;
  EXPECT_EQ(reported[1], std::to_string(row.exp));
  // The server's table holds what it credited from its own record of the game: the same points.
  const int64_t anna = Rival("Anna", row.exp + 500);
  std::ofstream(server_.Dir() / "avatars" / ("av" + id + ".png"), std::ios::binary)
      << online_testing::SolidPng(8, 8, 30, 120, 200);
  // The next login brings the account's statistics back to the phone.
  BackToTheLobby(phone);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_FALSE(phone.model().localplayer.datatopscore.datalist.empty());
  EXPECT_EQ(phone.model().localplayer.datatopscore.datalist[0].exp, row.exp);

  // The online panel's button opens the board under its cover, until the table arrives.
  ScoreBoard& board = *phone.menu().scoreBoard;
  Element& button = *phone.online->PanelOnline->Find("Card/ButTopOnline");
  ASSERT_TRUE(phone.Shown(&button));
  phone.Press(button);
  EXPECT_TRUE(board.IsShown());
  EXPECT_TRUE(phone.Shown(board.blockcontentresscore));
  EXPECT_EQ(board.ResultScoreText->text, LocalizationText::index53.ru);
  ASSERT_TRUE(PumpPhones({&phone}, [&] { return !phone.Shown(board.blockcontentresscore); }));

  // The local player's own row first, then the table in its order.
  using BoardRow = std::tuple<std::string, std::string, std::string>;
  std::vector<BoardRow> rows;
  for (const PlayerGUITable* r : board.plscorelist)
    rows.push_back({r->place->text, r->nameplayer->text, r->score->text});
  const std::string exp = std::to_string(row.exp);
  EXPECT_EQ(rows, (std::vector<BoardRow>{{std::string(LocalizationText::index61.ru), name, exp},
                                         {"1", "Anna", std::to_string(row.exp + 500)},
                                         {"2", name, exp}}));
  // Each row fetches its player's picture, and both of his own rows keep theirs.
  ASSERT_TRUE(PumpPhones(
      {&phone},
      [&] {
        return std::all_of(board.plscorelist.begin(), board.plscorelist.end(), [&](const auto* r) {
          return phone.net->netpictures.Pixels(r->playerIconGUI->UserImage->picture) != nullptr;
        });
      }))
      << "no picture for " << anna;

  // A tap on a picture of the board opens that player's statistics over it.
  phone.loop.RunFor(AppTable::kPanelFade, OnlinePhone::kFrame);
  phone.Press(board.plscorelist.at(1)->playerIconGUI->UserImage->element());
  NetScoreGUI& stats = *phone.menu().netScoreGUI;
  ASSERT_TRUE(stats.IsShown());
  EXPECT_EQ(Shown(stats), (std::vector<std::pair<std::string, std::string>>{
                              {"Имя:", "Anna"}, {"Общ.опыт:", std::to_string(row.exp + 500)}}));
}

// A guest's identity holds: the device comes back to his account, with his name and the points
// the server credited him, after leaving online play and after the app is started again, and
// the online board's own row shows those points.
TEST_F(OnlineScoresTest, AGuestKeepsHisAccountAndCreditedScoreAcrossLeavingAndRestarts) {
  char pattern[] = "/tmp/durak-guest-phone-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  auto phone = std::make_unique<OnlinePhone>(server_.Port(), "", 24, nullptr, "ru_RU.UTF-8", dir);
  phone->net->guestName = nullptr;
  phone->StoreOnlineSettings(4, true);
  phone->OpenOnline();
  ASSERT_TRUE(PumpPhones({phone.get()}, [&] { return phone->InLobby(); }));
  const std::string id = phone->model().localplayer.netdatalogin.netindex;
  const std::string name = phone->model().localplayer.dataplayer.playername;
  EXPECT_EQ(name, "Игрок" + id);
  EXPECT_EQ(phone->online->localPlayerGUI->nameplayer->text, name);

  // Games until he goes out with points; the server credits them from its own record.
  const auto credited = [&] {
    DataTopScore stats;
    const auto stored = store_->Statistics(std::stoll(id), "durak");
    if (stored) json::FromText(*stored, stats);
    return stats.datalist.empty() ? 0 : stats.datalist.front().exp;
  };
  for (int attempt = 0; attempt < kAttempts && credited() <= 0; ++attempt) {
    PlayAGame(*phone, [] { return false; });
    ASSERT_FALSE(HasFatalFailure());
    BackToTheLobby(*phone);
    ASSERT_FALSE(HasFatalFailure());
  }
  const int32_t exp = credited();
  ASSERT_GT(exp, 0) << "the person never went out with points in " << kAttempts << " games";

  // The board's first row is his, with what the server holds for him.
  const auto ownRow = [](OnlinePhone& p) {
    p.Press(*p.online->PanelOnline->Find("Card/ButTopOnline"));
    ScoreBoard& board = *p.menu().scoreBoard;
    EXPECT_TRUE(PumpPhones({&p}, [&] { return !p.Shown(board.blockcontentresscore); }));
    std::tuple<std::string, std::string, std::string> row;
    if (!board.plscorelist.empty()) {
      const PlayerGUITable& me = *board.plscorelist.front();
      row = {me.place->text, me.nameplayer->text, me.score->text};
    }
    p.Press(*board.element().Find("Card/ButClose"));
    return row;
  };
  const auto expected =
      std::tuple(std::string(LocalizationText::index61.ru), name, std::to_string(exp));
  EXPECT_EQ(ownRow(*phone), expected);

  // Out of online play and back in: the same account.
  phone->loop.RunFor(AppTable::kPanelFade, OnlinePhone::kFrame);
  phone->Press(*phone->online->PanelOnline->Find("Card/ButClose"));
  ASSERT_FALSE(phone->Shown(phone->online->PanelOnline));
  phone->loop.RunFor(AppTable::kPanelFade, OnlinePhone::kFrame);
  phone->OpenOnline();
  ASSERT_TRUE(PumpPhones({phone.get()}, [&] { return phone->InLobby(); }));
  EXPECT_EQ(phone->model().localplayer.netdatalogin.netindex, id);
  EXPECT_EQ(phone->model().localplayer.dataplayer.playername, name);
  EXPECT_EQ(ownRow(*phone), expected);

  // The app started again on the same stores.
  phone.reset();
  OnlinePhone again(server_.Port(), "", 25, nullptr, "ru_RU.UTF-8", dir);
  again.net->guestName = nullptr;
  again.OpenOnline();
  ASSERT_TRUE(PumpPhones({&again}, [&] { return again.InLobby(); }));
  EXPECT_EQ(again.model().localplayer.netdatalogin.netindex, id);
  EXPECT_EQ(again.model().localplayer.dataplayer.playername, name);
  EXPECT_EQ(ownRow(again), expected);
  EXPECT_EQ(store_->AccountById(std::stoll(id))->name, name);
  std::filesystem::remove_all(dir);
}

// A top table that does not come, whatever the reason, leaves the board covered until it is
// closed.
TEST(OnlineTopTable, AFailedRequestLeavesTheCoverShown) {
  struct Case {
    const char* name;
    std::string reply; // empty: nothing listens on the port
  };
  const Case cases[] = {
      {"no server", ""},
      {"a server error", online_testing::CannedReply(500, "oops")},
      {"something that is not the table", online_testing::CannedReply(200, "<html></html>")},
      {"a refusal code", online_testing::CannedReply(403, "1003")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<online_testing::RawListener> listener;
    if (!c.reply.empty()) listener.emplace(c.reply);
    OnlinePhone phone(listener ? listener->Port() : online_testing::ClosedPort(), "Phone", 1);
    phone.menu().ActionShowBestScoreOnline();
    ScoreBoard& board = *phone.menu().scoreBoard;
    PumpPhones(
        {&phone}, [] { return false; }, 1);
    EXPECT_TRUE(board.IsShown());
    EXPECT_TRUE(phone.Shown(board.blockcontentresscore));
    EXPECT_TRUE(board.plscorelist.empty());
    phone.Press(*board.element().Find("Card/ButClose"));
    EXPECT_FALSE(board.IsShown());
  }
}

} // namespace
} // namespace durak::e2e
