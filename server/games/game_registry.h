#pragma once
// The online games in memory, each behind its own lock, and what keeps them: every change a game
// goes through is written to the store before anybody is told about it (and a refused write
// takes the game back to what the store holds), the scores its steps earn are credited in the
// same write, and a ticker gives every game its background work. A restarted server carries on
// from the last turn it reported.
//
// On a store that several servers share, every server keeps every open game: what another server
// writes comes with the store's notice of it (or is read again when it did not fit), a write
// decided on a copy that was behind is refused by the store and decided again on the game as
// stored, and the background work of a game is done when it is due by the server that holds its
// lease: the one that wrote it last, or one that claims it once the lease has run out.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "games/server_game.h"
#include "model/game_state.h"
#include "model/net_records.h"
#include "server/games/poll_text.h"
#include "server/store/store.h"

namespace durak::server {

class GameRegistry {
public:
  using Clock = std::function<double()>; // seconds since the epoch

  // Refereed games credit their players' scores to the table `scoreName`, in field 0.
  GameRegistry(Store& store, games::GameOptions options, Clock clock, std::string scoreName);
  ~GameRegistry();
  GameRegistry(const GameRegistry&) = delete;
  GameRegistry& operator=(const GameRegistry&) = delete;

  // Takes every game the store holds open back into memory; the number loaded.
  size_t LoadOpenGames();
  // The background work: every game's Tick at least twice a second, on its own thread (on a
  // shared store: the due work this server holds or claims). Stopping it also stops hearing of the
  // other servers' changes, so the store may go after it.
  void StartTicker();
  void StopTicker();

  struct Entry;
  // The game with this id; nullptr when there is none. On a shared store, a game that another
  // server made and this one has not yet heard of is read from the store.
  std::shared_ptr<Entry> Find(std::string_view id);
  // Whether `id`, not in memory, names a game the store has: one that is over.
  bool Ended(std::string_view id);

  // `address` is the maker's, counted by WaitingGames; `clientseed` the host's seed for the deal;
  // `bots` the level of the bot seats the host chose (the server's own when none).
  std::optional<int64_t> Make(const GameState& made, int64_t host, std::string_view gamename,
                              std::string_view address, std::string_view clientseed = {},
                              std::optional<BotLevel> bots = std::nullopt);
  struct Waiting {
    int byAccount = 0;
    int fromAddress = 0;
  };
  // Waiting games hosted by `account`, and made from `address` since the start.
  Waiting WaitingGames(int64_t account, std::string_view address);
  // At most `limit` waiting games: those hosted by `friends` first, then the newest. A
  // friends-only game of anybody else is left out, as the app would not list it.
  std::vector<NetGame> Lobby(std::string_view gamename, const std::vector<int32_t>& friends,
                             std::size_t limit);

  // Runs `work` on the game under its lock at the registry's now, then stores the game when it
  // changed. Should the store hold a later write (another server's), the game is read again and
  // `work` runs once more on it, so `work` must report afresh each time. False when the store
  // refused the write: the game is back at its stored state then, and nothing `work` reported
  // may be passed on.
  // `work` is called as work(games::ServerGame&, double now).
  template <class Work> bool With(Entry& entry, Work&& work);
  // Reads the game again when the store holds a later write than the one in memory (on a shared
  // store); whether it did.
  bool CatchUp(Entry& entry);
  // Whether this server is the first to bring chat message `number` to `account` (always on a
  // store of one server's own).
  bool FirstToShow(uint64_t number, int64_t account);

  void TickAll();
  double Now() const { return clock_(); }
  Store& GetStore() { return store_; }

private:
  enum class Saved { Unchanged, Written, Behind, Failed };
  static constexpr int kRetries = 3; // decisions on a game that another server keeps moving on

  // When the background work on `game` is next due, for a shared store.
  std::optional<double> DueAt(games::ServerGame& game) const;
  // The lease this server takes with a write of a game next due at `dueAt`.
  Store::WorkLease Held(std::optional<double> dueAt) const;
  Store::GameRecord Record(games::ServerGame& game, const Entry& entry) const;
  Saved Persist(Entry& entry, GameWriter& writer);
  // After a With's work, under the entry's lock (which it releases when the game is closed and
  // stored): stores the game, and forgets it once closed.
  Saved Settle(Entry& entry, std::unique_lock<std::mutex>& lock, GameWriter& writer);
  // The game as the store holds it now, into `entry` (under its lock); false when it cannot be
  // read, and the entry stays.
  bool Reload(Entry& entry);
  // The same for a game in memory that holds nothing unwritten, from only what was stored since
  // (on a shared store).
  bool Refresh(Entry& entry);
  // The game moved on by another server's write at `revision` to `state`, through `steps`.
  void Advance(Entry& entry, const GameState& state, const std::vector<GameState>& steps,
               double turnStarted, Store::GameStatus status, int64_t revision);
  // The same from the write's notice; false when the change does not apply to the copy.
  bool Apply(Entry& entry, const SharedGames::GameNotice& notice);
  std::shared_ptr<Entry> Loaded(const Store::GameRecord& record);

