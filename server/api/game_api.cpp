#include "server/api/game_api.h"

#include <algorithm>

#include "base/json.h"
#include "server/api/account_record.h"
#include "server/api/text_rules.h"
#include "server/log.h"

namespace durak::server {

namespace {

constexpr std::size_t kMaxGamename = 64;

Reply Connect(std::string dataconnect, int32_t index = 0, std::string error = codes::kDone) {
  DataConnect reply;
  reply.error = std::move(error);
  reply.dataconnect = std::move(dataconnect);
  reply.index = index;
  return Reply::Json(json::ToText(reply));
}

Reply Refused() {
  return Reply::Code(codes::kRefused, 403);
}

Reply StorageError() {
  return Reply::Code("storage error", 500);
}

std::string GamenameOf(const Request& r, const ApiContext& c) {
  std::string name = r.form.Text("gamename");
  if (name.empty() || name.size() > kMaxGamename) return c.config.gameName;
  return name;
}

// The token travels as the form's last field; older forms carry it only inside the record.
std::string TokenOf(const Request& r, const NetDataLogin& login) {
  return r.form.Has("regtoken") ? r.form.Text("regtoken") : login.regtoken;
}

class GameApi {
public:
  GameApi(ApiContext& context, GameRegistry& registry) : c_(context), games_(registry) {}

  Reply List(const Request& r) {
    auto account = Authenticate(c_, r.form.Text("netindex"), r.form.Text("regtoken"));
    if (!account) return Refused();
    NetGameLobby lobby;
    lobby.netgameslist = games_.Lobby(GamenameOf(r, c_), c_.store.Friends(account->id),
                                      static_cast<std::size_t>(c_.config.lobbySize));
    return Reply::Json(json::ToText(lobby));
  }

  Reply Make(const Request& r) {
    GameState made;
    if (!json::FromText(r.form.Text("data"), made) || made.players.Count() < 1) {
      return Reply::Code("bad request", 400);
    }
    const NetDataLogin& host = made.players.playerslist[0].netdatalogin;
    auto account = Authenticate(c_, host.netindex, TokenOf(r, host));
    if (!account) return Refused();
    // Counted and made under one lock, so that a burst of makes cannot pass the caps together.
    std::lock_guard lock(makeMutex_);
    const GameRegistry::Waiting waiting = games_.WaitingGames(account->id, r.remote);
    const auto over = [](int count, int cap) { return cap > 0 && count >= cap; };
    if (over(waiting.byAccount, c_.config.gamesPerAccount) ||
        over(waiting.fromAddress, c_.config.gamesPerAddress)) {
      LogEvent("game_make_refused",
               {{"account", std::to_string(account->id)}, {"reason", "waiting games"}});
      // The app has no code for this: it drops a bare code on a make, as for any refusal.
      return Reply::Code(codes::kRefused, 429);
    }
    // Of the posted state only the rules count; the host sits down as the store knows him.
    made.players.playerslist.assign(1, AccountPlayer(c_.store, *account, c_.config.scoreName));
    // The host may choose the level of the bots; the server's own otherwise.
    std::optional<BotLevel> bots;
    if (r.form.Text("bots") == "strong") bots = BotLevel::Strong;
    if (r.form.Text("bots") == "normal") bots = BotLevel::Normal;
    auto id = games_.Make(made, account->id, GamenameOf(r, c_), r.remote, r.form.Text("clientseed"),
                          bots);
    if (!id) {
      LogEvent("game_make_refused", {{"account", std::to_string(account->id)}});
      return Reply::Code(codes::kRefused, 400);
    }
    LogEvent("game_made",
             {{"game", std::to_string(*id)}, {"account", std::to_string(account->id)}});
    return Connect(std::to_string(*id));
  }

