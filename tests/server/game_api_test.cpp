// The game endpoints of the real durak-server on 127.0.0.1: lobby, make, join, the table poll,
// turns computed by simulated devices with the rules engine as the app computes them, refused
// posts, leavers, and a SIGKILL in the middle of a game.

#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/json.h"
#include "game_api_fixture.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "model/game_state.h"
#include "server/api/game_api.h"
#include "server/api/text_rules.h"
#include "server/games/history_codec.h"
#include "server/store/open_store.h"
#include "server_process.h"

namespace durak::server::testing {
namespace {

// Each seat sees its own view: the same table and the same number of cards in every place.
void ExpectSameCounts(const CardsOnField& a, const CardsOnField& b) {
  EXPECT_EQ(a.fieldlist, b.fieldlist);
  EXPECT_EQ(a.deck.Count(), b.deck.Count());
  EXPECT_EQ(a.beatoff.Count(), b.beatoff.Count());
  ASSERT_EQ(a.cardshandlist.size(), b.cardshandlist.size());
  for (size_t seat = 0; seat < a.cardshandlist.size(); ++seat)
    EXPECT_EQ(a.cardshandlist[seat].Count(), b.cardshandlist[seat].Count());
}

// What a poll shows apart from the clock.
GameState WithoutClock(GameState state) {
  state.gameTurn.timestreamsecond = 0;
  return state;
}

TEST_F(GameApiTest, MakeListJoinAndStart) {
  const NetDataLogin host = Guest();
  const NetDataLogin guest = Guest();
  const NetDataLogin late = Guest();
  const auto made = std::chrono::steady_clock::now();
  const std::string id = Make(host, 2, false);
  ASSERT_FALSE(id.empty());

  // The lobby counts the seconds since the making.
  int32_t listedSeconds = 0;
  ASSERT_TRUE(Eventually([&] {
    const std::vector<NetGame> games = Lobby(guest);
    const NetGame* game = Listed(games, id);
    listedSeconds = game ? game->gameTurn.timestreamsecond : 0;
    return listedSeconds >= 1;
  }));
  const double waited =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - made).count();
  EXPECT_LE(listedSeconds, static_cast<int32_t>(waited) + 1);
  HttpResult raw = Post(kGame + "gamelist.php", {{"gamename", "durak"},
                                                 {"regtoken", guest.regtoken},
                                                 {"netindex", guest.netindex},
                                                 {"lang", "0"},
                                                 {"indexfield", "0"},
                                                 {"ver", "1.0"}});
  EXPECT_EQ(raw.body.find(host.regtoken), std::string::npos);
  EXPECT_EQ(raw.body.find(host.gametoken), std::string::npos);
  const std::vector<NetGame> lobby = Lobby(guest);
  const NetGame* listed = Listed(lobby, id);
  ASSERT_NE(listed, nullptr) << raw.body;
  ASSERT_EQ(listed->players.Count(), 2);
  EXPECT_EQ(listed->players.playerslist[0].netdatalogin.netindex, host.netindex);
  EXPECT_EQ(listed->players.playerslist[1].netdatalogin.netindex, "none");
  // Of the deal only the commitment, published before anybody joins.
  EXPECT_EQ(listed->gameTurn.fairdeal.algorithm, "durak-deal-v1");
  EXPECT_EQ(listed->gameTurn.fairdeal.commitment.size(), 64u);
  EXPECT_TRUE(listed->gameTurn.fairdeal.clientseeds.empty());
  EXPECT_EQ(listed->gameTurn.fairdeal.serverseed, "");
  // Counted from the making, not from the start of the request.
  EXPECT_GE(listed->gameTurn.timestreamsecond, listedSeconds);
  // A game without bots does not start by itself.
  EXPECT_EQ(Table(host, id)->gameTurn.gameturnindex, 0);

  const DataConnect joined = Join(guest, id);
  EXPECT_EQ(joined.dataconnect, "700");
  EXPECT_EQ(joined.index, 1);
  // Full: started at once and gone from the lobby.
  EXPECT_EQ(Listed(Lobby(guest), id), nullptr);
  EXPECT_EQ(Join(late, id).dataconnect, "701");
  EXPECT_EQ(Join(guest, id).dataconnect, "700") << "a seated player gets his seat again";

  HttpResult table = TableRaw(guest, id);
  EXPECT_EQ(table.body.find(host.regtoken), std::string::npos);
  std::optional<GameState> state = Table(guest, id);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->gameTurn.gameturnindex, 1);
  EXPECT_EQ(state->players.playerslist[1].netdatalogin.netindex, guest.netindex);
  EXPECT_EQ(state->players.playerslist[1].netdatalogin.regtoken, guest.regtoken);
  EXPECT_EQ(state->players.playerslist[0].netdatalogin.regtoken, "");
  EXPECT_EQ(state->players.playerslist[0].netdatalogin.gametoken, "");
}

