#include "server/games/game_registry.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "base/json.h"
#include "games/referee.h"
#include "model/enums.h"
#include "server/api/text_rules.h"
#include "server/games/history_codec.h"
#include "server/games/score_credit.h"
#include "server/log.h"

namespace durak::server {

namespace {

constexpr std::string_view kFreeSeat = "none";
constexpr std::chrono::milliseconds kTickEvery{500};
// Several servers: how often each looks for due work in the store, and how many games it takes
// on at a time; how often it tells the store whom it heard from.
constexpr std::chrono::milliseconds kClaimEvery{50};
constexpr int kClaimsPerRound = 32;
constexpr double kShareHeardEvery = 1;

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

} // namespace

struct GameRegistry::TickerState {
  boost::asio::io_context ioc;
  boost::asio::steady_timer timer{ioc};
  void Arm(GameRegistry& registry) {
    timer.expires_after(registry.shared_ ? kClaimEvery : kTickEvery);
    timer.async_wait([this, &registry](const boost::system::error_code& ec) {
      if (ec) return;
      if (registry.shared_) {
        registry.ClaimDueWork();
      } else {
        registry.TickAll();
      }
      Arm(registry);
    });
  }
};

GameRegistry::GameRegistry(Store& store, games::GameOptions options, Clock clock,
                           std::string scoreName)
    : store_(store), shared_(store.Shared()), options_(options), clock_(std::move(clock)),
      scoreName_(std::move(scoreName)) {
  if (shared_) options_.workOnPolls = false;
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
  if (listening_) {
    shared_->Listen({});
    listening_ = false;
  }
  if (!tickerState_) return;
  tickerState_->ioc.stop();
  if (ticker_.joinable()) ticker_.join();
  tickerState_.reset();
}

std::optional<double> GameRegistry::DueAt(games::ServerGame& game, double now) const {
  if (game.Closed()) return std::nullopt;
  // Whether a player left is only found by looking, so an open game is looked at now and then:
  // a few times within the time after which a silent player has left.
  const double lookAgain = now + std::clamp(options_.leaveAfter / 4, 0.5, 5.0);
  return std::min(game.NextDue().value_or(lookAgain), lookAgain);
}

Store::GameRecord GameRegistry::Record(games::ServerGame& game, const Entry& entry,
                                       double now) const {
  Store::GameRecord record;
  record.id = ParseId(game.Id()).value_or(0);
  record.gamename = entry.gamename;
  record.settings = json::ToText(game.State().gameSettings);
  record.state = json::ToText(game.State());
  record.turn = game.State().gameTurn.gameturnindex;
  record.turnStarted = static_cast<int64_t>(std::floor(game.TurnStartedAt()));
  record.status = StatusOf(game);
  record.created = static_cast<int64_t>(std::floor(game.MadeAt()));
  record.dueAt = DueAt(game, now);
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

GameRegistry::Saved GameRegistry::Persist(Entry& entry, GameWriter& writer) {
  const games::ServerGame& game = *entry.game;
  const auto& history = game.History();
  // Most calls are polls that changed nothing.
  if (game.Version() == entry.savedVersion && game.Closed() == entry.savedClosed &&
      history.size() == entry.persisted) {
    return Saved::Unchanged;
  }
  const std::string signature = Signature(game);
  auto matched = [&entry, &game] {
    entry.savedVersion = game.Version();
    entry.savedClosed = game.Closed();
  };
  if (signature == entry.signature && history.size() == entry.persisted) {
    matched();
    return Saved::Unchanged;
  }
  const double now = clock_();
  std::vector<Store::HistoryRow> rows;
  for (size_t i = entry.persisted; i < history.size(); ++i) {
    Store::HistoryRow& row = rows.emplace_back();
    row.turn = history[i].gameTurn.gameturnindex;
    // The history in memory lacks what was read from the store since: the first new turn is
    // kept as a change of the last stored one.
    const GameState* before =
        i > entry.persisted ? &history[i - 1] : (entry.lastTurn ? &*entry.lastTurn : nullptr);
    row.state = EncodeTurn(before, history[i]);
    row.at = static_cast<int64_t>(std::floor(now));
  }
  // Against the revision the step was judged at: should the store have moved on meanwhile, the
  // step is not written and the game goes back to what the store holds.
  const Store::GameRecord record = Record(*entry.game, entry, now);
  if (writer.SaveGame(record, entry.storedRevision, rows,
                      Credits(entry.stored, history, entry.persisted, record.id))) {
    entry.stored = game.State();
    entry.storedRevision += 1;
    if (history.size() > entry.persisted) entry.lastTurn = history.back();
    entry.persisted = history.size();
    entry.signature = signature;
    matched();
    return Saved::Written;
  }
  // What is in memory was never confirmed to anybody: go back to what the store holds.
  const int64_t tried = entry.storedRevision;
  if (!Reload(entry)) {
    LogEvent("game_save_failed", {{"game", game.Id()}});
    return Saved::Failed;
  }
  if (entry.storedRevision != tried) return Saved::Behind;
  LogEvent("game_save_failed", {{"game", entry.game->Id()}});
  return Saved::Failed;
}

bool GameRegistry::Refresh(Entry& entry) {
  games::ServerGame& game = *entry.game;
  if (game.Version() != entry.savedVersion || game.History().size() != entry.persisted)
    return Reload(entry);
  const std::optional<int64_t> number = ParseId(game.Id());
  if (!number) return false;
  const int32_t known = entry.lastTurn ? entry.lastTurn->gameTurn.gameturnindex : 0;
  std::optional<SharedGames::GameSince> since = shared_->GameAfter(*number, known);
  if (!since) return false;
  GameState state;
  std::optional<std::vector<GameState>> steps =
      DecodeHistory(since->turns, entry.lastTurn ? &*entry.lastTurn : nullptr);
  if (!json::FromText(since->row.state, state) || !steps) return Reload(entry);
  game.Advance(state, *steps, static_cast<double>(since->row.turnStarted),
               since->row.status == Store::GameStatus::Closed, clock_());
  if (!steps->empty()) entry.lastTurn = steps->back();
  entry.stored = game.State();
  entry.storedRevision = since->row.revision;
  entry.signature = Signature(game);
  entry.savedVersion = game.Version();
  entry.savedClosed = game.Closed();
  return true;
}

bool GameRegistry::Reload(Entry& entry) {
  const std::optional<int64_t> number = ParseId(entry.game->Id());
  std::optional<Store::GameRecord> stored;
  if (number) stored = store_.GameById(*number);
  if (!stored) return false;
  std::optional<GameState> lastTurn;
  std::unique_ptr<games::ServerGame> reloaded = Load(*stored, clock_(), lastTurn);
  if (!reloaded) return false;
  reloaded->KeepPresence(*entry.game);
  entry.game = std::move(reloaded);
  entry.lastTurn = std::move(lastTurn);
  entry.stored = entry.game->State();
  entry.storedRevision = stored->revision;
  entry.persisted = 0;
  entry.signature = Signature(*entry.game);
  entry.savedVersion = entry.game->Version();
  entry.savedClosed = entry.game->Closed();
  return true;
}

std::vector<Store::StatisticsChange> GameRegistry::Credits(const GameState& before,
                                                           const std::vector<GameState>& steps,
                                                           size_t from, int64_t game) const {
  std::vector<Store::StatisticsChange> changes;
  const GameState* last = &before;
  for (size_t i = from; i < steps.size(); ++i) {
    for (SeatCredit& credit : CreditsOfStep(*last, steps[i])) {
      changes.push_back({credit.account, scoreName_,
                         [credit](const std::optional<std::string>& stored) {
                           return CreditedStatistics(stored, kScoreField, credit.points, credit.won,
                                                     credit.date);
                         },
                         game, credit.seat});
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

std::shared_ptr<GameRegistry::Entry> GameRegistry::Loaded(const Store::GameRecord& record) {
  auto entry = std::make_shared<Entry>();
  entry->game = Load(record, clock_(), entry->lastTurn);
  if (!entry->game) {
    LogEvent("game_load_failed", {{"game", std::to_string(record.id)}});
    return nullptr;
  }
  entry->gamename = record.gamename;
  entry->stored = entry->game->State();
  entry->storedRevision = record.revision;
  entry->signature = Signature(*entry->game);
  entry->savedVersion = entry->game->Version();
  entry->savedClosed = entry->game->Closed();
  return entry;
}

size_t GameRegistry::LoadOpenGames() {
  // Heard of from before the games are read, so that no change falls between: a game read later
  // than what was heard keeps the later copy.
  if (shared_) Listen();
  size_t loaded = 0;
  for (const Store::GameRecord& record : store_.OpenGames()) {
    std::shared_ptr<Entry> entry = Loaded(record);
    if (!entry) continue;
    std::lock_guard lock(mutex_);
    games_.try_emplace(std::to_string(record.id), std::move(entry));
    ++loaded;
  }
  return loaded;
}

std::shared_ptr<GameRegistry::Entry> GameRegistry::InMemory(std::string_view id) {
  std::lock_guard lock(mutex_);
  auto it = games_.find(id);
  return it == games_.end() ? nullptr : it->second;
}

std::shared_ptr<GameRegistry::Entry> GameRegistry::Find(std::string_view id) {
  if (std::shared_ptr<Entry> entry = InMemory(id)) return entry;
  if (!shared_) return nullptr;
  // Made by another server only just now, before this one heard of it.
  const std::optional<int64_t> number = ParseId(id);
  if (!number) return nullptr;
  std::optional<Store::GameRecord> record = store_.GameById(*number);
  if (!record || record->status == Store::GameStatus::Closed) return nullptr;
  std::shared_ptr<Entry> loaded = Loaded(*record);
  if (!loaded) return nullptr;
  std::lock_guard lock(mutex_);
  return games_.try_emplace(std::string(id), std::move(loaded)).first->second;
}

bool GameRegistry::Ended(std::string_view id) {
  auto number = ParseId(id);
  return number && store_.GameById(*number);
}

void GameRegistry::Forget(const std::string& id) {
  std::lock_guard lock(mutex_);
  games_.erase(id);
}

GameRegistry::Saved GameRegistry::Settle(Entry& entry, std::unique_lock<std::mutex>& lock,
                                         GameWriter& writer) {
  const Saved saved = Persist(entry, writer);
  if (entry.game->Closed() && (saved == Saved::Unchanged || saved == Saved::Written)) {
    const std::string id = entry.game->Id();
    lock.unlock();
    Forget(id);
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
                                return Record(*entry->game, *entry, now);
                              });
  if (!id) return std::nullopt;
  entry->stored = entry->game->State();
  entry->storedRevision = 1;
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

bool GameRegistry::CatchUp(Entry& entry) {
  if (!shared_) return false;
  std::unique_lock lock(entry.mutex);
  const std::optional<int64_t> number = ParseId(entry.game->Id());
  if (!number) return false;
  const std::optional<int64_t> revision = shared_->GameRevision(*number);
  if (!revision || *revision <= entry.storedRevision || !Refresh(entry)) return false;
  if (entry.game->Closed()) {
    const std::string id = entry.game->Id();
    lock.unlock();
    Forget(id);
  }
  return true;
}

bool GameRegistry::FirstToShow(uint64_t number, int64_t account) {
  return !shared_ || shared_->FirstDelivery(static_cast<int64_t>(number), account);
}

void GameRegistry::Listen() {
  SharedGames::Listener listener;
  listener.gameChanged = [this](int64_t id, int64_t revision) { GameChanged(id, revision); };
  listener.chatPosted = [this](int64_t game, int64_t chat) { ChatPosted(game, chat); };
  listener.missed = [this] { Resync(); };
  shared_->Listen(std::move(listener));
  listening_ = true;
}

void GameRegistry::GameChanged(int64_t id, int64_t revision) {
  const std::string key = std::to_string(id);
  std::shared_ptr<Entry> entry = InMemory(key);
  // Another server's new game is read whole.
  if (!entry) {
    Find(key);
    return;
  }
  std::unique_lock lock(entry->mutex);
  if (entry->storedRevision >= revision || !Refresh(*entry)) return;
  if (entry->game->Closed()) {
    lock.unlock();
    Forget(key);
  }
}

void GameRegistry::ChatPosted(int64_t game, int64_t chat) {
  std::shared_ptr<Entry> entry = InMemory(std::to_string(game));
  if (!entry) return;
  const std::optional<SharedGames::ChatMessage> message = shared_->ChatById(chat);
  if (!message) return;
  With(*entry, [&](games::ServerGame& played, double now) {
    played.Say(std::to_string(message->from), std::to_string(message->to), message->text, now,
               static_cast<uint64_t>(chat));
  });
}

void GameRegistry::Resync() {
  std::map<std::string, Store::GameRecord, std::less<>> open;
  for (Store::GameRecord& record : store_.OpenGames())
    open.emplace(std::to_string(record.id), std::move(record));
  std::vector<std::string> gone;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, entry] : games_) {
      if (!open.contains(id)) gone.push_back(id);
    }
  }
  for (const std::string& id : gone)
    Forget(id);
  for (const auto& [id, record] : open)
    GameChanged(record.id, record.revision);
}

void GameRegistry::ClaimDueWork() {
  for (const int64_t id : shared_->DueGames(clock_(), kClaimsPerRound))
    WorkOn(id);
  if (clock_() - heardShared_ >= kShareHeardEvery) ShareHeard();
}

void GameRegistry::WorkOn(int64_t id) {
  const std::string key = std::to_string(id);
  std::shared_ptr<Entry> entry = Find(key);
  if (!entry) return;
  // The game's lock first, then the store's claim, as every request takes them.
  std::unique_lock lock(entry->mutex);
  bool closed = false;
  shared_->ClaimDueGame(id, clock_(), [&](SharedGames::Claim& claim) {
    if (claim.Revision() != entry->storedRevision && !Refresh(*entry)) {
      LogEvent("game_load_failed", {{"game", key}});
      claim.Postpone(std::nullopt);
      return;
    }
    for (const auto& [account, at] : claim.Seen())
      entry->game->Saw(std::to_string(account), at);
    const double now = clock_();
    entry->game->Tick(now);
    if (Persist(*entry, claim) == Saved::Unchanged) {
      claim.Postpone(DueAt(*entry->game, now));
    }
    closed = entry->game->Closed();
  });
  lock.unlock();
  if (closed) Forget(key);
}

void GameRegistry::ShareHeard() {
  const double since = heardShared_;
  heardShared_ = clock_();
  std::vector<std::shared_ptr<Entry>> entries;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, entry] : games_)
      entries.push_back(entry);
  }
  std::vector<SharedGames::SeenRow> rows;
  for (const auto& entry : entries) {
    std::lock_guard lock(entry->mutex);
    const std::optional<int64_t> game = ParseId(entry->game->Id());
    if (!game) continue;
    for (const auto& [account, at] : entry->game->HeardSince(since)) {
      if (const std::optional<int64_t> id = ParseId(account)) rows.push_back({*game, *id, at});
    }
  }
  shared_->RecordSeen(rows);
}

} // namespace durak::server
