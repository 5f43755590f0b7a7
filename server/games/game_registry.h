#pragma once
// The online games in memory, each behind its own lock, and what keeps them: every change a game
// goes through is written to the store before anybody is told about it (and a refused write
// takes the game back to what the store holds), the scores its steps earn are credited in the
// same write, and a ticker gives every game its background work. A restarted server carries on
// from the last turn it reported.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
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
  // The background work: every game's Tick at least twice a second, on its own thread.
  void StartTicker();
  void StopTicker();

  struct Entry;
  // The game with this id in memory; nullptr when there is none.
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
  // changed. False when the store refused the write: the game is back at its stored state then,
  // and nothing `work` reported may be passed on.
  // `work` is called as work(games::ServerGame&, double now).
  template <class Work> bool With(Entry& entry, Work&& work);

  void TickAll();
  double Now() const { return clock_(); }
  Store& GetStore() { return store_; }

private:
  Store::GameRecord Record(const games::ServerGame& game, const Entry& entry) const;
  bool Persist(Entry& entry);
  // After a With's work, under the entry's lock (which it may release): stores the game, and
  // forgets it once closed.
  bool Settle(Entry& entry, std::unique_lock<std::mutex>& lock);
  // The game as stored, and in `lastTurn` its last stored turn (none before the start).
  std::unique_ptr<games::ServerGame> Load(const Store::GameRecord& record, double now,
                                          std::optional<GameState>& lastTurn);
  // The statistics changes the stored steps from `before` through `steps` earn their players.
  std::vector<Store::StatisticsChange>
  Credits(const GameState& before, const std::vector<GameState>& steps, size_t from) const;
  void Forget(const std::string& id);

  Store& store_;
  games::GameOptions options_;
  Clock clock_;
  std::string scoreName_;
  std::mutex mutex_; // the map only; a game's own lock is taken without it
  std::map<std::string, std::shared_ptr<Entry>, std::less<>> games_;
  std::thread ticker_;
  struct TickerState;
  std::unique_ptr<TickerState> tickerState_;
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
  // The turn of the store's row, which a write is made against.
  int32_t storedTurn = 0;
  // The last turn in the store's history, which the next one is kept as a change of.
  std::optional<GameState> lastTurn;
  std::string signature; // what the stored row says, see Signature()
  // The game's version and closed flag when the store was last known to match it.
  uint64_t savedVersion = 0;
  bool savedClosed = false;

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
  work(*entry.game, clock_());
  return Settle(entry, lock);
}

} // namespace durak::server
