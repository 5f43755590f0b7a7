#pragma once
// Online games: a game's row holds its settings, the current state and turn, when that turn (or
// the lobby) began and its status; its seats say who sits where; its history has one row per
// stored turn. A game is always written whole, so a restart finds it as it was last told.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/store/score_store.h"

namespace durak::server {

class GameStore {
public:
  virtual ~GameStore() = default;

  enum class GameStatus : int32_t { Waiting = 0, Running = 1, Finished = 2, Closed = 3 };
  struct GameSeat {
    int32_t seat = 0;
    std::optional<int64_t> accountId; // none for a free seat or a bot
    bool atTable = false;             // a person who has not left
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
  };
  struct HistoryRow {
    int32_t turn = 0;
    std::string state;
    int64_t at = 0;
  };
  // Makes a game row and hands its id to `make`, which returns the whole record to store (its
  // `id` and `created` are the store's); all in one transaction, nothing kept when `make` gives
  // nullopt. The new id, or nullopt.
  virtual std::optional<int64_t>
  CreateGame(std::string_view gamename, int64_t now,
             const std::function<std::optional<GameRecord>(int64_t id)>& make) = 0;
  // A player's statistics for a score table, rewritten from the stored text (nullopt when none
  // yet) by `change`.
  struct StatisticsChange {
    int64_t accountId = 0;
    std::string scorename;
    std::function<StatisticsRecord(const std::optional<std::string>& stored)> change;
  };
  // Writes the game's row and seats, appends `history` and applies `statistics`, in one
  // transaction: a step and what it earns its players are stored together or not at all. Only
  // while the stored row is still at `storedTurn`, the turn the step was judged against: once
  // another write has moved the game on, nothing is written and the answer is false.
  virtual bool SaveGame(const GameRecord& game, int32_t storedTurn,
                        const std::vector<HistoryRow>& history,
                        const std::vector<StatisticsChange>& statistics) = 0;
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
