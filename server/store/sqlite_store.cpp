#include "server/store/sqlite_store.h"

#include <sqlite3.h>

#include <utility>

#include "server/log.h"

namespace durak::server {

namespace {

// A prepared statement that finalizes itself. Binding is by position, text always copied.
class Statement {
public:
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
      LogEvent("sql_prepare_failed", {{"error", sqlite3_errmsg(db)}});
      stmt_ = nullptr;
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool Ok() const { return stmt_ != nullptr; }
  Statement& Bind(int index, int64_t value) {
    if (stmt_) sqlite3_bind_int64(stmt_, index, value);
    return *this;
  }
  Statement& Bind(int index, std::string_view value) {
    if (stmt_)
      sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()),
                        SQLITE_TRANSIENT);
    return *this;
  }
  Statement& BindNull(int index) {
    if (stmt_) sqlite3_bind_null(stmt_, index);
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
  bool Run() { return Step() == SQLITE_DONE; }

  int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
  std::string Text(int column) const {
    const auto* text = sqlite3_column_text(stmt_, column);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                : std::string();
  }

private:
  sqlite3_stmt* stmt_ = nullptr;
};

bool Exec(sqlite3* db, const char* sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    error = message ? message : "sqlite error";
    sqlite3_free(message);
    return false;
  }
  return true;
}

// A transaction that rolls back unless committed. IMMEDIATE takes the write lock up front, so a
// read-then-write never fails half-way on a lock upgrade.
class Transaction {
public:
  explicit Transaction(sqlite3* db) : db_(db) {
    std::string error;
    open_ = Exec(db_, "BEGIN IMMEDIATE", error);
  }
  ~Transaction() {
    if (open_) {
      std::string error;
      Exec(db_, "ROLLBACK", error);
    }
  }
  bool Open() const { return open_; }
  bool Commit() {
    std::string error;
    if (!open_ || !Exec(db_, "COMMIT", error)) return false;
    open_ = false;
    return true;
  }

private:
  sqlite3* db_;
  bool open_ = false;
};

// Schema steps by version; step i moves user_version from i to i + 1. Only ever append.
constexpr const char* kMigrations[] = {
    R"sql(
CREATE TABLE accounts (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL DEFAULT '',
  email TEXT UNIQUE,
  password_hash TEXT NOT NULL DEFAULT '',
  activation INTEGER NOT NULL DEFAULT 0,
  verify INTEGER NOT NULL DEFAULT 0,
  gametoken TEXT NOT NULL,
  regtoken TEXT NOT NULL,
  avatar TEXT NOT NULL DEFAULT '',
  created INTEGER NOT NULL
);
CREATE TABLE statistics (
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  scorename TEXT NOT NULL,
  data TEXT NOT NULL,
  PRIMARY KEY (account_id, scorename)
);
CREATE TABLE friends (
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  friend_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  created INTEGER NOT NULL,
  PRIMARY KEY (account_id, friend_id)
);
CREATE TABLE likes (
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  liker_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  created INTEGER NOT NULL,
  PRIMARY KEY (account_id, liker_id)
);
CREATE TABLE device_signins (
  id INTEGER PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  version TEXT NOT NULL,
  gamename TEXT NOT NULL,
  at INTEGER NOT NULL
);
CREATE INDEX device_signins_account ON device_signins(account_id);
CREATE TABLE sessions (
  account_id INTEGER PRIMARY KEY REFERENCES accounts(id) ON DELETE CASCADE,
  game_id TEXT NOT NULL DEFAULT '-1',
  last_seen INTEGER NOT NULL,
  closed INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE games (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  gamename TEXT NOT NULL,
  settings TEXT NOT NULL,
  state TEXT NOT NULL,
  turn INTEGER NOT NULL DEFAULT 0,
  turn_started INTEGER NOT NULL,
  status INTEGER NOT NULL DEFAULT 0,
  created INTEGER NOT NULL
);
CREATE INDEX games_status ON games(gamename, status);
CREATE TABLE game_seats (
  game_id INTEGER NOT NULL REFERENCES games(id) ON DELETE CASCADE,
  seat INTEGER NOT NULL,
  account_id INTEGER REFERENCES accounts(id) ON DELETE SET NULL,
  status INTEGER NOT NULL DEFAULT 1,
  last_seen INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (game_id, seat)
);
CREATE INDEX game_seats_account ON game_seats(account_id);
CREATE TABLE game_history (
  game_id INTEGER NOT NULL REFERENCES games(id) ON DELETE CASCADE,
  turn INTEGER NOT NULL,
  state TEXT NOT NULL,
  at INTEGER NOT NULL,
  PRIMARY KEY (game_id, turn)
);
CREATE TABLE chat (
  id INTEGER PRIMARY KEY,
  game_id INTEGER NOT NULL REFERENCES games(id) ON DELETE CASCADE,
  from_id INTEGER REFERENCES accounts(id) ON DELETE SET NULL,
  to_id INTEGER REFERENCES accounts(id) ON DELETE SET NULL,
  text TEXT NOT NULL,
  at INTEGER NOT NULL
);
CREATE INDEX chat_game ON chat(game_id, id);
CREATE TABLE complaints (
  id INTEGER PRIMARY KEY,
  from_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  to_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  at INTEGER NOT NULL
);
CREATE TABLE confirmations (
  token TEXT PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  kind INTEGER NOT NULL,
  password_hash TEXT NOT NULL DEFAULT '',
  expires INTEGER NOT NULL,
  used INTEGER NOT NULL DEFAULT 0
);
)sql",
};
static_assert(std::size(kMigrations) == SqliteStore::kSchemaVersion);

