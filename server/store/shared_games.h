#pragma once
// What several servers on one database coordinate their games through. Every server keeps every
// open game in memory and answers any request for any of them; the database tells each server
// what the others changed (most often with the change itself), leases each game's due work to
// one server at a time, and passes on whom each server heard from.
//
// The lease: a server that writes a game keeps its next due work until a second after it falls
// due, and does it then without asking anybody. Should it not have written by then (it died or
// froze), any server may claim the work. Claims and writes are both made against the revision
// they were decided at, so work done under a lease that ran out is refused, never done twice.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "server/store/game_store.h"

namespace durak::server {

class SharedGames {
public:
  virtual ~SharedGames() = default;

  // How long after its due time a game's work stays with the server that holds it.
  static constexpr double kLeaseSeconds = 1;

  // This server's number among those sharing the database, as the leases name their holders;
  // another each time a server starts.
  virtual int64_t ServerId() const = 0;

  // A game was written (or only its due work moved on) by any server, this one too.
  struct GameNotice {
    int64_t game = 0;
    int64_t revision = 0;
    std::optional<double> dueAt;
    GameStore::WorkLease lease;
    // What the write changed, when it was small enough to come with the notice: the row's
    // state as a change of the one at revision - 1 (see EncodeTurn) and the new turns.
    struct Change {
      int64_t turnStarted = 0;
      GameStore::GameStatus status = GameStore::GameStatus::Waiting;
      std::string state;
      std::vector<GameStore::HistoryRow> turns;
    };
    std::optional<Change> change;
  };
  struct SeenRow {
    int64_t game = 0;
    int64_t account = 0;
    double at = 0; // seconds since the epoch
  };
  struct Listener {
    std::function<void(const GameNotice& notice)> gameChanged;
    // A chat message `chat` was stored for `game`.
    std::function<void(int64_t game, int64_t chat)> chatPosted;
    // Another server heard from these players.
    std::function<void(const std::vector<SeenRow>& rows)> seen;
    // Changes may have been missed (the listening connection was lost and is back): everything
    // kept should be read again.
    std::function<void()> missed;
  };
  // Starts telling `listener` about changes, on a thread of the store's own, until the store
  // goes. Called once.
  virtual void Listen(Listener listener) = 0;
  // Whether the database answers (as far as the listening connection knows).
  virtual bool Reachable() const = 0;

  // A game whose due work this server now holds, until now + kLeaseSeconds.
  struct Claimed {
    int64_t game = 0;
    int64_t revision = 0;
    // When each account seated in the game was last seen, by any server (seconds since the
    // epoch).
    std::vector<std::pair<int64_t, double>> seen;
  };
  // Claims the work of the games in `games` (of any game, the longest due first, when `games` is
  // empty), at most `limit`, whose work is due by `now` and whose lease has run out: one
  // statement.
  virtual std::vector<Claimed> ClaimDue(const std::vector<int64_t>& games, double now,
                                        int limit) = 0;
  // Nothing to write at `revision`: the work is next due at `dueAt`, and stays this server's.
  // False when the game has moved on.
  virtual bool Postpone(int64_t game, int64_t revision, std::optional<double> dueAt) = 0;

  // The row's revision; nullopt for no such game.
  virtual std::optional<int64_t> GameRevision(int64_t id) = 0;
  // What a server that holds the game up to stored turn `turn` reads to catch up: the row as
  // stored and the turns after `turn`.
  struct GameSince {
    GameStore::GameRecord row; // without its seats
    std::vector<GameStore::HistoryRow> turns;
  };
  virtual std::optional<GameSince> GameAfter(int64_t id, int32_t turn) = 0;

  // Keeps the latest of each (game, account), and tells the other servers.
  virtual bool RecordSeen(const std::vector<SeenRow>& rows) = 0;

  struct ChatMessage {
    int64_t from = 0;
    int64_t to = 0; // 0: everybody
    std::string text;
  };
  virtual std::optional<ChatMessage> ChatById(int64_t chat) = 0;
  // True for the first server to bring message `chat` to `account`, once.
  virtual bool FirstDelivery(int64_t chat, int64_t account) = 0;
};

} // namespace durak::server