// What a client claims about itself at make and join is ignored: every seat shows the account
// as the store holds it, and a seat stays small whatever was sent.
TEST_F(GameApiTest, SeatsAreBuiltFromTheAccount) {
  const NetDataLogin host = Guest();
  const NetDataLogin guest = Guest();
  const auto forged = [](const NetDataLogin& login, std::string name) {
    Player p;
    p.dataplayer.playername = std::move(name);
    p.datatopscore.datalist.emplace_back().exp = 987654;
    p.datatopscore.datalist[0].win = 500;
    p.netparameters.activation = 2;
    p.netparameters.verify = 1;
    for (int32_t id = 1; id <= 49; ++id) {
      p.netparameters.likerslistindex.push_back(id);
      p.netparameters.friendslistindex.push_back(id);
    }
    p.netdatalogin = login;
    return p;
  };
  GameState made;
  made.gameSettings.indexgametype = GameType::Net;
  made.gameSettings.indextimerstarted = 2;
  made.players.playerslist = {forged(host, std::string("\u200F<b>Boss</b>\u200B") + '\0' + "x")};
  made.players.AddNew().netdatalogin.netindex = "none";
  DataConnect reply;
  ASSERT_TRUE(json::FromText(
      Post(kGame + "gamemake.php", {{"gamename", "durak"}, {"data", json::ToText(made)}}).body,
      reply));
  const std::string id = reply.dataconnect;
  HttpResult join =
      Post(kGame + "gamejoin.php",
           {{"data", json::ToText(forged(guest, std::string(240000, 'A')))}, {"game_id", id}});
  ASSERT_TRUE(json::FromText(join.body, reply)) << join.status << join.body.substr(0, 200);
  ASSERT_EQ(reply.dataconnect, "700");

  const HttpResult raw = TableRaw(host, id);
  EXPECT_LT(raw.body.size(), 8000u);
  std::optional<GameState> table = Table(host, id);
  ASSERT_TRUE(table);
  const std::vector<NetDataLogin> logins = {host, guest};
  for (size_t seat = 0; seat < logins.size(); ++seat) {
    SCOPED_TRACE(seat);
    const std::optional<Player> account = AccountData(logins[seat]);
    ASSERT_TRUE(account);
    const Player& shown = table->players.playerslist[seat];
    const std::string& name = shown.dataplayer.playername;
    EXPECT_TRUE(name == account->dataplayer.playername && name == "Player" + logins[seat].netindex)
        << name.substr(0, 40);
    EXPECT_EQ(shown.datatopscore, account->datatopscore);
    EXPECT_EQ(shown.netparameters, account->netparameters);
    EXPECT_EQ(shown.netparameters.activation, 0);
    EXPECT_TRUE(shown.netparameters.likerslistindex.empty());
  }
  // ...and both players' posts go through.
  std::vector<Device> devices = {DeviceOf(host, 0, 5), DeviceOf(guest, 1, 5)};
  int32_t accepted = 0;
  Play(devices, id, [&](const GameState&, const HttpResult& r, const Device&) {
    accepted += Accepted(r) ? 1 : 0;
    return accepted >= 4;
  });
  EXPECT_GE(accepted, 4);
}

// Only settings the game's setup can choose make a game; anything else is refused with "1003"
// and nothing is made.
TEST_F(GameApiTest, SettingsOutsideTheRulesAreRefused) {
  const NetDataLogin host = Guest();
  struct Case {
    const char* name;
    std::function<void(GameSettings&)> change;
  };
  for (const Case& c : {
           Case{"no cards in hand", [](GameSettings& s) { s.maxcardsinhand = 0; }},
           Case{"seven cards in hand", [](GameSettings& s) { s.maxcardsinhand = 7; }},
           Case{"dealt none at a time", [](GameSettings& s) { s.maxcardsdistribution = 0; }},
           Case{"trump mode 50", [](GameSettings& s) { s.trumpcount = 50; }},
           Case{"throw-in rule 7", [](GameSettings& s) { s.throwall = 7; }},
           Case{"throw-in rule -1", [](GameSettings& s) { s.throwall = -1; }},
           Case{"bot level 4", [](GameSettings& s) { s.indexlevelbot = 4; }},
           Case{"seven players", [](GameSettings& s) { s.indexmaxplayers = 5; }},
           Case{"deck 99", [](GameSettings& s) { s.indexmaxcardsindeck = 99; }},
           Case{"24 cards for six players",
                [](GameSettings& s) {
                  s.indexmaxplayers = 4;
                  s.indexmaxcardsindeck = 0;
                }},
           Case{"turn time 99", [](GameSettings& s) { s.indextimerstarted = 99; }},
       }) {
    GameSettings settings = Settings(2, true);
    c.change(settings);
    const HttpResult r = MakeRaw(host, settings);
    EXPECT_EQ(r.body, "1003") << c.name;
  }
  EXPECT_TRUE(Lobby(host).empty()) << "nothing was made";
  GameSettings largest = Settings(6, true);
  largest.indexmaxcardsindeck = 2;
  largest.indexlevelbot = 3;
  largest.throwall = 2;
  largest.trumpcount = 2;
  DataConnect made;
  ASSERT_TRUE(json::FromText(MakeRaw(host, largest).body, made));
  EXPECT_NE(Listed(Lobby(host), made.dataconnect), nullptr);
}

// The store keeps only keyed hashes of tokens: no token the server handed out is in any table,
// not in the accounts, the seats or the history. An account kept from before tokens were
// hashed still signs in, and is hashed then.
TEST_F(GameApiTest, NoTokenIsKeptInTheDatabase) {
  const NetDataLogin a = Guest();
  const NetDataLogin b = Guest();
  const std::string id = Make(a, 2, false);
  ASSERT_EQ(Join(b, id).dataconnect, "700");
  std::vector<Device> devices = {DeviceOf(a, 0, 3), DeviceOf(b, 1, 3)};
  int32_t accepted = 0;
  Play(devices, id, [&](const GameState&, const HttpResult& r, const Device&) {
    accepted += Accepted(r) ? 1 : 0;
    return accepted >= 3;
  });
  ASSERT_GE(accepted, 3);

  std::string error;
  auto store = OpenStore(server_.Database(), 2, false, error);
  ASSERT_TRUE(store) << error;
  NewAccount old;
  old.regtoken = "0123456789abcdef0123456789abcdef";
  old.gametoken = "fedcba9876543210fedcba9876543210";
  const std::optional<int64_t> oldId = store->CreateAccount(old);
  ASSERT_TRUE(oldId);
  HttpResult r = Post(kLogin + "loginfree.php", {{"netindex", std::to_string(*oldId)},
                                                 {"regtoken", old.regtoken},
                                                 {"gametoken", old.gametoken},
                                                 {"netversion", "1.0"},
                                                 {"gamename", "durak"}});
  NetDataLogin again;
  ASSERT_TRUE(json::FromText(r.body, again)) << r.body;
  EXPECT_EQ(again.netindex, std::to_string(*oldId));
  EXPECT_EQ(again.gametoken, old.gametoken);
  store.reset();

  // Every value of every table, as text.
  const std::string stored = [&] {
    sqlite3* db = nullptr;
    sqlite3_open((server_.Dir() / "db.sqlite").string().c_str(), &db);
    std::vector<std::string> tables;
    sqlite3_exec(
        db, "SELECT name FROM sqlite_master WHERE type = 'table'",
        [](void* list, int, char** values, char**) {
          static_cast<std::vector<std::string>*>(list)->push_back(values[0]);
          return 0;
        },
        &tables, nullptr);
    std::string text;
    for (const std::string& table : tables) {
      sqlite3_exec(
          db, ("SELECT * FROM " + table).c_str(),
          [](void* out, int n, char** values, char**) {
            for (int i = 0; i < n; ++i)
              if (values[i]) static_cast<std::string*>(out)->append(values[i]).append("|");
            return 0;
          },
          &text, nullptr);
    }
    sqlite3_close(db);
    return text;
  }();
  ASSERT_NE(stored.find("\"gameTurn\""), std::string::npos) << "the game's states are there";
  for (const std::string& token :
       {a.regtoken, a.gametoken, b.regtoken, b.gametoken, old.regtoken, old.gametoken}) {
    EXPECT_EQ(stored.find(token), std::string::npos) << token;
  }
}

