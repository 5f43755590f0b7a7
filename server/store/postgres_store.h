#pragma once
// The PostgreSQL backend, for several servers on one database: a pool of libpq connections per
// server, every statement parameterised, the schema migrated by version under a lock so that
// servers starting together migrate once. A server keeps accounts in memory only while it hears
// the database's notice of every change to them (see Open), as any server may change any row.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/store/postgres_listener.h"
#include "server/store/shared_games.h"
#include "server/store/store.h"

struct pg_conn;

namespace durak::server {

class PostgresStore final : public Store, public SharedGames {
public:
  // Connects `connections` times to `conninfo` (a postgresql:// address; what it leaves out
  // comes from libpq's PG* environment variables) and migrates the schema; nullptr with `error`
  // set on failure. A `listening` store (the server's) also listens for the database's notices
  // of changes, keeps accounts in memory while it hears them, and passes those of games on to
  // Listen's listener.
  static std::unique_ptr<PostgresStore> Open(const std::string& conninfo, int connections,
                                             bool listening, std::string& error);
  ~PostgresStore() override;

  // The schema version this build writes.
  static constexpr int kSchemaVersion = 3;

  SharedGames* Shared() override { return this; }
  int64_t ServerId() const override { return serverId_; }

  std::optional<Account> AccountById(int64_t id) override;
  bool RegtokenMatches(int64_t id, std::string_view regtoken) override;
  bool AddDeviceToken(int64_t id, TokenKind kind, std::string_view hash, int64_t now,
                      int keep) override;
  bool GametokenMatches(int64_t id, std::string_view gametoken) override;
  std::optional<Account> AccountByEmail(std::string_view email) override;
  std::optional<int64_t> CreateAccount(const NewAccount& account) override;
  bool RenameAccount(int64_t id, std::string_view name) override;
  bool SetTokens(int64_t id, std::string_view regtoken, std::string_view gametoken) override;
  bool SetAvatar(int64_t id, std::string_view file) override;
  bool RecordSignIn(int64_t id, std::string_view version, std::string_view gamename,
                    int64_t now) override;
  bool TouchSession(int64_t id, std::string_view gameId, int64_t now) override;
  bool CloseSession(int64_t id, int64_t now) override;
  bool AddConfirmation(const Confirmation& confirmation) override;
  bool ReplaceConfirmation(const Confirmation& confirmation) override;
  std::optional<Confirmation> FindConfirmation(std::string_view token, int64_t now) override;
  std::optional<int64_t> LastConfirmation(int64_t accountId, ConfirmationKind kind) override;
  std::optional<ConfirmationKind> Confirm(std::string_view token, int64_t now,
                                          std::string_view newRegtoken,
                                          std::string_view newGametoken) override;
  bool AddWebSession(std::string_view tokenHash, const WebSession& session, int64_t now) override;
  std::optional<WebSession> FindWebSession(std::string_view tokenHash, int64_t now) override;
  bool DropWebSession(std::string_view tokenHash) override;
  std::vector<int64_t> RemoveIdleGuests(int64_t idleSince) override;

  std::optional<int64_t>
  CreateGame(std::string_view gamename, int64_t now,
             const std::function<std::optional<GameRecord>(int64_t id)>& make) override;
  bool SaveGame(const GameRecord& game, int64_t storedRevision,
                const std::vector<HistoryRow>& history,
                const std::vector<StatisticsChange>& statistics) override;
  std::vector<GameRecord> OpenGames() override;
  std::optional<GameRecord> GameById(int64_t id) override;
  std::vector<HistoryRow> GameHistory(int64_t id) override;
  bool InActiveGame(int64_t id) override;
  int64_t PruneHistory(int64_t before) override;

  std::vector<int32_t> Friends(int64_t id) override;
  std::vector<int32_t> Likers(int64_t id) override;
  Added AddFriend(int64_t id, int64_t friendId, int64_t now) override;
  bool RemoveFriend(int64_t id, int64_t friendId) override;
  Added AddLike(int64_t id, int64_t likerId, int64_t now) override;
  Added AddComplaint(int64_t from, int64_t to, int64_t now, int64_t since) override;
  std::optional<int64_t> AddChatMessage(int64_t gameId, int64_t from, int64_t to,
                                        std::string_view text, int64_t now) override;

  std::optional<std::string> Statistics(int64_t id, std::string_view scorename) override;
  bool PutStatistics(int64_t id, std::string_view scorename,
                     const StatisticsRecord& record) override;
  std::vector<TopScoreRow> TopScores(std::string_view scorename, int32_t field, int limit) override;

  void Listen(Listener listener) override;
  bool Reachable() const override { return reachable_; }
  std::vector<Claimed> ClaimDue(const std::vector<int64_t>& games, double now, int limit) override;
  bool Postpone(int64_t game, int64_t revision, std::optional<double> dueAt) override;
  std::optional<int64_t> GameRevision(int64_t id) override;
  std::optional<GameSince> GameAfter(int64_t id, int32_t turn) override;
  bool RecordSeen(const std::vector<SeenRow>& rows) override;
  std::optional<ChatMessage> ChatById(int64_t chat) override;
  bool FirstDelivery(int64_t chat, int64_t account) override;

private:
  PostgresStore() = default;
  // A connection of the pool for the length of one call; waits while all are out.
  class Lease;
  Lease Take();
  void Give(pg_conn* connection);
  static bool WriteStatistics(pg_conn* db, int64_t id, std::string_view scorename,
                              const StatisticsRecord& record);
  // The game's write against `storedRevision`, in the caller's transaction when it holds one;
  // it gives this server the game's due work and tells the other servers.
  bool WriteGame(pg_conn* db, const GameRecord& game, int64_t storedRevision,
                 const std::vector<HistoryRow>& history,
                 const std::vector<StatisticsChange>& statistics) const;

  // The account as stored, read from the database (and kept when the cache is on).
  std::optional<Account> ReadAccountById(int64_t id);
  void ForgetAccount(int64_t id);
  void Notified(std::string_view channel, std::string_view payload);
  void GameNoticed(std::string_view payload);
  void SeenNoticed(std::string_view payload);
  void ListenerConnected();
  void ListenerLost();

  std::mutex mutex_;
  std::condition_variable returned_;
  std::vector<pg_conn*> idle_;
  std::vector<pg_conn*> all_;

  // Accounts read by id, while the listener hears of every change (see Open). A read made while
  // any account was forgotten is not kept: it may predate the change.
  std::mutex accountsMutex_;
  bool cacheAccounts_ = false;
  uint64_t forgotten_ = 0;
  std::unordered_map<int64_t, Account> accounts_;

  int64_t serverId_ = 0;
  std::atomic<bool> reachable_{false};
  std::mutex listenerMutex_;
  Listener listener_;
  std::unique_ptr<PostgresListener> listening_; // last: it calls into the members above
};

class PostgresStore::Lease {
public:
  Lease(PostgresStore& store, pg_conn* db) : store_(store), db_(db) {}
  ~Lease() { store_.Give(db_); }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  operator pg_conn*() const { return db_; }

private:
  PostgresStore& store_;
  pg_conn* db_;
};

} // namespace durak::server
