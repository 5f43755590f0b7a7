#pragma once
// The SQLite backend: one database file in WAL mode, one connection shared under a lock.
//
// Durability: WAL with synchronous=FULL. A killed process loses nothing committed in either
// NORMAL or FULL, but NORMAL may lose the last commits on a power cut; a game server tells
// clients "your turn is in" only after the commit, so it takes the extra fsync per commit.

#include <memory>
#include <mutex>
#include <string>

#include "server/store/store.h"

struct sqlite3;

namespace durak::server {

class SqliteStore final : public Store {
public:
  // Opens (creating if needed) and migrates the database; nullptr with `error` set on failure.
  static std::unique_ptr<SqliteStore> Open(const std::string& path, std::string& error);
  ~SqliteStore() override;

  // The schema version this build writes (PRAGMA user_version).
  static constexpr int kSchemaVersion = 1;

  std::optional<Account> AccountById(int64_t id) override;
  std::optional<Account> AccountByEmail(std::string_view email) override;
  std::optional<int64_t> CreateAccount(const NewAccount& account) override;
  bool RenameAccount(int64_t id, std::string_view name) override;
  bool RecordSignIn(int64_t id, std::string_view version, std::string_view gamename,
                    int64_t now) override;
  bool TouchSession(int64_t id, std::string_view gameId, int64_t now) override;
  bool CloseSession(int64_t id, int64_t now) override;
  bool AddConfirmation(const Confirmation& confirmation) override;
  std::optional<ConfirmationKind> Confirm(std::string_view token, int64_t now,
                                          std::string_view newRegtoken) override;
  std::optional<std::string> Statistics(int64_t id, std::string_view scorename) override;
  bool PutStatistics(int64_t id, std::string_view scorename, std::string_view json) override;
  std::vector<int32_t> Friends(int64_t id) override;
  std::vector<int32_t> Likers(int64_t id) override;
  bool InActiveGame(int64_t id) override;

private:
  explicit SqliteStore(sqlite3* db) : db_(db) {}
  bool Migrate(std::string& error);
  std::optional<Account> AccountWhere(const char* sql, auto bind);
  std::vector<int32_t> IdList(const char* sql, int64_t id);

  std::mutex mutex_;
  sqlite3* db_;
};

} // namespace durak::server