// At its start (and every hour) the server drops the turns of games finished longer ago than
// --keep-history days, and guests who have neither played nor been seen for 90 days, with their
// data; everybody else stays.
TEST_F(GameApiTest, OldHistoryAndIdleGuestsAreClearedAway) {
  std::vector<NetDataLogin> players;
  std::vector<std::string> games;
  for (int g = 0; g < 2; ++g) {
    const NetDataLogin a = Guest();
    const NetDataLogin b = Guest();
    const std::string id = Make(a, 2, false);
    ASSERT_EQ(Join(b, id).dataconnect, "700");
    std::vector<Device> devices = {DeviceOf(a, 0, 60 + g), DeviceOf(b, 1, 60 + g)};
    ASSERT_GT(Play(devices, id).gameTurn.gameFinishStatus.finishgame, 0);
    players.insert(players.end(), {a, b});
    games.push_back(id);
  }
  const NetDataLogin idle = Guest();
  const NetDataLogin fresh = Guest();
  ASSERT_TRUE(server_.Stop(SIGTERM));
  client_.reset();

  const auto sql = [&](const std::string& statement) { return server_.Number(statement); };
  const auto daysAgo = [](int days) {
    return std::to_string(static_cast<int64_t>(std::time(nullptr)) - int64_t{days} * 86400);
  };
  // The first game was made 100 days ago and finished 31 days ago, the second finished 29 days
  // ago; every guest was made 100 days ago and last seen 91 days ago but the fresh one.
  sql("UPDATE games SET created = " + daysAgo(100) + ", turn_started = " + daysAgo(31) +
      " WHERE id = " + games[0]);
  sql("UPDATE games SET turn_started = " + daysAgo(29) + " WHERE id = " + games[1]);
  sql("UPDATE accounts SET created = " + daysAgo(100) + " WHERE id <> " + fresh.netindex);
  sql("UPDATE sessions SET last_seen = " + daysAgo(91) + " WHERE account_id <> " + fresh.netindex);
  NewAccount confirmed;
  confirmed.email = "old@mail.ru";
  confirmed.activation = 2;
  confirmed.regtoken = confirmed.gametoken = "x";
  {
    std::string error;
    auto store = OpenStore(server_.Database(), 2, false, error);
    ASSERT_TRUE(store) << error;
    ASSERT_TRUE(store->CreateAccount(confirmed));
  }
  sql("UPDATE accounts SET created = " + daysAgo(100) + " WHERE email = 'old@mail.ru'");
  const auto history = [&](const std::string& game) {
    return sql("SELECT COUNT(*) FROM game_history WHERE game_id = " + game);
  };
  ASSERT_GT(history(games[0]), 0);
  ASSERT_GT(sql("SELECT COUNT(*) FROM statistics WHERE account_id IN (" + players[0].netindex +
                ", " + players[1].netindex + ")"),
            0);

  ASSERT_TRUE(server_.Start(Flags())) << server_.Log();
  const auto kept = [&](const NetDataLogin& guest) {
    return sql("SELECT COUNT(*) FROM accounts WHERE id = " + guest.netindex) == 1;
  };
  EXPECT_EQ(history(games[0]), 0) << "finished 31 days ago";
  EXPECT_GT(history(games[1]), 0) << "finished 29 days ago";
  struct Case {
    const char* name;
    const NetDataLogin& guest;
    bool kept;
  };
  for (const Case& c : {
           Case{"played 100 days ago", players[0], false},
           Case{"also at that game", players[1], false},
           Case{"played 29 days ago", players[2], true},
           Case{"never played, seen 91 days ago", idle, false},
           Case{"made today", fresh, true},
       }) {
    EXPECT_EQ(kept(c.guest), c.kept) << c.name;
  }
  EXPECT_EQ(sql("SELECT COUNT(*) FROM accounts WHERE email = 'old@mail.ru'"), 1)
      << "only guests go";
  EXPECT_EQ(sql("SELECT COUNT(*) FROM statistics WHERE account_id IN (" + players[0].netindex +
                ", " + players[1].netindex + ")"),
            0)
      << "with their data";

  // A shorter time to keep history drops the second game's turns too.
  ASSERT_TRUE(server_.Stop(SIGTERM));
  std::vector<std::string> flags = Flags();
  flags.push_back("--keep-history=20");
  ASSERT_TRUE(server_.Start(flags)) << server_.Log();
  EXPECT_EQ(history(games[1]), 0);
}