  Reply Join(const Request& r) {
    Player sent;
    if (!json::FromText(r.form.Text("data"), sent)) return Reply::Code("bad request", 400);
    auto account = Authenticate(c_, sent.netdatalogin.netindex, TokenOf(r, sent.netdatalogin));
    if (!account) return Refused();
    // The sent record only names the account; the seat is made from the store.
    const Player player = AccountPlayer(c_.store, *account, c_.config.scoreName);
    const std::string gameId = r.form.Text("game_id");
    auto entry = games_.Find(gameId);
    if (!entry) return Connect(codes::kNotJoined, -1);
    std::optional<int32_t> seat;
    const std::string me = std::to_string(account->id);
    Store& store = c_.store;
    // The store's friends list is the authority, not the host's own record of it.
    auto friends = [&store](std::string_view host, std::string_view guest) {
      auto hostId = ParseId(host);
      auto guestId = ParseId(guest);
      if (!hostId || !guestId) return false;
      const std::vector<int32_t> list = store.Friends(*hostId);
      return std::find(list.begin(), list.end(), *guestId) != list.end();
    };
    if (!games_.With(*entry, [&](games::ServerGame& game, double now) {
          seat = game.Join(player, me, now, friends, r.form.Text("clientseed"));
        })) {
      return StorageError();
    }
    if (!seat) return Connect(codes::kNotJoined, -1);
    LogEvent("game_joined", {{"game", gameId}, {"account", me}, {"seat", std::to_string(*seat)}});
    return Connect(codes::kJoined, *seat);
  }

  // The poll every player sends about once a second for the whole game: it must stay cheap.
  Reply Table(const Request& r) {
    const std::optional<int64_t> account = ParseId(r.form.Text("netindex"));
    if (!account || !c_.store.RegtokenMatches(*account, StoredToken(c_, r.form.Text("regtoken"))))
      return Refused();
    const std::string gameId = r.form.Text("game_id");
    std::shared_ptr<GameRegistry::Entry> entry = games_.Find(gameId);
    if (!entry) return Reply::Code(MissingCode(gameId));
    const std::string me = std::to_string(*account);
    std::optional<Reply> reply;
    if (!games_.With(*entry, [&](games::ServerGame& game, double now) {
          std::optional<games::ServerGame::Seen> seen = game.PollSeen(me, now);
          if (!seen) return;
          // With several servers the player's polls reach them all; one of them shows it.
          if (seen->messageNumber > 0 && !games_.FirstToShow(seen->messageNumber, *account))
            seen->message = GameMessage{};
          reply = PollReply(*entry, game, me, r.form.Text("regtoken"), *seen);
        })) {
      return StorageError();
    }
    if (!reply) return Reply::Code(codes::kGameGone);
    return std::move(*reply);
  }

  Reply Turn(const Request& r) {
    GameState posted;
    if (!json::FromText(r.form.Text("data"), posted)) return Reply::Code("bad request", 400);
    auto account = Poster(r, posted);
    if (!account) return Refused();
    const std::string gameId = posted.gameTurn.netindex.value_or("");
    auto entry = games_.Find(gameId);
    if (!entry) return Reply::Code(MissingCode(gameId));
    const std::string me = std::to_string(account->id);
    games::Ruling ruling;
    bool closed = false;
    int32_t stored = 0;
    const auto post = [&](games::ServerGame& game, double now) {
      ruling = game.PostTurn(me, posted, now);
      closed = game.Closed();
      stored = game.State().gameTurn.gameturnindex;
    };
    if (!games_.With(*entry, post)) return StorageError();
    // Refused by a copy that another server's write has left behind: judged again on the game
    // as stored.
    if (!ruling.Accepted() && games_.CatchUp(*entry) && !games_.With(*entry, post))
      return StorageError();
    if (closed && !ruling.Accepted()) return Reply::Code(codes::kGameGone);
    if (!ruling.Accepted()) {
      LogEvent("turn_refused", {{"game", gameId},
                                {"account", me},
                                {"refusal", std::to_string(static_cast<int32_t>(ruling.refusal))},
                                {"reason", ruling.reason}});
      return Connect(gameId, stored, codes::kTurnRefused);
    }
    return Connect(gameId, stored);
  }

  Reply Close(const Request& r) {
    auto account = Authenticate(c_, r.form.Text("netindex"), r.form.Text("regtoken"));
    if (!account) return Refused();
    const std::string gameId = r.form.Text("game_id");
    auto entry = games_.Find(gameId);
    if (!entry) return Reply::Code(MissingCode(gameId));
    const std::string me = std::to_string(account->id);
    if (!games_.With(*entry, [&](games::ServerGame& game, double now) { game.Close(me, now); })) {
      return StorageError();
    }
    LogEvent("game_left", {{"game", gameId}, {"account", me}});
    return Connect(gameId);
  }

private:
  // "1001" for a game that existed and is over, "1002" for an id that never was a game.
  const char* MissingCode(std::string_view id) {
    return games_.Ended(id) ? codes::kGameGone : codes::kNoSuchGame;
  }