  // Several servers: what the store tells of the others, the claimed work, and when the
  // players were heard from.
  void Listen();
  void GameChanged(const SharedGames::GameNotice& notice);
  void ChatPosted(int64_t game, int64_t chat);
  void Seen(const std::vector<SharedGames::SeenRow>& rows);
  void Resync();
  void ClaimDueWork();
  // The due work on game `id`, under this server's lease, or under the claim just made.
  void WorkOn(int64_t id, const SharedGames::Claimed* claimed);
  void ShareHeard();
  // When this server next looks at the game's due work (under the entry's lock): when it falls
  // due while this server holds the lease, when the lease runs out while another does.
  void Schedule(Entry& entry);
  void Unschedule(int64_t id);
  // The games looked at by `now`, taken off the schedule.
  std::vector<int64_t> Scheduled(double now);
  // The game as stored, and in `lastTurn` its last stored turn (none before the start).
  std::unique_ptr<games::ServerGame> Load(const Store::GameRecord& record, double now,
                                          std::optional<GameState>& lastTurn);
  // The statistics changes the stored steps from `before` through `steps` earn their players.
  std::vector<Store::StatisticsChange> Credits(const GameState& before,
                                               const std::vector<GameState>& steps, size_t from,
                                               int64_t game) const;
  void Forget(const std::string& id);
  std::shared_ptr<Entry> InMemory(std::string_view id);

  Store& store_;
  SharedGames* shared_; // nullptr: this server's own store
  games::GameOptions options_;
  Clock clock_;
  std::string scoreName_;
  std::mutex mutex_; // the map only; a game's own lock is taken without it
  std::map<std::string, std::shared_ptr<Entry>, std::less<>> games_;
  std::thread ticker_;
  struct TickerState;
  std::unique_ptr<TickerState> tickerState_;
  double heardShared_ = 0;   // when the players heard from were last written to the store
  bool listening_ = false;   // to the shared store's changes
  double claimAnyAt_ = 0;    // when the store is next asked for any due game, for missed notices
  std::mutex scheduleMutex_; // taken after a game's lock, never before
  std::set<std::pair<double, int64_t>> schedule_;
  std::unordered_map<int64_t, double> scheduled_;
};

struct GameRegistry::Entry {
  std::mutex mutex;
  std::unique_ptr<games::ServerGame> game;
  std::string gamename;
  std::string madeFrom; // the maker's address; empty for a game taken back after a restart
  size_t persisted = 0; // entries of game->History() already in the store
  // The state the store holds: what a new step's credits are decided against, also after a
  // restart, when the history in memory begins empty.
  GameState stored;
  // The revision of the store's row, which a write is made against.
  int64_t storedRevision = 0;
  // The last turn in the store's history, which the next one is kept as a change of.
  std::optional<GameState> lastTurn;
  std::string signature; // what the stored row says, see Signature()
  // The game's version and closed flag when the store was last known to match it.
  uint64_t savedVersion = 0;
  bool savedClosed = false;
  // On a shared store: when the game's due work falls due, and who holds it until when.
  std::optional<double> dueAt;
  Store::WorkLease lease;

  // The table poll's reply text for each seat at one version of the game (see PollText), with
  // the poller's token that the text carries.
  struct SeatPoll {
    PollText text;
    std::string regtoken;
  };
  uint64_t pollVersion = 0;
  std::vector<std::optional<SeatPoll>> pollTexts;
};

template <class Work> bool GameRegistry::With(Entry& entry, Work&& work) {
  std::unique_lock lock(entry.mutex);
  for (int attempt = 0;; ++attempt) {
    work(*entry.game, clock_());
    const Saved saved = Settle(entry, lock, store_);
    if (saved != Saved::Behind) return saved != Saved::Failed;
    if (attempt == kRetries) return false;
  }
}

} // namespace durak::server