TEST_F(GameApiTest, RequestsNamingAGameOrAPlayerAreChecked) {
  const NetDataLogin host = Guest();
  const NetDataLogin other = Guest();
  const std::string id = Make(host, 2, false);
  NetDataLogin forged = host;
  forged.regtoken = other.regtoken;

  struct Case {
    const char* name;
    std::function<HttpResult()> send;
    int status;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"poll of an id that never was a game", [&] { return TableRaw(host, "987654"); }, 200,
       "1002"},
      {"poll of a text id", [&] { return TableRaw(host, "abc"); }, 200, "1002"},
      {"poll with another player's token", [&] { return TableRaw(forged, id); }, 403, "1003"},
      {"poll by a player without a seat", [&] { return TableRaw(other, id); }, 200, "1001"},
      {"list with a wrong token",
       [&] {
         return Post(kGame + "gamelist.php",
                     {{"gamename", "durak"}, {"regtoken", "x"}, {"netindex", host.netindex}});
       },
       403, "1003"},
      {"join with a wrong token", [&] { return JoinRaw(forged, id); }, 403, "1003"},
      {"join from an empty record",
       [&] {
         return Post(kGame + "gamejoin.php", {{"data", "{}"}});
       },
       403, "1003"},
      {"close without the token",
       [&] {
         return Post(kGame + "gameclose.php", {{"netindex", host.netindex}, {"game_id", id}});
       },
       403, "1003"},
      {"close with another's token",
       [&] {
         return Post(kGame + "gameclose.php",
                     {{"netindex", host.netindex}, {"game_id", id}, {"regtoken", other.regtoken}});
       },
       403, "1003"},
      {"make from a broken record",
       [&] {
         return Post(kGame + "gamemake.php", {{"gamename", "durak"}, {"data", "{\"players\":"}});
       },
       400, "bad request"},
      {"turn of a broken record",
       [&] {
         return Post(kGame + "gameturn.php", {{"data", "[1,2"}});
       },
       400, "bad request"},
  };
  for (const Case& c : cases) {
    HttpResult r = c.send();
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.body, c.body) << c.name;
  }
  EXPECT_EQ(Join(other, "987654").dataconnect, "701");
  // Nothing above touched the game.
  const std::vector<NetGame> lobby = Lobby(other);
  const NetGame* listed = Listed(lobby, id);
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(listed->players.playerslist[0].netdatalogin.netindex, host.netindex);
  EXPECT_EQ(listed->players.playerslist[1].netdatalogin.netindex, "none");
  // Of the deal only the commitment, published before anybody joins.
  EXPECT_EQ(listed->gameTurn.fairdeal.algorithm, "durak-deal-v1");
  EXPECT_EQ(listed->gameTurn.fairdeal.commitment.size(), 64u);
  EXPECT_TRUE(listed->gameTurn.fairdeal.clientseeds.empty());
  EXPECT_EQ(listed->gameTurn.fairdeal.serverseed, "");

  // The host's close takes his waiting game away: gone, not unknown.
  HttpResult closed =
      Post(kGame + "gameclose.php",
           {{"netindex", host.netindex}, {"game_id", id}, {"regtoken", host.regtoken}});
  EXPECT_EQ(closed.status, 200);
  EXPECT_EQ(TableRaw(host, id).body, "1001");
  EXPECT_EQ(Listed(Lobby(other), id), nullptr);
}

TEST_F(GameApiTest, EmailLoginFromAnotherDeviceDuringAGameIs104) {
  auto reply = [](const HttpResult& r) {
    NetDataLogin login;
    EXPECT_TRUE(json::FromText(r.body, login)) << r.body;
    return login;
  };
  const std::string email = "seated@mail.ru", password = "at the table";
  ASSERT_EQ(reply(Post(kLogin + "accountregistration.php",
                       {{"login", email}, {"password", password}, {"playername", "Seated"}}))
                .error,
            "1");
  auto emailLogin = [&](const std::string& regtoken, const std::string& pass) {
    return reply(
        Post(kLogin + "login.php", {{"login", email}, {"password", pass}, {"regtoken", regtoken}}));
  };
  // "3", then the app's guest login with those tokens: "2" on the same account.
  const NetDataLogin phone = emailLogin("", password);
  ASSERT_EQ(phone.error, "3");
  NetDataLogin seated = reply(Post(kLogin + "loginfree.php", {{"netindex", phone.netindex},
                                                              {"regtoken", phone.regtoken},
                                                              {"gametoken", ""},
                                                              {"netversion", "1.0"},
                                                              {"gamename", "durak"}}));
  ASSERT_EQ(seated.error, "2");
  ASSERT_EQ(seated.netindex, phone.netindex);
  seated.error.reset();

  const std::string id = Make(seated, 2, false);
  const NetDataLogin opponent = Guest();
  ASSERT_EQ(Join(opponent, id).dataconnect, "700");
  ASSERT_EQ(Table(seated, id)->gameTurn.gameturnindex, 1);
  // Both phones keep polling meanwhile: however slow a password hash is, neither is taken for
  // gone, so the game (and with it the seat) lasts through every login below.
  std::jthread seatedPhone = KeepPolling(seated, id);
  std::jthread opponentPhone = KeepPolling(opponent, id);
  const NetDataLogin tablet = emailLogin("", password);
  EXPECT_EQ(tablet.error, "104");
  EXPECT_TRUE(tablet.netindex.empty() && tablet.regtoken.empty()) << "no tokens for the tablet";
  EXPECT_EQ(emailLogin("0123456789abcdef0123456789abcdef", password).error, "104");
  EXPECT_EQ(emailLogin("", "wrong").error, "103") << "the password is checked first";
  EXPECT_EQ(emailLogin(phone.regtoken, password).error, "3") << "the seated device itself";

  // Once the player has left the game, the other device gets in.
  seatedPhone.request_stop();
  seatedPhone.join();
  ASSERT_EQ(Post(kGame + "gameclose.php",
                 {{"netindex", seated.netindex}, {"game_id", id}, {"regtoken", seated.regtoken}})
                .status,
            200);
  EXPECT_EQ(emailLogin("", password).error, "3");
}

TEST_F(GameApiTest, ChatReachesEveryPlayerOnceThroughThePoll) {
  const NetDataLogin a = Guest();
  const NetDataLogin b = Guest();
  const NetDataLogin outsider = Guest();
  const std::string id = Make(a, 2, false);
  ASSERT_EQ(Join(b, id).dataconnect, "700");
  auto say = [&](const NetDataLogin& from, const std::string& text) { return Say(from, id, text); };
  EXPECT_EQ(say(a, "Thank you").body, "0");
  for (const NetDataLogin& reader : {a, b}) {
    std::optional<GameState> first = Table(reader, id);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->gameTurn.gameMessage.text, "Thank you");
    EXPECT_EQ(first->gameTurn.gameMessage.fromindex, a.netindex);
    EXPECT_EQ(first->gameTurn.gameMessage.netindex, "0");
    // Every reply's message becomes a bubble, so it comes once.
    EXPECT_TRUE(Table(reader, id)->gameTurn.gameMessage.text.empty());
  }
  EXPECT_EQ(say(b, "visit my site").status, 403);
  EXPECT_EQ(say(outsider, "Ok").body, "1002");
  EXPECT_TRUE(Table(a, id)->gameTurn.gameMessage.text.empty()) << "refused texts are not passed on";
  EXPECT_EQ(say(b, "Спасибо").body, "0");
  EXPECT_EQ(Table(a, id)->gameTurn.gameMessage.text, "Спасибо");
}