  // The poller's view; its own seat carries the token it proved itself with, which the app
  // posts its turns with (the store keeps no token in a seat).
  static GameState ViewOf(const games::ServerGame& game, const std::string& me,
                          const std::string& regtoken, int32_t seat) {
    GameState view = game.ViewFor(me);
    if (Player* own = view.players.At(seat)) own->netdatalogin.regtoken = regtoken;
    return view;
  }

  // Called under the entry's lock.
  static Reply PollReply(GameRegistry::Entry& entry, const games::ServerGame& game,
                         const std::string& me, const std::string& regtoken,
                         games::ServerGame::Seen& seen) {
    if (!seen.message.text.empty()) {
      GameState view = ViewOf(game, me, regtoken, seen.seat);
      view.gameTurn.timestreamsecond = seen.seconds;
      view.gameTurn.gameMessage = std::move(seen.message);
      return Reply::Json(json::ToText(view));
    }
    if (entry.pollVersion != game.Version()) {
      entry.pollVersion = game.Version();
      entry.pollTexts.assign(game.State().players.playerslist.size(), std::nullopt);
    }
    const auto seat = static_cast<size_t>(seen.seat);
    if (seat >= entry.pollTexts.size()) entry.pollTexts.resize(seat + 1);
    std::optional<GameRegistry::Entry::SeatPoll>& cached = entry.pollTexts[seat];
    if (!cached || cached->regtoken != regtoken) {
      cached = GameRegistry::Entry::SeatPoll{
          CutAtTurnSeconds(ViewOf(game, me, regtoken, seen.seat)), regtoken};
    }
    Reply reply = Reply::Json(std::to_string(seen.seconds));
    reply.before = cached->text.head;
    reply.after = cached->text.tail;
    return reply;
  }

  // The account a posted turn speaks for: named by "netindex" and "regtoken" when the form has
  // them, else by the one seat of the state that carries its own token (the server blanks every
  // other seat's tokens in what it sends).
  std::optional<Account> Poster(const Request& r, const GameState& posted) {
    if (r.form.Has("netindex")) {
      return Authenticate(c_, r.form.Text("netindex"), r.form.Text("regtoken"));
    }
    for (const Player& seat : posted.players.playerslist) {
      const NetDataLogin& login = seat.netdatalogin;
      if (login.regtoken.empty()) continue;
      if (auto account = Authenticate(c_, login.netindex, login.regtoken)) return account;
    }
    return std::nullopt;
  }

  ApiContext& c_;
  GameRegistry& games_;
  std::mutex makeMutex_;
};

} // namespace

bool GameChat::PostMessage(int64_t gameId, int64_t from, int64_t to, std::string_view text) {
  // The store checks the seat against the game's seats as last written.
  const std::optional<int64_t> number = c_.store.AddChatMessage(gameId, from, to, text, c_.now());
  if (!number) return false;
  if (auto entry = games_.Find(std::to_string(gameId))) {
    games_.With(*entry, [&](games::ServerGame& game, double now) {
      game.Say(std::to_string(from), std::to_string(to), text, now, static_cast<uint64_t>(*number));
    });
  }
  return true;
}

void AddGameRoutes(Router& router, ApiContext& context, GameRegistry& registry) {
  auto api = std::make_shared<GameApi>(context, registry);
  auto bind = [api](Reply (GameApi::*method)(const Request&)) {
    return [api, method](const Request& r) { return ((*api).*method)(r); };
  };
  using A = Router::Access;
  router.Add("multiv3/multigame/gamelist.php", A::Client, bind(&GameApi::List));
  router.Add("multiv3/multigame/gamemake.php", A::Client, bind(&GameApi::Make));
  router.Add("multiv3/multigame/gamejoin.php", A::Client, bind(&GameApi::Join));
  router.Add("multiv3/multigame/gametable.php", A::Client, bind(&GameApi::Table));
  router.Add("multiv3/multigame/gameturn.php", A::Client, bind(&GameApi::Turn));
  router.Add("multiv3/multigame/gameclose.php", A::Client, bind(&GameApi::Close));
}

} // namespace durak::server
