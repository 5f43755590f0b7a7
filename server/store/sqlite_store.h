#pragma once
// The SQLite backend: one database file in WAL mode, one connection shared under a lock.
//
// Durability: WAL with synchronous=FULL. A killed process loses nothing committed in either
// NORMAL or FULL, but NORMAL may lose the last commits on a power cut; a game server tells
// clients "your turn is in" only after the commit, so it takes the extra fsync per commit.

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "server/store/store.h"

struct sqlite3;

namespace durak::server {

class SqliteStore final : public Store {
public:
  // Opens (creating if needed) and migrates the database; nullptr with `error` set on failure.
  static std::unique_ptr<SqliteStore> Open(const std::string& path, std::string& error);

  // Keeps accounts read by id in memory. Only for the one process that changes account rows
  // (the server): every request of a player names its account, most of them polls, and a copy
  // dropped on each change made through this store stays exact. Another process reading the
  // same file (a tool, a test) must not cache, or it would miss the server's changes.
  void CacheAccounts() { cacheAccounts_ = true; }
  ~SqliteStore() override;

  // The schema version this build writes (PRAGMA user_version).
  static constexpr int kSchemaVersion = 5;

  std::optional<Account> AccountById(int64_t id) override;
  bool RegtokenMatches(int64_t id, std::string_view regtoken) override;
  bool AddDeviceToken(int64_t id, TokenKind kind, std::string_view hash, int64_t now,
                      int keep) override;
  bool GametokenMatches(int64_t id, std::string_view gametoken) override;
  std::optional<Account> AccountByEmail(std::string_view email) override;
  std::optional<int64_t> CreateAccount(const NewAccount& account) override;
  bool RenameAccount(int64_t id, std::string_view name) override;
  bool SetTokens(int64_t id, std::string_view regtoken, std::string_view gametoken) override;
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
  std::optional<std::string> Statistics(int64_t id, std::string_view scorename) override;
  bool PutStatistics(int64_t id, std::string_view scorename,
                     const StatisticsRecord& record) override;
  std::vector<int32_t> Friends(int64_t id) override;
  std::vector<int32_t> Likers(int64_t id) override;
  bool InActiveGame(int64_t id) override;
  std::vector<TopScoreRow> TopScores(std::string_view scorename, int32_t field, int limit) override;
  bool SetAvatar(int64_t id, std::string_view file) override;
  Added AddFriend(int64_t id, int64_t friendId, int64_t now) override;
  bool RemoveFriend(int64_t id, int64_t friendId) override;
  Added AddLike(int64_t id, int64_t likerId, int64_t now) override;
  Added AddComplaint(int64_t from, int64_t to, int64_t now, int64_t since) override;
  std::optional<int64_t> AddChatMessage(int64_t gameId, int64_t from, int64_t to,
                                        std::string_view text, int64_t now) override;
  bool AddWebSession(std::string_view tokenHash, const WebSession& session, int64_t now) override;
  std::optional<WebSession> FindWebSession(std::string_view tokenHash, int64_t now) override;
  bool DropWebSession(std::string_view tokenHash) override;
  std::optional<int64_t>
  CreateGame(std::string_view gamename, int64_t now,
             const std::function<std::optional<GameRecord>(int64_t id)>& make) override;
  bool SaveGame(const GameRecord& game, int64_t storedRevision,
                const std::vector<HistoryRow>& history,
                const std::vector<StatisticsChange>& statistics) override;
  std::vector<GameRecord> OpenGames() override;
  std::optional<GameRecord> GameById(int64_t id) override;
  std::vector<HistoryRow> GameHistory(int64_t id) override;
  int64_t PruneHistory(int64_t before) override;
  std::vector<int64_t> RemoveIdleGuests(int64_t idleSince) override;

private:
  explicit SqliteStore(sqlite3* db) : db_(db) {}
  bool Migrate(std::string& error);
  bool InsertConfirmation(const Confirmation& confirmation); // under mutex_
  bool DeviceTokenKnown(int64_t id, TokenKind kind, std::string_view hash);
  std::optional<Account> AccountWhere(const char* sql, auto bind); // under mutex_
  std::vector<int32_t> IdList(const char* sql, int64_t id);
  Added InsertPair(const char* sql, int64_t a, int64_t b, int64_t now);

  bool WriteGame(const GameRecord& game, int64_t storedRevision,
                 const std::vector<HistoryRow>& history);
  std::vector<GameRecord> GamesWhere(const char* where, int64_t id);
  // Under mutex_.
  std::optional<std::string> ReadStatistics(int64_t id, std::string_view scorename);
  bool WriteStatistics(int64_t id, std::string_view scorename, const StatisticsRecord& record);

  void ForgetAccount(int64_t id); // under mutex_
  std::optional<Account> CachedAccount(int64_t id);

  std::mutex mutex_;
  sqlite3* db_;
  bool cacheAccounts_ = false;
  // See CacheAccounts(). A lock of its own, so that a poll is not held up by another request's
  // commit (an fsync); taken after mutex_ when both are held.
  std::mutex accountsMutex_;
  std::unordered_map<int64_t, Account> accounts_;
};

} // namespace durak::server