TEST_F(GameApiTest, TwoDevicesPlayAWholeGame) {
  const NetDataLogin a = Guest();
  const NetDataLogin b = Guest();
  const std::string id = Make(a, 2, false);
  ASSERT_EQ(Join(b, id).dataconnect, "700");
  std::vector<Device> devices = {DeviceOf(a, 0, 3), DeviceOf(b, 1, 3)};
  int32_t accepted = 0;
  const GameState end =
      Play(devices, id, [&](const GameState&, const HttpResult& r, const Device&) {
        accepted += Accepted(r);
        return false;
      });
  EXPECT_GT(end.gameTurn.gameFinishStatus.finishgame, 0);
  EXPECT_GT(accepted, 10);
  // Both see the same end.
  std::optional<GameState> seenByB = Table(b, id);
  ASSERT_TRUE(seenByB);
  ExpectSameCounts(seenByB->cardsonfield, end.cardsonfield);
  EXPECT_EQ(seenByB->gameTurn.gameturnindex, end.gameTurn.gameturnindex);

  // The refereed result reaches each account's statistics once: points and a win for a player
  // who went out, a loss for the fool.
  for (const NetDataLogin& login : {a, b}) {
    const Player* seat = nullptr;
    for (const Player& player : end.players.playerslist)
      if (player.netdatalogin.netindex == login.netindex) seat = &player;
    ASSERT_NE(seat, nullptr);
    std::optional<Player> data = AccountData(login);
    ASSERT_TRUE(data);
    ASSERT_EQ(data->datatopscore.datalist.size(), 1u);
    const DataTopScore::Data& row = data->datatopscore.datalist[0];
    EXPECT_EQ(row.field, 0);
    const bool won = seat->datagamescore.resultat == ScoreResultat::outgame;
    EXPECT_EQ(row.exp, won ? std::max(seat->datagamescore.score, 0) : 0);
    EXPECT_EQ(row.win, won ? 1 : 0);
    EXPECT_EQ(row.lose, won ? 0 : 1);
  }
}

TEST_F(GameApiTest, FourDevicesPlayATransferGame) {
  // A deal may offer no transfer at all, so games go on until one was passed on.
  int32_t transfers = 0;
  for (uint64_t seed = 1; seed <= 3 && transfers == 0; ++seed) {
    std::vector<NetDataLogin> logins;
    for (int32_t seat = 0; seat < 4; ++seat)
      logins.push_back(Guest());
    const std::string id = Make(logins[0], 4, false, true);
    std::vector<Device> devices = {DeviceOf(logins[0], 0, seed)};
    for (int32_t seat = 1; seat < 4; ++seat) {
      const DataConnect joined = Join(logins[seat], id);
      ASSERT_EQ(joined.dataconnect, "700");
      ASSERT_EQ(joined.index, seat);
      devices.push_back(DeviceOf(logins[seat], seat, seed));
    }
    int32_t accepted = 0;
    const GameState end =
        Play(devices, id, [&](const GameState&, const HttpResult& r, const Device& device) {
          const bool in = Accepted(r);
          accepted += in;
          transfers += in && device.transferred;
          return false;
        });
    ASSERT_GT(end.gameTurn.gameFinishStatus.finishgame, 0);
    EXPECT_TRUE(end.gameSettings.reverce);
    EXPECT_GT(accepted, 20);
    for (const NetDataLogin& login : logins) {
      std::optional<GameState> seen = Table(login, id);
      ASSERT_TRUE(seen);
      ExpectSameCounts(WithoutClock(*seen).cardsonfield, end.cardsonfield);
      EXPECT_EQ(seen->players.Count(), 4);
    }
  }
  EXPECT_GT(transfers, 0) << "no transfer was posted in three games";
}

