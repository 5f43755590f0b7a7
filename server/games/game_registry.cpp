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
// Several servers: how often each looks whether due work of a game it knows of has come, how
// often it also asks the store for any due game (for notices it may have missed), and how many it
// takes on at a time; how often it tells the others whom it heard from; how soon it looks again at
// work that was due but not done.
constexpr std::chrono::milliseconds kClaimEvery{50};
constexpr double kClaimAnyEvery = 1.5;
constexpr int kClaimsPerRound = 32;
constexpr double kShareHeardEvery = 1;
constexpr double kLookAgain = 1;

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

std::optional<double> GameRegistry::DueAt(games::ServerGame& game) const {
  if (game.Closed()) return std::nullopt;
  std::optional<double> due = game.NextDue();
  // Whether a player left is known only from when each was last heard from, by any server.
  const std::optional<double> leave = game.NextLeave();
  if (leave && (!due || *leave < *due)) due = leave;
  return due;
}

Store::GameRecord GameRegistry::Record(games::ServerGame& game, const Entry& entry) const {
  Store::GameRecord record;
  record.id = ParseId(game.Id()).value_or(0);
  record.gamename = entry.gamename;
  record.settings = json::ToText(game.State().gameSettings);
  record.state = json::ToText(game.State());
  record.turn = game.State().gameTurn.gameturnindex;
  record.turnStarted = static_cast<int64_t>(std::floor(game.TurnStartedAt()));
  record.status = StatusOf(game);
  record.created = static_cast<int64_t>(std::floor(game.MadeAt()));
  record.dueAt = DueAt(game);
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
  Store::GameRecord record = Record(*entry.game, entry);
  // The other servers' copies are at the stored state: the change to it is what they need.
  if (shared_) record.stateChange = EncodeTurn(&entry.stored, game.State());
  if (writer.SaveGame(record, entry.storedRevision, rows,
                      Credits(entry.stored, history, entry.persisted, record.id))) {
    entry.stored = game.State();
    entry.storedRevision += 1;
    if (history.size() > entry.persisted) entry.lastTurn = history.back();
    entry.persisted = history.size();
    entry.signature = signature;
    matched();
    if (shared_) {
      entry.dueAt = record.dueAt;
      entry.lease = Held(record.dueAt);
      Schedule(entry);
    }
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
  Advance(entry, state, *steps, static_cast<double>(since->row.turnStarted), since->row.status,
          since->row.revision);
  entry.dueAt = since->row.dueAt;
  entry.lease = since->row.lease;
  Schedule(entry);
  return true;
}

void GameRegistry::Advance(Entry& entry, const GameState& state,
                           const std::vector<GameState>& steps, double turnStarted,
                           Store::GameStatus status, int64_t revision) {
  games::ServerGame& game = *entry.game;
  game.Advance(state, steps, turnStarted, status == Store::GameStatus::Closed, clock_());
  if (!steps.empty()) entry.lastTurn = steps.back();
  entry.stored = game.State();
  entry.storedRevision = revision;
  entry.signature = Signature(game);
  entry.savedVersion = game.Version();
  entry.savedClosed = game.Closed();
}

bool GameRegistry::Apply(Entry& entry, const SharedGames::GameNotice& notice) {
  const games::ServerGame& game = *entry.game;
  if (!notice.change || notice.revision != entry.storedRevision + 1 ||
      game.Version() != entry.savedVersion || game.History().size() != entry.persisted) {
    return false;
  }
  const SharedGames::GameNotice::Change& change = *notice.change;
  const std::optional<std::vector<GameState>> state =
      DecodeHistory({{0, change.state, 0}}, &entry.stored);
  const std::optional<std::vector<GameState>> steps =
      DecodeHistory(change.turns, entry.lastTurn ? &*entry.lastTurn : nullptr);
  if (!state || state->size() != 1 || !steps) return false;
  Advance(entry, state->front(), *steps, static_cast<double>(change.turnStarted), change.status,
          notice.revision);
  entry.dueAt = notice.dueAt;
  entry.lease = notice.lease;
  Schedule(entry);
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
  if (shared_) {
    entry.dueAt = stored->dueAt;
    entry.lease = stored->lease;
    Schedule(entry);
  }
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
  if (shared_) {
    entry->dueAt = record.dueAt;
    entry->lease = record.lease;
    Schedule(*entry);
  }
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
  {
    std::lock_guard lock(mutex_);
    games_.erase(id);
  }
  if (const std::optional<int64_t> number = ParseId(id); shared_ && number) Unschedule(*number);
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
                                return Record(*entry->game, *entry);
                              });
  if (!id) return std::nullopt;
  entry->stored = entry->game->State();
  entry->storedRevision = 1;
  entry->signature = Signature(*entry->game);
  if (shared_) {
    entry->dueAt = DueAt(*entry->game);
    entry->lease = Held(entry->dueAt);
    Schedule(*entry);
  }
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
  listener.gameChanged = [this](const SharedGames::GameNotice& notice) { GameChanged(notice); };
  listener.chatPosted = [this](int64_t game, int64_t chat) { ChatPosted(game, chat); };
  listener.seen = [this](const std::vector<SharedGames::SeenRow>& rows) { Seen(rows); };
  listener.missed = [this] { Resync(); };
  shared_->Listen(std::move(listener));
  listening_ = true;
}

