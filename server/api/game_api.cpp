#include "server/api/game_api.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "base/json.h"
#include "games/referee.h"
#include "model/enums.h"
#include "server/api/account_record.h"
#include "server/api/history_codec.h"
#include "server/api/score_credit.h"
#include "server/api/text_rules.h"
#include "server/log.h"

namespace durak::server {

namespace {

constexpr std::string_view kFreeSeat = "none";
constexpr std::chrono::milliseconds kTickEvery{500};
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

// Everything of a game that its stored row and seats say; a change means a write.
std::string Signature(const games::ServerGame& game) {
  const GameState& state = game.State();
  std::string text = std::to_string(state.gameTurn.gameturnindex);
  text += game.Closed() ? 'c' : 'o';
  for (const Player& seat : state.players.playerslist) {
    text += '|';
    text += seat.netdatalogin.netindex;
    text += ':' + std::to_string(seat.netdatalogin.status);
  }
  return text;
}

Store::GameStatus StatusOf(const games::ServerGame& game) {
  if (game.Closed()) return Store::GameStatus::Closed;
  if (game.Finished()) return Store::GameStatus::Finished;
  if (game.Started()) return Store::GameStatus::Running;
  return Store::GameStatus::Waiting;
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

} // namespace

struct GameRegistry::TickerState {
  boost::asio::io_context ioc;
  boost::asio::steady_timer timer{ioc};
  void Arm(GameRegistry& registry) {
    timer.expires_after(kTickEvery);
    timer.async_wait([this, &registry](const boost::system::error_code& ec) {
      if (ec) return;
      registry.TickAll();
      Arm(registry);
    });
  }
};

GameRegistry::GameRegistry(Store& store, games::GameOptions options, Clock clock,
                           std::string scoreName)
    : store_(store), options_(options), clock_(std::move(clock)), scoreName_(std::move(scoreName)) {
}

GameRegistry::~GameRegistry() {
  StopTicker();
}

void GameRegistry::StartTicker() {
  if (tickerState_) return;
  tickerState_ = std::make_unique<TickerState>();
  tickerState_->Arm(*this);
  ticker_ = std::thread([state = tickerState_.get()] { state->ioc.run(); });
}

void GameRegistry::StopTicker() {
  if (!tickerState_) return;
  tickerState_->ioc.stop();
  if (ticker_.joinable()) ticker_.join();
  tickerState_.reset();
}

Store::GameRecord GameRegistry::Record(const games::ServerGame& game, const Entry& entry) const {
  Store::GameRecord record;
  record.id = ParseId(game.Id()).value_or(0);
  record.gamename = entry.gamename;
  record.settings = json::ToText(game.State().gameSettings);
  record.state = json::ToText(game.State());
  record.turn = game.State().gameTurn.gameturnindex;
  record.turnStarted = static_cast<int64_t>(std::floor(game.TurnStartedAt()));
  record.status = StatusOf(game);
  record.created = static_cast<int64_t>(std::floor(game.MadeAt()));
  const auto& seats = game.State().players.playerslist;
  for (size_t i = 0; i < seats.size(); ++i) {
    const Player& player = seats[i];
    Store::GameSeat& seat = record.seats.emplace_back();
    seat.seat = static_cast<int32_t>(i);
    if (player.netdatalogin.netindex != kFreeSeat)
      seat.accountId = ParseId(player.netdatalogin.netindex);
    seat.atTable = seat.accountId && games::PersonSeat(player) && !game.Closed() &&
                   player.netdatalogin.status != PlayerNetStatus::leftgame;
  }
  return record;
}

bool GameRegistry::Persist(Entry& entry) {
  const games::ServerGame& game = *entry.game;
  const auto& history = game.History();
  // Most calls are polls that changed nothing.
  if (game.Version() == entry.savedVersion && game.Closed() == entry.savedClosed &&
      history.size() == entry.persisted) {
    return true;
  }
  const std::string signature = Signature(game);
  auto matched = [&entry, &game] {
    entry.savedVersion = game.Version();
    entry.savedClosed = game.Closed();
  };
  if (signature == entry.signature && history.size() == entry.persisted) {
    matched();
    return true;
  }
  std::vector<Store::HistoryRow> rows;
  for (size_t i = entry.persisted; i < history.size(); ++i) {
    Store::HistoryRow& row = rows.emplace_back();
    row.turn = history[i].gameTurn.gameturnindex;
    const GameState* before =
        i > 0 ? &history[i - 1] : (entry.lastTurn ? &*entry.lastTurn : nullptr);
    row.state = EncodeTurn(before, history[i]);
    row.at = static_cast<int64_t>(std::floor(clock_()));
  }
  if (store_.SaveGame(Record(game, entry), rows, Credits(entry.stored, history, entry.persisted))) {
    entry.stored = game.State();
    if (history.size() > entry.persisted) entry.lastTurn = history.back();
    entry.persisted = history.size();
    entry.signature = signature;
    matched();
    return true;
  }
  // What is in memory was never confirmed to anybody: go back to what the store holds.
  LogEvent("game_save_failed", {{"game", game.Id()}});
  const std::string id = game.Id();
  std::optional<Store::GameRecord> stored;
  if (auto number = ParseId(id)) stored = store_.GameById(*number);
  std::unique_ptr<games::ServerGame> reloaded;
  std::optional<GameState> lastTurn;
  if (stored) reloaded = Load(*stored, clock_(), lastTurn);
  if (reloaded) {
    entry.game = std::move(reloaded);
    entry.lastTurn = std::move(lastTurn);
    entry.stored = entry.game->State();
    entry.persisted = 0;
    entry.signature = Signature(*entry.game);
  }
  return false;
}

std::vector<Store::StatisticsChange> GameRegistry::Credits(const GameState& before,
                                                           const std::vector<GameState>& steps,
                                                           size_t from) const {
  std::vector<Store::StatisticsChange> changes;
  const GameState* last = &before;
  for (size_t i = from; i < steps.size(); ++i) {
    for (SeatCredit& credit : CreditsOfStep(*last, steps[i])) {
      changes.push_back(
          {credit.account, scoreName_, [credit](const std::optional<std::string>& stored) {
             return CreditedStatistics(stored, kScoreField, credit.points, credit.won, credit.date);
           }});
    }
    last = &steps[i];
  }
  return changes;
}

std::unique_ptr<games::ServerGame> GameRegistry::Load(const Store::GameRecord& record, double now,
                                                      std::optional<GameState>& lastTurn) {
  GameState state;
  if (!json::FromText(record.state, state)) return nullptr;
  std::optional<std::vector<GameState>> history = DecodeHistory(store_.GameHistory(record.id));
  if (!history) return nullptr;
  lastTurn.reset();
  if (!history->empty()) lastTurn = history->back();
  return games::ServerGame::Restore(std::to_string(record.id), state, *history,
                                    static_cast<double>(record.created),
                                    static_cast<double>(record.turnStarted),
                                    record.status == Store::GameStatus::Closed, now, options_);
}

size_t GameRegistry::LoadOpenGames() {
  const double now = clock_();
  size_t loaded = 0;
  for (const Store::GameRecord& record : store_.OpenGames()) {
    auto entry = std::make_shared<Entry>();
    entry->game = Load(record, now, entry->lastTurn);
    if (!entry->game) {
      LogEvent("game_load_failed", {{"game", std::to_string(record.id)}});
      continue;
    }
    entry->gamename = record.gamename;
    entry->stored = entry->game->State();
    entry->signature = Signature(*entry->game);
    std::lock_guard lock(mutex_);
    games_[std::to_string(record.id)] = std::move(entry);
    ++loaded;
  }
  return loaded;
}

std::shared_ptr<GameRegistry::Entry> GameRegistry::Find(std::string_view id) {
  std::lock_guard lock(mutex_);
  auto it = games_.find(id);
  return it == games_.end() ? nullptr : it->second;
}

const char* GameRegistry::MissingCode(std::string_view id) {
  auto number = ParseId(id);
  return number && store_.GameById(*number) ? codes::kGameGone : codes::kNoSuchGame;
}

void GameRegistry::Forget(const std::string& id) {
  std::lock_guard lock(mutex_);
  games_.erase(id);
}

bool GameRegistry::Settle(Entry& entry, std::unique_lock<std::mutex>& lock) {
  const bool saved = Persist(entry);
  if (entry.game->Closed()) {
    const std::string id = entry.game->Id();
    lock.unlock();
    if (saved) Forget(id);
  }
  return saved;
}

std::optional<int64_t> GameRegistry::Make(const GameState& made, int64_t host,
                                          std::string_view gamename, std::string_view address,
                                          std::string_view clientseed,
                                          std::optional<BotLevel> bots) {
  const double now = clock_();
  games::GameOptions options = options_;
  if (bots) options.bots = *bots;
  auto entry = std::make_shared<Entry>();
  entry->gamename = std::string(gamename);
  entry->madeFrom = std::string(address);
  auto id = store_.CreateGame(gamename, static_cast<int64_t>(std::floor(now)),
                              [&](int64_t number) -> std::optional<Store::GameRecord> {
                                entry->game = games::ServerGame::Make(std::to_string(number), made,
                                                                      std::to_string(host), now,
                                                                      options, clientseed);
                                if (!entry->game) return std::nullopt;
                                return Record(*entry->game, *entry);
                              });
  if (!id) return std::nullopt;
  entry->stored = entry->game->State();
  entry->signature = Signature(*entry->game);
  std::lock_guard lock(mutex_);
  games_[std::to_string(*id)] = std::move(entry);
  return id;
}

namespace {

std::string_view HostOf(const games::ServerGame& game) {
  const auto& seats = game.State().players.playerslist;
  return seats.empty() ? std::string_view() : std::string_view(seats[0].netdatalogin.netindex);
}

} // namespace

GameRegistry::Waiting GameRegistry::WaitingGames(int64_t account, std::string_view address) {
  std::vector<std::shared_ptr<Entry>> entries;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, entry] : games_)
      entries.push_back(entry);
  }
  const std::string host = std::to_string(account);
  Waiting waiting;
  for (const auto& entry : entries) {
    std::lock_guard lock(entry->mutex);
    const games::ServerGame& game = *entry->game;
    if (game.Started() || game.Closed()) continue;
    if (HostOf(game) == host) ++waiting.byAccount;
    if (!address.empty() && entry->madeFrom == address) ++waiting.fromAddress;
  }
  return waiting;
}

