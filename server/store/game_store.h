#pragma once
// Online games: a game's row holds its settings, the current state and turn, when that turn (or
// the lobby) began and its status; its seats say who sits where; its history has one row per
// stored turn. A game is always written whole, so a restart finds it as it was last told. Each
// write counts up the row's revision, and is made only against the revision it was decided at.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/store/score_store.h"

namespace durak::server {

// The rows a game is kept in.
struct GameRows {
  enum class GameStatus : int32_t { Waiting = 0, Running = 1, Finished = 2, Closed = 3 };
  struct GameSeat {
    int32_t seat = 0;
    std::optional<int64_t> accountId; // none for a free seat or a bot
    bool atTable = false;             // a person who has not left
  };
  // Which server holds the game's due work, and until when (several servers on one database,
  // see SharedGames); a write gives it to the writer.
  struct WorkLease {
    int64_t holder = 0; // 0: nobody
    double until = 0;   // seconds since the epoch
  };
  struct GameRecord {
    int64_t id = 0;
    std::string gamename;
    std::string settings; // GameSettings JSON
    std::string state;    // GameState JSON, as the server keeps it
    int32_t turn = 0;
    int64_t turnStarted = 0; // seconds since the epoch
    GameStatus status = GameStatus::Waiting;
    int64_t created = 0;
    std::vector<GameSeat> seats;
    int64_t revision = 0; // writes so far; the store's, as read
    // When the server's own work on the game is next due (seconds since the epoch); none for a
    // game that has nothing coming.
    std::optional<double> dueAt;
    WorkLease lease; // as read
    // Written only, for the other servers' copies: the state as a change of the one at the
    // revision written against (see EncodeTurn); empty for none.
    std::string stateChange;
  };
  struct HistoryRow {
    int32_t turn = 0;
    std::string state;
    int64_t at = 0;
  };
  // A player's statistics for a score table, rewritten from the stored text (nullopt when none
  // yet) by `change`: the credit of seat `seat` of game `gameId`, which a game gives each seat
  // at most once. A credit already stored for the seat is not applied again.
  struct StatisticsChange {
    int64_t accountId = 0;
    std::string scorename;
    std::function<StatisticsRecord(const std::optional<std::string>& stored)> change;
    int64_t gameId = 0;
    int32_t seat = 0;
  };
};

// Where a game's write goes: the store itself, or a transaction that holds the game.
class GameWriter : public GameRows {
public:
  virtual ~GameWriter() = default;
  // Writes the game's row and seats, appends `history` and applies `statistics`, in one
  // transaction: a step and what it earns its players are stored together or not at all. Only
  // while the stored row is still at `storedRevision`, the one the step was judged against: once
  // another write has moved the game on, nothing is written and the answer is false. The row is
  // at storedRevision + 1 after the write.
  virtual bool SaveGame(const GameRecord& game, int64_t storedRevision,
                        const std::vector<HistoryRow>& history,
                        const std::vector<StatisticsChange>& statistics) = 0;
};

class GameStore : public GameWriter {
public:
  // Makes a game row and hands its id to `make`, which returns the whole record to store (its
  // `id` and `created` are the store's); all in one transaction, nothing kept when `make` gives
  // nullopt. The new id, or nullopt. The new row is at revision 1.
  virtual std::optional<int64_t>
  CreateGame(std::string_view gamename, int64_t now,
             const std::function<std::optional<GameRecord>(int64_t id)>& make) = 0;
  // Every game that is not closed, oldest first.
  virtual std::vector<GameRecord> OpenGames() = 0;
  virtual std::optional<GameRecord> GameById(int64_t id) = 0;
  virtual std::vector<HistoryRow> GameHistory(int64_t id) = 0;
  // Whether the player holds a seat in a game that is waiting or running.
  virtual bool InActiveGame(int64_t id) = 0;

  // Drops the history of games finished (or closed) before `before`; the turns dropped.
  virtual int64_t PruneHistory(int64_t before) = 0;
};

} // namespace durak::server