constexpr const char* kAccountColumns =
    "id, name, COALESCE(email, ''), password_hash, activation, verify, gametoken, regtoken, "
    "avatar, created";

Account ReadAccount(const Statement& row) {
  Account account;
  account.id = row.Int(0);
  account.name = row.Text(1);
  account.email = row.Text(2);
  account.passwordHash = row.Text(3);
  account.activation = static_cast<int32_t>(row.Int(4));
  account.verify = static_cast<int32_t>(row.Int(5));
  account.gametoken = row.Text(6);
  account.regtoken = row.Text(7);
  account.avatar = row.Text(8);
  account.created = row.Int(9);
  return account;
}

} // namespace

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::string& path, std::string& error) {
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    error = db ? sqlite3_errmsg(db) : "cannot open database";
    sqlite3_close(db);
    return nullptr;
  }
  std::unique_ptr<SqliteStore> store(new SqliteStore(db));
  sqlite3_busy_timeout(db, 5000);
  if (!Exec(db, "PRAGMA journal_mode=WAL", error) || !Exec(db, "PRAGMA synchronous=FULL", error) ||
      !Exec(db, "PRAGMA foreign_keys=ON", error) || !store->Migrate(error)) {
    return nullptr;
  }
  return store;
}

SqliteStore::~SqliteStore() {
  sqlite3_close(db_);
}

bool SqliteStore::Migrate(std::string& error) {
  Statement read(db_, "PRAGMA user_version");
  if (read.Step() != SQLITE_ROW) {
    error = sqlite3_errmsg(db_);
    return false;
  }
  int version = static_cast<int>(read.Int(0));
  if (version > kSchemaVersion) {
    error = "database schema version " + std::to_string(version) + " is newer than this server's " +
            std::to_string(kSchemaVersion);
    return false;
  }
  for (; version < kSchemaVersion; ++version) {
    Transaction tx(db_);
    const std::string bump = "PRAGMA user_version=" + std::to_string(version + 1);
    if (!tx.Open() || !Exec(db_, kMigrations[version], error) || !Exec(db_, bump.c_str(), error) ||
        !tx.Commit()) {
      if (error.empty()) error = sqlite3_errmsg(db_);
      return false;
    }
    LogEvent("schema_migrated", {{"version", std::to_string(version + 1)}});
  }
  return true;
}