std::vector<NetGame> GameRegistry::Lobby(std::string_view gamename,
                                         const std::vector<int32_t>& friends, std::size_t limit) {
  std::vector<std::shared_ptr<Entry>> entries;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, entry] : games_)
      entries.push_back(entry);
  }
  // Choose first, from a few facts of each game; only the chosen ones are written out.
  struct Candidate {
    bool byFriend;
    double madeAt;
    std::shared_ptr<Entry> entry;
  };
  std::vector<Candidate> candidates;
  for (const auto& entry : entries) {
    std::lock_guard lock(entry->mutex);
    const games::ServerGame& game = *entry->game;
    if (entry->gamename != gamename || game.Started() || game.Closed()) continue;
    const std::optional<int64_t> host = ParseId(HostOf(game));
    const bool byFriend = host && std::find(friends.begin(), friends.end(), *host) != friends.end();
    if (game.State().gameSettings.onlyfriends && !byFriend) continue;
    candidates.push_back({byFriend, game.MadeAt(), entry});
  }
  const auto first = [](const Candidate& a, const Candidate& b) {
    if (a.byFriend != b.byFriend) return a.byFriend;
    return a.madeAt > b.madeAt;
  };
  if (candidates.size() > limit) {
    std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(limit),
                      candidates.end(), first);
    candidates.resize(limit);
  } else {
    std::sort(candidates.begin(), candidates.end(), first);
  }
  const double now = clock_();
  std::vector<NetGame> list;
  for (const Candidate& candidate : candidates) {
    std::lock_guard lock(candidate.entry->mutex);
    const games::ServerGame& game = *candidate.entry->game;
    if (game.Started() || game.Closed()) continue;
    const GameState view = game.LobbyView();
    NetGame& row = list.emplace_back();
    row.players = view.players;
    row.gameSettings = view.gameSettings;
    row.gameTurn = view.gameTurn;
    row.gameTurn.timestreamsecond =
        static_cast<int32_t>(std::max(0.0, std::floor(now - game.MadeAt())));
  }
  return list;
}