// Every seat of a running game, polled: its own hand real, the table and the turned-up trump
// real, every other card hidden and counted right; the whole reply holds no card of a hidden
// place. Someone without a seat gets no cards at all. At the end the seed comes out and the deal
// checks against the commitment of the lobby.
TEST_F(GameApiTest, EachSeatSeesOnlyWhatItCouldSeeAtATable) {
  std::vector<NetDataLogin> logins;
  for (int32_t seat = 0; seat < 4; ++seat)
    logins.push_back(Guest());
  const NetDataLogin stranger = Guest();
  // 52 cards: the second trump stays in the deck for a few rounds.
  const std::string id = Make(logins[0], 4, false, false, PlayerTrumpCount::Hide, 6);
  const std::vector<NetGame> lobby = Lobby(stranger);
  const NetGame* listed = Listed(lobby, id);
  ASSERT_TRUE(listed);
  const std::string commitment = listed->gameTurn.fairdeal.commitment;
  std::vector<Device> devices = {DeviceOf(logins[0], 0, 3)};
  for (int32_t seat = 1; seat < 4; ++seat) {
    ASSERT_EQ(Join(logins[seat], id).dataconnect, "700");
    devices.push_back(DeviceOf(logins[seat], seat, 3));
  }
  // Into the game until cards lie on the discard pile, with the second trump still in the deck.
  Play(devices, id, [](const GameState& s, const HttpResult&, const Device&) {
    return !s.cardsonfield.beatoff.Empty();
  });
  std::string error;
  auto store = OpenStore(server_.Database(), 2, false, error);
  ASSERT_TRUE(store) << error;
  GameState whole;
  std::vector<std::string> replies;
  for (int32_t tries = 0; tries < 20; ++tries) {
    replies.clear();
    for (const NetDataLogin& login : logins)
      replies.push_back(TableRaw(login, id).body);
    ASSERT_TRUE(json::FromText(store->GameById(*ParseId(id))->state, whole));
    GameState first;
    ASSERT_TRUE(json::FromText(replies[0], first)) << replies[0];
    if (first.gameTurn.gameturnindex == whole.gameTurn.gameturnindex) break;
  }
  const CardsOnField& all = whole.cardsonfield;
  ASSERT_FALSE(all.beatoff.Empty());
  ASSERT_TRUE(all.secondtrump && !all.secondtrump->IsBlank()) << "the deck still holds it";

  auto expectHidden = [](const std::vector<Card>& cards, const char* where) {
    for (const Card& card : cards)
      EXPECT_TRUE(card.IsHidden()) << where;
  };
  for (int32_t seat = 0; seat < 4; ++seat) {
    SCOPED_TRACE("seat " + std::to_string(seat));
    GameState view;
    ASSERT_TRUE(json::FromText(replies[seat], view));
    const CardsOnField& seen = view.cardsonfield;
    std::vector<Card> hidden; // every real card of the places this seat may not see
    for (int32_t hand = 0; hand < 4; ++hand) {
      const std::vector<Card>& real = all.cardshandlist[hand].cardslist;
      ASSERT_EQ(seen.cardshandlist[hand].Count(), static_cast<int32_t>(real.size()));
      if (hand == seat) {
        std::vector<Card> mine = seen.cardshandlist[hand].cardslist;
        std::vector<Card> truth = real;
        auto byIndex = [](const Card& a, const Card& b) { return a.cardindex < b.cardindex; };
        std::sort(mine.begin(), mine.end(), byIndex);
        std::sort(truth.begin(), truth.end(), byIndex);
        EXPECT_EQ(mine, truth);
      } else {
        expectHidden(seen.cardshandlist[hand].cardslist, "another hand");
        hidden.insert(hidden.end(), real.begin(), real.end());
      }
    }
    ASSERT_EQ(seen.deck.Count(), all.deck.Count());
    for (int32_t i = 0; i < all.deck.Count(); ++i) {
      const Card& card = all.deck.cardslist[i];
      if (card == *all.trump) {
        EXPECT_EQ(seen.deck.cardslist[i], card) << "the trump card lies face up";
      } else {
        EXPECT_TRUE(seen.deck.cardslist[i].IsHidden()) << "deck card " << i;
        hidden.push_back(card);
      }
    }
    ASSERT_EQ(seen.beatoff.Count(), all.beatoff.Count());
    expectHidden(seen.beatoff.cardslist, "the discard pile");
    hidden.insert(hidden.end(), all.beatoff.cardslist.begin(), all.beatoff.cardslist.end());
    EXPECT_TRUE(seen.secondtrump && seen.secondtrump->IsHidden());
    EXPECT_EQ(seen.trump, all.trump);
    EXPECT_EQ(seen.fieldlist, all.fieldlist);
    EXPECT_EQ(view.gameTurn.fairdeal.serverseed, "") << "the seed stays secret while it runs";
    for (const Card& card : hidden) {
      const std::string trace = "\"cardindex\":" + std::to_string(card.cardindex) + ",";
      EXPECT_EQ(replies[seat].find(trace), std::string::npos) << card.cardindex;
    }
  }
  const HttpResult outsider = TableRaw(stranger, id);
  EXPECT_EQ(outsider.body, "1001");

  const GameState end = Play(devices, id);
  ASSERT_GT(end.gameTurn.gameFinishStatus.finishgame, 0);
  const FairDeal& deal = end.gameTurn.fairdeal;
  EXPECT_EQ(deal.commitment, commitment);
  const std::optional<fairdeal::Seed> seed = fairdeal::SeedFromHex(deal.serverseed);
  ASSERT_TRUE(seed) << "revealed at the end";
  EXPECT_EQ(fairdeal::Commitment(*seed), commitment);
  for (int32_t seat = 0; seat < 4; ++seat)
    EXPECT_EQ(deal.clientseeds[seat], SeedOf(logins[seat]));
  const fairdeal::Verdict verdict = fairdeal::Verify(end);
  EXPECT_TRUE(verdict.Verified()) << verdict.fault.value_or("");
  GameState dealt;
  ASSERT_TRUE(json::FromText(store->GameHistory(*ParseId(id)).front().state, dealt));
  EXPECT_TRUE(fairdeal::SameDeal(verdict.deal, dealt));
}