std::optional<Account> SqliteStore::AccountWhere(const char* where, auto bind) {
  const std::string sql =
      std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE " + where;
  std::lock_guard lock(mutex_);
  Statement stmt(db_, sql.c_str());
  bind(stmt);
  if (stmt.Step() != SQLITE_ROW) return std::nullopt;
  return ReadAccount(stmt);
}

std::optional<Account> SqliteStore::AccountById(int64_t id) {
  return AccountWhere("id = ?1", [id](Statement& s) { s.Bind(1, id); });
}

std::optional<Account> SqliteStore::AccountByEmail(std::string_view email) {
  if (email.empty()) return std::nullopt;
  return AccountWhere("email = ?1", [email](Statement& s) { s.Bind(1, email); });
}

std::optional<int64_t> SqliteStore::CreateAccount(const NewAccount& account) {
  std::lock_guard lock(mutex_);
  Statement stmt(db_, "INSERT INTO accounts (name, email, password_hash, activation, gametoken, "
                      "regtoken, created) VALUES (?1, ?2, ?3, ?4, ?5, ?6, strftime('%s','now'))");
  stmt.Bind(1, account.name);
  if (account.email.empty()) {
    stmt.BindNull(2);
  } else {
    stmt.Bind(2, account.email);
  }
  stmt.Bind(3, account.passwordHash).Bind(4, int64_t{account.activation});
  stmt.Bind(5, account.gametoken).Bind(6, account.regtoken);
  if (!stmt.Run()) return std::nullopt;
  return sqlite3_last_insert_rowid(db_);
}

bool SqliteStore::RenameAccount(int64_t id, std::string_view name) {
  std::lock_guard lock(mutex_);
  Statement stmt(db_, "UPDATE accounts SET name = ?2 WHERE id = ?1");
  return stmt.Bind(1, id).Bind(2, name).Run();
}

bool SqliteStore::RecordSignIn(int64_t id, std::string_view version, std::string_view gamename,
                               int64_t now) {
  std::lock_guard lock(mutex_);
  Statement stmt(db_,
                 "INSERT INTO device_signins (account_id, version, gamename, at) VALUES (?1, ?2, "
                 "?3, ?4)");
  return stmt.Bind(1, id).Bind(2, version).Bind(3, gamename).Bind(4, now).Run();
}

bool SqliteStore::TouchSession(int64_t id, std::string_view gameId, int64_t now) {
  std::lock_guard lock(mutex_);
  Statement stmt(db_, "INSERT INTO sessions (account_id, game_id, last_seen, closed) "
                      "VALUES (?1, ?2, ?3, 0) ON CONFLICT(account_id) DO UPDATE SET "
                      "game_id = excluded.game_id, last_seen = excluded.last_seen, closed = 0");
  return stmt.Bind(1, id).Bind(2, gameId).Bind(3, now).Run();
}

bool SqliteStore::CloseSession(int64_t id, int64_t now) {
  std::lock_guard lock(mutex_);
  Statement stmt(db_, "UPDATE sessions SET closed = 1, last_seen = ?2, game_id = '-1' "
                      "WHERE account_id = ?1");
  return stmt.Bind(1, id).Bind(2, now).Run();
}

bool SqliteStore::AddConfirmation(const Confirmation& confirmation) {
  std::lock_guard lock(mutex_);
  Statement stmt(db_, "INSERT INTO confirmations (token, account_id, kind, password_hash, expires) "
                      "VALUES (?1, ?2, ?3, ?4, ?5)");
  stmt.Bind(1, confirmation.token).Bind(2, confirmation.accountId);
  stmt.Bind(3, int64_t{static_cast<int32_t>(confirmation.kind)});
  return stmt.Bind(4, confirmation.passwordHash).Bind(5, confirmation.expires).Run();
}

