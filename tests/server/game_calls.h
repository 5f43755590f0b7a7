#pragma once
// The game endpoints as a device calls them: guest logins, making and joining games, the table
// poll, posted turns, the lobby and the account's statistics. Where the requests go (one server,
// a proxy, a server picked per call) is the subclass's Post.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "model/enums.h"
#include "model/game_state.h"
#include "model/net_records.h"
#include "server_process.h"

namespace durak::server::testing {

inline const std::string kGame = "/multiv3/multigame/";
inline const std::string kLogin = "/multiv3/multilogin/";
inline const std::string kStamp = "?timestamp=638712345678901234";

class GameCalls {
public:
  virtual ~GameCalls() = default;

  // Sends `fields` (the client secret first) to `path`.
  virtual HttpResult Post(const std::string& path, Fields fields) = 0;

  // A post as the app sends it on `client`: the client secret first, the timestamp on the path.
  static HttpResult PostOn(Client& client, const std::string& path, Fields fields) {
    fields.insert(fields.begin(), {"secret_code", kSecret});
    return client.Post(path + kStamp, fields);
  }

  // The seed a device adds to the deal: 32 lowercase hex characters of its own.
  static std::string SeedOf(const NetDataLogin& login) {
    std::string seed = login.netindex;
    seed.resize(32, 'a');
    return seed;
  }

  NetDataLogin Guest() {
    HttpResult r = Post(kLogin + "loginfree.php", {{"netindex", ""},
                                                   {"regtoken", ""},
                                                   {"gametoken", ""},
                                                   {"netversion", "1.0"},
                                                   {"gamename", "durak"}});
    NetDataLogin login;
    EXPECT_TRUE(json::FromText(r.body, login)) << r.body;
    login.error.reset();
    return login;
  }

  static GameSettings Settings(int32_t seats, bool robotplay, bool reverce = false,
                               int32_t trumpcount = 0, int32_t deckIndex = 2) {
    GameSettings settings;
    settings.indexgametype = GameType::Net;
    settings.indexmaxplayers = seats - 2;
    settings.indextimerstarted = 2;
    settings.robotplay = robotplay;
    settings.reverce = reverce;
    settings.trumpcount = trumpcount;
    settings.indexmaxcardsindeck = deckIndex;
    return settings;
  }

  HttpResult MakeRaw(const NetDataLogin& host, const GameSettings& settings) {
    GameState made;
    made.gameSettings = settings;
    for (int32_t seat = 0; seat < settings.MaxPlayers(); ++seat) {
      Player& player = made.players.AddNew();
      player.dataplayer.playerindex = seat;
      player.dataplayer.playername = seat == 0 ? "Host" : "...";
      player.netdatalogin.netindex = seat == 0 ? host.netindex : "none";
    }
    made.players.playerslist[0].netdatalogin = host;
    return Post(
        kGame + "gamemake.php",
        {{"gamename", "durak"}, {"data", json::ToText(made)}, {"clientseed", SeedOf(host)}});
  }

  std::string Make(const NetDataLogin& host, int32_t seats, bool robotplay, bool reverce = false,
                   int32_t trumpcount = 0, int32_t deckIndex = 2) {
    HttpResult r = MakeRaw(host, Settings(seats, robotplay, reverce, trumpcount, deckIndex));
    DataConnect reply;
    EXPECT_TRUE(json::FromText(r.body, reply)) << r.body;
    return reply.dataconnect;
  }

  HttpResult JoinRaw(const NetDataLogin& login, const std::string& id) {
    Player me;
    me.dataplayer.playername = "Guest" + login.netindex;
    me.netdatalogin = login;
    return Post(kGame + "gamejoin.php",
                {{"data", json::ToText(me)}, {"game_id", id}, {"clientseed", SeedOf(login)}});
  }

  DataConnect Join(const NetDataLogin& login, const std::string& id) {
    HttpResult r = JoinRaw(login, id);
    DataConnect reply;
    EXPECT_TRUE(json::FromText(r.body, reply)) << r.body;
    return reply;
  }

  HttpResult TableRaw(const NetDataLogin& login, const std::string& id, int32_t turnscount = 0) {
    return Post(kGame + "gametable.php", {{"game_id", id},
                                          {"turnscount", std::to_string(turnscount)},
                                          {"regtoken", login.regtoken},
                                          {"netindex", login.netindex}});
  }

  std::optional<GameState> Table(const NetDataLogin& login, const std::string& id) {
    HttpResult r = TableRaw(login, id);
    GameState state;
    if (r.status != 200 || !json::FromText(r.body, state)) return std::nullopt;
    return state;
  }

  HttpResult Turn(const GameState& posted) {
    return Post(kGame + "gameturn.php", {{"data", json::ToText(posted)}});
  }

  // Whether the server took the post.
  static bool Accepted(const HttpResult& r) {
    DataConnect reply;
    return r.status == 200 && json::FromText(r.body, reply) && reply.error == "0";
  }

  HttpResult LobbyRaw(const NetDataLogin& login) {
    return Post(kGame + "gamelist.php", {{"gamename", "durak"},
                                         {"regtoken", login.regtoken},
                                         {"netindex", login.netindex},
                                         {"lang", "0"},
                                         {"indexfield", "0"},
                                         {"ver", "1.0"}});
  }

  std::vector<NetGame> Lobby(const NetDataLogin& login) {
    HttpResult r = LobbyRaw(login);
    NetGameLobby lobby;
    EXPECT_TRUE(json::FromText(r.body, lobby)) << r.body;
    return lobby.netgameslist;
  }

  static const NetGame* Listed(const std::vector<NetGame>& lobby, const std::string& id) {
    for (const NetGame& game : lobby)
      if (game.gameTurn.netindex == id) return &game;
    return nullptr;
  }

  std::optional<Player> AccountData(const NetDataLogin& login) {
    Player me;
    me.netdatalogin = login;
    HttpResult r = Post(kLogin + "datagetscore.php", {{"scorename", "durak"},
                                                      {"lang", "0"},
                                                      {"data", json::ToText(me)},
                                                      {"regtoken", login.regtoken}});
    Player reply;
    if (r.status != 200 || !json::FromText(r.body, reply)) return std::nullopt;
    return reply;
  }
};

// The game calls on one keep-alive connection to one port (a proxy's or a server's), opened
// again when it breaks, from the address `from`.
class CallsTo : public GameCalls {
public:
  explicit CallsTo(uint16_t port, std::string from = "127.0.0.1")
      : port_(port), from_(std::move(from)) {}
  HttpResult Post(const std::string& path, Fields fields) override {
    fields.insert(fields.begin(), {"secret_code", kSecret});
    if (!client_ || !client_->Connected()) client_ = std::make_unique<Client>(port_, from_);
    client_->forwardedFor = forwardedFor;
    HttpResult r = client_->Post(path + kStamp, fields);
    answeredBy.push_back(r.answeredBy);
    return r;
  }
  // Which server answered each call, in order; empty for one not passed through the proxy.
  std::vector<std::string> answeredBy;
  std::string forwardedFor; // sent as the X-Forwarded-For header when set

private:
  uint16_t port_;
  std::string from_;
  std::unique_ptr<Client> client_;
};

} // namespace durak::server::testing