TEST_F(GameApiTest, DishonestPostsLeaveTheGameUnchanged) {
  const NetDataLogin a = Guest();
  const NetDataLogin b = Guest();
  const std::string id = Make(a, 2, false);
  ASSERT_EQ(Join(b, id).dataconnect, "700");
  std::vector<Device> devices = {DeviceOf(a, 0, 5), DeviceOf(b, 1, 5)};

  // Play on until a person is to move in the middle of a round with cards on the table.
  std::optional<GameState> stored;
  Device* mover = nullptr;
  for (int32_t tries = 0; tries < 400 && !mover; ++tries) {
    for (Device& device : devices) {
      std::optional<GameState> state = Table(device.login, id);
      ASSERT_TRUE(state);
      ASSERT_EQ(state->gameTurn.gameFinishStatus.finishgame, 0);
      CoreController core;
      core.gameState = *state;
      Player* onMove = core.playersController.GetCurrentlyTurnPlayer();
      if (state->gameTurn.gameturnindex > 4 &&
          state->gameTurn.gameturnevent == GameTurnEvent::turnplayers && onMove &&
          onMove->dataplayer.playerindex == device.seat) {
        stored = state;
        mover = &device;
        break;
      }
      if (auto post = device.Act(*state)) Turn(*post);
    }
    // The round steps are the server's, half a second into their turn.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(mover);
  Device& other = &devices[0] == mover ? devices[1] : devices[0];
  Device probe = *mover;
  const std::optional<GameState> honest = probe.Act(*stored);
  ASSERT_TRUE(honest);
  const int32_t turn = stored->gameTurn.gameturnindex;

  struct Case {
    const char* name;
    std::function<void(GameState&)> change;
    std::string body; // expected whole body, or empty for a refused-turn record
  };
  const std::vector<Case> cases = {
      {"stale turn number", [](GameState& s) { s.gameTurn.gameturnindex -= 1; }, ""},
      {"a card taken from the deck",
       [](GameState& s) {
         CardsOnField& f = s.cardsonfield;
         f.fieldlist[0].cardslist.push_back(f.deck.cardslist.front());
         f.deck.cardslist.erase(f.deck.cardslist.begin());
       },
       ""},
      {"a changed trump",
       [](GameState& s) {
         Card& trump = *s.cardsonfield.trump;
         trump = Card::Make(trump.rank, (trump.suit + 1) % 4);
       },
       ""},
      {"another seat's card played",
       [&](GameState& s) {
         Cards& hand = *s.cardsonfield.Hand(other.seat);
         s.cardsonfield.fieldlist[0].cardslist.push_back(hand.cardslist.front());
         hand.cardslist.erase(hand.cardslist.begin());
       },
       ""},
      {"an extra card in the poster's hand",
       [&](GameState& s) {
         s.cardsonfield.Hand(mover->seat)->cardslist.push_back(s.cardsonfield.deck.cardslist[0]);
       },
       ""},
      {"a changed deck",
       [](GameState& s) {
         s.cardsonfield.deck.cardslist.Reorder(
             [](std::vector<Card>& deck) { std::swap(deck.front(), deck.back()); });
       },
       ""},
      {"the other player's token instead of the mover's",
       [&](GameState& s) {
         for (Player& p : s.players.playerslist)
           p.netdatalogin.regtoken =
               p.dataplayer.playerindex == other.seat ? other.login.regtoken : "";
       },
       ""},
      {"a made-up token",
       [](GameState& s) {
         for (Player& p : s.players.playerslist)
           if (!p.netdatalogin.regtoken.empty()) p.netdatalogin.regtoken = "0123456789abcdef";
       },
       "1003"},
      {"a game that never was", [](GameState& s) { s.gameTurn.netindex = "987654"; }, "1002"},
  };
  for (const Case& c : cases) {
    GameState post = *honest;
    c.change(post);
    HttpResult r = Turn(post);
    if (c.body.empty()) {
      DataConnect reply;
      ASSERT_TRUE(json::FromText(r.body, reply)) << c.name << ": " << r.body;
      EXPECT_EQ(reply.error, "801") << c.name;
      EXPECT_EQ(reply.index, turn) << c.name;
    } else {
      EXPECT_EQ(r.body, c.body) << c.name;
    }
    std::optional<GameState> after = Table(mover->login, id);
    ASSERT_TRUE(after);
    EXPECT_EQ(WithoutClock(*after), WithoutClock(*stored)) << c.name;
  }

  // The honest post goes in once; the same post again is stale.
  EXPECT_TRUE(Accepted(Turn(*honest)));
  const GameState next = *Table(mover->login, id);
  EXPECT_EQ(next.gameTurn.gameturnindex, turn + 1);
  EXPECT_FALSE(Accepted(Turn(*honest)));
  EXPECT_EQ(WithoutClock(*Table(mover->login, id)), WithoutClock(next));
}

TEST_F(GameApiTest, BotsFillAWaitingGameAndPlayWithoutPolls) {
  const NetDataLogin a = Guest();
  const std::string id = Make(a, 3, true);
  // Nobody polls: the server's own clock starts the game after the lobby wait.
  ASSERT_TRUE(Eventually([&] { return StoredTurns(id) >= 1; })) << server_.Log();
  EXPECT_EQ(Listed(Lobby(a), id), nullptr);
  std::optional<GameState> state = Table(a, id);
  ASSERT_TRUE(state);
  EXPECT_GE(state->gameTurn.gameturnindex, 1);
  for (int32_t seat = 1; seat < 3; ++seat) {
    EXPECT_EQ(state->players.playerslist[seat].dataplayer.playertype, PlayerType::CPU) << seat;
  }
  std::vector<Device> devices = {DeviceOf(a, 0, 9)};
  const GameState end = Play(devices, id);
  EXPECT_GT(end.gameTurn.gameFinishStatus.finishgame, 0);
}

TEST_F(GameApiTest, PlayerWhoStopsPollingIsReplacedByABot) {
  const NetDataLogin a = Guest();
  const NetDataLogin b = Guest();
  const std::string id = Make(a, 2, true);
  ASSERT_EQ(Join(b, id).dataconnect, "700");
  // Only a polls from here on.
  std::optional<GameState> state;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    state = Table(a, id);
    ASSERT_TRUE(state);
    if (state->players.playerslist[1].netdatalogin.status == PlayerNetStatus::leftgame) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ASSERT_EQ(state->players.playerslist[1].netdatalogin.status, PlayerNetStatus::leftgame);
  EXPECT_EQ(state->players.playerslist[1].dataplayer.playertype, PlayerType::CPU);
  EXPECT_EQ(state->gameTurn.gameFinishStatus.finishgame, 0) << "with bots the game goes on";
  EXPECT_EQ(TableRaw(b, id).body.find(a.regtoken), std::string::npos);
  std::vector<Device> devices = {DeviceOf(a, 0, 11)};
  const GameState end = Play(devices, id);
  EXPECT_GT(end.gameTurn.gameFinishStatus.finishgame, 0);
}

TEST_F(GameApiTest, KilledServerRestartsFromTheLastAcceptedTurn) {
  const NetDataLogin a = Guest();
  const NetDataLogin b = Guest();
  const NetDataLogin c = Guest();
  const std::string id = Make(a, 2, false);
  ASSERT_EQ(Join(b, id).dataconnect, "700");
  // A second game runs beside it: one person and two bots, moved on by the server's own clock.
  const std::string botGame = Make(c, 3, true);
  std::vector<Device> devices = {DeviceOf(a, 0, 21), DeviceOf(b, 1, 21), DeviceOf(c, 0, 21)};
  devices[2].game = botGame;
  ASSERT_TRUE(Eventually([&] { return Table(c, botGame)->gameTurn.gameturnindex >= 1; }));

  // Killed right after a reply told a device its turn in game `id` was in (the bot game's
  // person posts too, with turn numbers of his own game).
  int32_t acked = 0;
  Play(devices, id, [&](const GameState&, const HttpResult& r, const Device& device) {
    DataConnect reply;
    if (!device.game.empty() || !Accepted(r) || !json::FromText(r.body, reply)) return false;
    acked = reply.index;
    return acked >= 12;
  });
  ASSERT_GE(acked, 12);
  const std::optional<GameState> botsBefore = Table(c, botGame);
  ASSERT_TRUE(botsBefore);
  ASSERT_GE(botsBefore->gameTurn.gameturnindex, 1) << "the bot game has started";
  ASSERT_TRUE(server_.Stop(SIGKILL));
  client_.reset();
  ASSERT_TRUE(server_.Start(Flags())) << server_.Log();
  std::optional<GameState> resumed = Table(a, id);
  ASSERT_TRUE(resumed) << server_.Log();
  EXPECT_GE(resumed->gameTurn.gameturnindex, acked);
  const std::optional<GameState> botsAfter = Table(c, botGame);
  ASSERT_TRUE(botsAfter) << server_.Log();
  EXPECT_GE(botsAfter->gameTurn.gameturnindex, botsBefore->gameTurn.gameturnindex);
  // Every turn reported before the kill is in the stored history, the polled one as it was sent.
  std::string error;
  auto store = OpenStore(server_.Database(), 2, false, error);
  ASSERT_TRUE(store) << error;
  for (const std::string& game : {id, botGame}) {
    const std::vector<Store::HistoryRow> rows = store->GameHistory(*ParseId(game));
    for (size_t i = 0; i < rows.size(); ++i)
      EXPECT_EQ(rows[i].turn, static_cast<int32_t>(i) + 1) << game;
  }
  const std::vector<Store::HistoryRow> botRows = store->GameHistory(*ParseId(botGame));
  const auto polledTurn = static_cast<size_t>(botsBefore->gameTurn.gameturnindex);
  ASSERT_GE(botRows.size(), polledTurn);
  const std::optional<std::vector<GameState>> botStates = DecodeHistory(botRows);
  ASSERT_TRUE(botStates);
  const GameState& stored = (*botStates)[polledTurn - 1];
  // The store holds every card and no token; the poll was the person's view of it, with his own
  // token handed to him.
  GameState polled = WithoutClock(*botsBefore);
  for (Player& seat : polled.players.playerslist)
    seat.netdatalogin.regtoken.clear();
  const std::optional<fairdeal::Seed> seed =
      fairdeal::SeedFromHex(stored.gameTurn.fairdeal.serverseed);
  ASSERT_TRUE(seed);
  EXPECT_EQ(games::MaskedForSeat(stored, 0, games::HiddenNumbers(*seed, botGame), false), polled);
  EXPECT_GE(store->GameHistory(*ParseId(id)).size(), static_cast<size_t>(acked));

  // Killed at rest: the same state comes back.
  Play(devices, id, [&](const GameState& s, const HttpResult&, const Device& device) {
    return device.game.empty() && s.gameTurn.gameturnindex >= acked + 6;
  });
  const std::optional<GameState> before = AtRest(a, id);
  ASSERT_TRUE(before);
  ASSERT_EQ(before->gameTurn.gameFinishStatus.finishgame, 0);
  ASSERT_TRUE(server_.Stop(SIGKILL));
  client_.reset();
  ASSERT_TRUE(server_.Start(Flags())) << server_.Log();
  const std::optional<GameState> after = Table(a, id);
  ASSERT_TRUE(after);
  EXPECT_EQ(WithoutClock(*after), WithoutClock(*before));

  // ...and both games play on to their ends.
  const GameState end = Play(devices, id);
  EXPECT_GT(end.gameTurn.gameFinishStatus.finishgame, 0);
  const std::optional<GameState> botsEnd = Table(c, botGame);
  ASSERT_TRUE(botsEnd);
  EXPECT_GT(botsEnd->gameTurn.gameFinishStatus.finishgame, 0);
}

// A seat goes out while the game goes on; the server is stopped and started again and takes one
// more turn. The going out was credited once, when it was stored, and never again: after a
// restart the new step is compared with the stored state, not with an empty history.
TEST_F(GameApiTest, GoingOutIsCreditedOnceAcrossRestarts) {
  for (const int signal : {SIGKILL, SIGTERM}) {
    SCOPED_TRACE(signal == SIGKILL ? "SIGKILL" : "SIGTERM");
    std::vector<Device> devices;
    std::string id;
    int32_t out = -1;
    for (uint64_t seed = 1; seed <= 6 && out < 0; ++seed) {
      const std::vector<NetDataLogin> logins = {Guest(), Guest(), Guest()};
      id = Make(logins[0], 3, false);
      ASSERT_EQ(Join(logins[1], id).dataconnect, "700");
      ASSERT_EQ(Join(logins[2], id).dataconnect, "700");
      devices.clear();
      for (int32_t seat = 0; seat < 3; ++seat)
        devices.push_back(DeviceOf(logins[static_cast<size_t>(seat)], seat, 40 + seed));
      Play(devices, id, [](const GameState& s, const HttpResult&, const Device&) {
        return std::any_of(
            s.players.playerslist.begin(), s.players.playerslist.end(),
            [](const Player& p) { return p.datagamescore.resultat == ScoreResultat::outgame; });
      });
      // The turn that put a seat out may have closed a round whose step puts out another.
      const std::optional<GameState> now = AtRest(devices[0].login, id);
      ASSERT_TRUE(now);
      if (now->gameTurn.gameFinishStatus.finishgame > 0) continue; // both out at once: again
      for (const Player& p : now->players.playerslist)
        if (p.datagamescore.resultat == ScoreResultat::outgame) out = p.dataplayer.playerindex;
    }
    ASSERT_GE(out, 0) << "no game had a seat out before its end";
    const NetDataLogin& winner = devices[static_cast<size_t>(out)].login;
    const std::optional<Player> credited = AccountData(winner);
    ASSERT_TRUE(credited);
    ASSERT_EQ(credited->datatopscore.datalist.size(), 1u);
    const DataTopScore::Data before = credited->datatopscore.datalist[0];
    EXPECT_GT(before.exp, 0);
    EXPECT_EQ(before.win, 1);

    ASSERT_TRUE(server_.Stop(signal));
    client_.reset();
    ASSERT_TRUE(server_.Start(Flags())) << server_.Log();
    bool accepted = false;
    Play(devices, id, [&](const GameState&, const HttpResult& r, const Device&) {
      return accepted = Accepted(r);
    });
    ASSERT_TRUE(accepted);
    const std::optional<Player> after = AccountData(winner);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->datatopscore.datalist, std::vector{before});
  }
}

} // namespace
} // namespace durak::server::testing