std::optional<ConfirmationKind> SqliteStore::Confirm(std::string_view token, int64_t now,
                                                     std::string_view newRegtoken) {
  std::lock_guard lock(mutex_);
  Transaction tx(db_);
  if (!tx.Open()) return std::nullopt;
  Statement find(db_, "SELECT account_id, kind, password_hash FROM confirmations "
                      "WHERE token = ?1 AND used = 0 AND expires > ?2");
  find.Bind(1, token).Bind(2, now);
  if (find.Step() != SQLITE_ROW) return std::nullopt;
  const int64_t account = find.Int(0);
  const auto kind = static_cast<ConfirmationKind>(find.Int(1));
  const std::string hash = find.Text(2);

  Statement used(db_, "UPDATE confirmations SET used = 1 WHERE token = ?1");
  if (!used.Bind(1, token).Run()) return std::nullopt;
  if (kind == ConfirmationKind::Registration) {
    Statement activate(db_, "UPDATE accounts SET activation = 2 WHERE id = ?1 AND activation = 1");
    if (!activate.Bind(1, account).Run()) return std::nullopt;
  } else if (kind == ConfirmationKind::PasswordReset) {
    // Opening the reset link also proves the address, so an unconfirmed account is confirmed.
    Statement reset(db_, "UPDATE accounts SET password_hash = ?2, regtoken = ?3, "
                         "activation = MAX(activation, 2) WHERE id = ?1");
    if (!reset.Bind(1, account).Bind(2, hash).Bind(3, newRegtoken).Run()) return std::nullopt;
  } else {
    return std::nullopt;
  }
  if (!tx.Commit()) return std::nullopt;
  return kind;
}

std::optional<std::string> SqliteStore::Statistics(int64_t id, std::string_view scorename) {
  std::lock_guard lock(mutex_);
  Statement stmt(db_, "SELECT data FROM statistics WHERE account_id = ?1 AND scorename = ?2");
  stmt.Bind(1, id).Bind(2, scorename);
  if (stmt.Step() != SQLITE_ROW) return std::nullopt;
  return stmt.Text(0);
}

bool SqliteStore::PutStatistics(int64_t id, std::string_view scorename, std::string_view json) {
  std::lock_guard lock(mutex_);
  Statement stmt(db_, "INSERT INTO statistics (account_id, scorename, data) VALUES (?1, ?2, ?3) "
                      "ON CONFLICT(account_id, scorename) DO UPDATE SET data = excluded.data");
  return stmt.Bind(1, id).Bind(2, scorename).Bind(3, json).Run();
}

std::vector<int32_t> SqliteStore::IdList(const char* sql, int64_t id) {
  std::lock_guard lock(mutex_);
  Statement stmt(db_, sql);
  stmt.Bind(1, id);
  std::vector<int32_t> ids;
  while (stmt.Step() == SQLITE_ROW)
    ids.push_back(static_cast<int32_t>(stmt.Int(0)));
  return ids;
}

std::vector<int32_t> SqliteStore::Friends(int64_t id) {
  return IdList("SELECT friend_id FROM friends WHERE account_id = ?1 ORDER BY created, friend_id",
                id);
}

std::vector<int32_t> SqliteStore::Likers(int64_t id) {
  return IdList("SELECT liker_id FROM likes WHERE account_id = ?1 ORDER BY created, liker_id", id);
}

bool SqliteStore::InActiveGame(int64_t id) {
  std::lock_guard lock(mutex_);
  // Status 0 waiting, 1 running; a seat status 1 is a player still at the table.
  Statement stmt(db_, "SELECT 1 FROM game_seats s JOIN games g ON g.id = s.game_id "
                      "WHERE s.account_id = ?1 AND s.status = 1 AND g.status IN (0, 1) LIMIT 1");
  stmt.Bind(1, id);
  return stmt.Step() == SQLITE_ROW;
}

} // namespace durak::server