void GameRegistry::GameChanged(const SharedGames::GameNotice& notice) {
  const std::string key = std::to_string(notice.game);
  const bool mine = notice.lease.holder == shared_->ServerId();
  std::shared_ptr<Entry> entry = InMemory(key);
  // Another server's new game is read whole; this server's own is being made, or is closed.
  if (!entry) {
    if (!mine) Find(key);
    return;
  }
  std::unique_lock lock(entry->mutex);
  if (notice.revision < entry->storedRevision) return;
  if (notice.revision == entry->storedRevision) {
    // Only the due work moved on (or this is this server's own write).
    if (!mine) {
      entry->dueAt = notice.dueAt;
      entry->lease = notice.lease;
      Schedule(*entry);
    }
    return;
  }
  if (!Apply(*entry, notice) && !Refresh(*entry)) return;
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

void GameRegistry::Seen(const std::vector<SharedGames::SeenRow>& rows) {
  for (const SharedGames::SeenRow& row : rows) {
    std::shared_ptr<Entry> entry = InMemory(std::to_string(row.game));
    if (!entry) continue;
    std::lock_guard lock(entry->mutex);
    entry->game->Saw(std::to_string(row.account), row.at);
  }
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
    GameChanged({record.id, record.revision, record.dueAt, record.lease, std::nullopt});
}

Store::WorkLease GameRegistry::Held(std::optional<double> dueAt) const {
  return {shared_->ServerId(), dueAt ? *dueAt + SharedGames::kLeaseSeconds : 0};
}

void GameRegistry::Schedule(Entry& entry) {
  const std::optional<int64_t> id = ParseId(entry.game->Id());
  if (!id) return;
  std::optional<double> at;
  if (entry.dueAt && !entry.game->Closed()) {
    at = entry.lease.holder == shared_->ServerId() ? *entry.dueAt
                                                   : std::max(*entry.dueAt, entry.lease.until);
  }
  std::lock_guard lock(scheduleMutex_);
  if (auto it = scheduled_.find(*id); it != scheduled_.end()) {
    schedule_.erase({it->second, *id});
    scheduled_.erase(it);
  }
  if (!at) return;
  scheduled_.emplace(*id, *at);
  schedule_.emplace(*at, *id);
}

void GameRegistry::Unschedule(int64_t id) {
  std::lock_guard lock(scheduleMutex_);
  if (auto it = scheduled_.find(id); it != scheduled_.end()) {
    schedule_.erase({it->second, id});
    scheduled_.erase(it);
  }
}

std::vector<int64_t> GameRegistry::Scheduled(double now) {
  std::vector<int64_t> ids;
  std::lock_guard lock(scheduleMutex_);
  while (!schedule_.empty() && schedule_.begin()->first <= now) {
    ids.push_back(schedule_.begin()->second);
    scheduled_.erase(schedule_.begin()->second);
    schedule_.erase(schedule_.begin());
  }
  return ids;
}

void GameRegistry::ClaimDueWork() {
  const double now = clock_();
  const int64_t me = shared_->ServerId();
  // Due now: the work this server holds is done at once; the rest is claimed in one go.
  std::vector<int64_t> held, unheld;
  for (const int64_t id : Scheduled(now)) {
    std::shared_ptr<Entry> entry = InMemory(std::to_string(id));
    if (!entry) continue;
    std::lock_guard lock(entry->mutex);
    if (!entry->dueAt || *entry->dueAt > now) {
      Schedule(*entry);
    } else if (entry->lease.holder == me && now < entry->lease.until) {
      held.push_back(id);
    } else if (entry->lease.until <= now) {
      unheld.push_back(id);
    } else {
      Schedule(*entry);
    }
  }
  for (const int64_t id : held)
    WorkOn(id, nullptr);
  std::vector<SharedGames::Claimed> claimed;
  if (now >= claimAnyAt_) {
    claimAnyAt_ = now + kClaimAnyEvery;
    claimed = shared_->ClaimDue({}, now, kClaimsPerRound);
  } else if (!unheld.empty()) {
    claimed = shared_->ClaimDue(unheld, now, static_cast<int>(unheld.size()));
  }
  // What was not claimed another server holds now (or has moved on, which its notice tells):
  // looked at again once that lease would run out.
  for (const int64_t id : unheld) {
    if (std::any_of(claimed.begin(), claimed.end(),
                    [id](const SharedGames::Claimed& c) { return c.game == id; })) {
      continue;
    }
    std::shared_ptr<Entry> entry = InMemory(std::to_string(id));
    if (!entry) continue;
    std::lock_guard lock(entry->mutex);
    entry->lease.until = std::max(entry->lease.until, now + SharedGames::kLeaseSeconds);
    Schedule(*entry);
  }
  for (const SharedGames::Claimed& claim : claimed)
    WorkOn(claim.game, &claim);
  if (clock_() - heardShared_ >= kShareHeardEvery) ShareHeard();
}

void GameRegistry::WorkOn(int64_t id, const SharedGames::Claimed* claimed) {
  const std::string key = std::to_string(id);
  std::shared_ptr<Entry> entry = Find(key);
  if (!entry) return;
  std::unique_lock lock(entry->mutex);
  const double now = clock_();
  const int64_t me = shared_->ServerId();
  if (claimed) {
    entry->lease = {me, now + SharedGames::kLeaseSeconds};
    if (claimed->revision != entry->storedRevision && !Refresh(*entry)) {
      LogEvent("game_load_failed", {{"game", key}});
      Schedule(*entry);
      return;
    }
    for (const auto& [account, at] : claimed->seen)
      entry->game->Saw(std::to_string(account), at);
  } else if (entry->lease.holder != me || now >= entry->lease.until) {
    Schedule(*entry); // another server's write came in between
    return;
  }
  entry->game->Tick(now);
  if (Persist(*entry, store_) == Saved::Unchanged) {
    std::optional<double> due = DueAt(*entry->game);
    // Due but not done (it waits for something else): not looked at again at once.
    if (due && *due <= now) due = now + kLookAgain;
    if (shared_->Postpone(id, entry->storedRevision, due)) {
      entry->dueAt = due;
      entry->lease = Held(due);
    } else {
      // Moved on meanwhile: its notice comes, or the work is claimed once the lease is out.
      entry->lease.until = now + SharedGames::kLeaseSeconds;
    }
  }
  Schedule(*entry);
  const bool closed = entry->game->Closed();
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