void GameRegistry::TickAll() {
  std::vector<std::shared_ptr<Entry>> entries;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, entry] : games_)
      entries.push_back(entry);
  }
  for (const auto& entry : entries)
    With(*entry, [](games::ServerGame& game, double now) { game.Tick(now); });
}

namespace {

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
    if (!entry) return Reply::Code(games_.MissingCode(gameId));
    const std::string me = std::to_string(*account);
    std::optional<Reply> reply;
    if (!games_.With(*entry, [&](games::ServerGame& game, double now) {
          std::optional<games::ServerGame::Seen> seen = game.PollSeen(me, now);
          if (seen) reply = PollReply(*entry, game, me, r.form.Text("regtoken"), *seen);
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
    if (!entry) return Reply::Code(games_.MissingCode(gameId));
    const std::string me = std::to_string(account->id);
    games::Ruling ruling;
    bool closed = false;
    int32_t stored = 0;
    if (!games_.With(*entry, [&](games::ServerGame& game, double now) {
          ruling = game.PostTurn(me, posted, now);
          closed = game.Closed();
          stored = game.State().gameTurn.gameturnindex;
        })) {
      return StorageError();
    }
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
    if (!entry) return Reply::Code(games_.MissingCode(gameId));
    const std::string me = std::to_string(account->id);
    if (!games_.With(*entry, [&](games::ServerGame& game, double now) { game.Close(me, now); })) {
      return StorageError();
    }
    LogEvent("game_left", {{"game", gameId}, {"account", me}});
    return Connect(gameId);
  }

private:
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
    std::optional<GameRegistry::Entry::PollText>& cached = entry.pollTexts[seat];
    if (!cached || cached->regtoken != regtoken) {
      // No other number in the text can be this one: the turn's seconds are never negative.
      constexpr int32_t kMark = -2147483647;
      GameState view = ViewOf(game, me, regtoken, seen.seat);
      view.gameTurn.timestreamsecond = kMark;
      const std::string text = json::ToText(view);
      const std::string mark = std::to_string(kMark);
      const size_t at = text.find("\"timestreamsecond\":" + mark);
      if (at == std::string::npos) {
        view.gameTurn.timestreamsecond = seen.seconds;
        return Reply::Json(json::ToText(view));
      }
      const size_t cut = at + std::string_view("\"timestreamsecond\":").size();
      cached = GameRegistry::Entry::PollText{
          std::make_shared<const std::string>(text.substr(0, cut)),
          std::make_shared<const std::string>(text.substr(cut + mark.size())), regtoken};
    }
    Reply reply = Reply::Json(std::to_string(seen.seconds));
    reply.before = cached->head;
    reply.after = cached->tail;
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
  if (!c_.store.AddChatMessage(gameId, from, to, text, c_.now())) return false;
  if (auto entry = games_.Find(std::to_string(gameId))) {
    games_.With(*entry, [&](games::ServerGame& game, double now) {
      game.Say(std::to_string(from), std::to_string(to), text, now);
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
