#pragma once
// What several servers on one database coordinate their games through. Every server keeps every
// open game in memory and answers any request for any of them; the database tells each server
// what the others changed, hands each game's due work to one server at a time, and keeps what a
// player was last seen doing wherever it was seen.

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

  struct Listener {
    // A game row was written at `revision` (by any server, this one too).
    std::function<void(int64_t game, int64_t revision)> gameChanged;
    // A chat message `chat` was stored for `game`.
    std::function<void(int64_t game, int64_t chat)> chatPosted;
    // Changes may have been missed (the listening connection was lost and is back): everything
    // kept should be read again.
    std::function<void()> missed;
  };
  // Starts telling `listener` about changes, on a thread of the store's own, until the store
  // goes. Called once.
  virtual void Listen(Listener listener) = 0;

  // Games whose server work is due by `now`, at most `limit`, the longest due first.
  virtual std::vector<int64_t> DueGames(double now, int limit) = 0;

  // A game held for one server's due work: no other server holds it until the claim ends, and
  // what it writes is written in the claim's transaction.
  class Claim : public GameWriter {
  public:
    // The row's revision when it was claimed.
    virtual int64_t Revision() const = 0;
    // When each account seated in the game was last seen, by any server (seconds since the
    // epoch).
    virtual const std::vector<std::pair<int64_t, double>>& Seen() const = 0;
    // Nothing to write: the work is next due at `dueAt`.
    virtual bool Postpone(std::optional<double> dueAt) = 0;
  };
  // Claims game `id` while its work is due by `now` and no other server holds it, runs `work` on
  // the claim and commits what it wrote; false when the game was not claimed.
  virtual bool ClaimDueGame(int64_t id, double now, const std::function<void(Claim&)>& work) = 0;

  // The row's revision; nullopt for no such game.
  virtual std::optional<int64_t> GameRevision(int64_t id) = 0;
  // What a server that holds the game up to stored turn `turn` reads to catch up: the row as
  // stored and the turns after `turn`.
  struct GameSince {
    GameStore::GameRecord row; // without its seats
    std::vector<GameStore::HistoryRow> turns;
  };
  virtual std::optional<GameSince> GameAfter(int64_t id, int32_t turn) = 0;

  struct SeenRow {
    int64_t game = 0;
    int64_t account = 0;
    double at = 0; // seconds since the epoch
  };
  // Keeps the latest of each (game, account).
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
