/*
 * Keeps accounts, sign-ins, games, chat and scores in one SQLite database over a single
 * connection. A call typically takes mutex_, opens a Transaction when several writes must land
 * together, and runs Statements whose results it copies out before they are finalized. Accounts
 * read by id may also stay in memory in accounts_, guarded by accountsMutex_; where both locks are
 * held, mutex_ is taken first. Methods that change an account drop its cached copy through
 * ForgetAccount while they hold mutex_. Open must bring the schema up to date before the store is
 * handed out.
 */
#include "server/store/sqlite_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <utility>

#include "server/log.h"
#include "server/store/secrets.h"

namespace durak::server {

namespace {

// A prepared statement that finalizes itself. Binding is by position, text always copied.
class Statement {
public:
  // A failed prepare is logged and leaves stmt_ null. Bind then does nothing and Step answers
  // SQLITE_ERROR, so callers need to check only the outcome of Step or Run. Only the first
  // statement of `sql` is compiled; scripts of several go through Exec.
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
  // Positions count from 1, as in ?1, while the columns read by Int and Text count from 0. Each
  // Bind returns the statement so that calls can be chained into Run.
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
  // For statements that return no rows: SQLITE_ROW counts as failure here. True does not mean that
  // a row was changed, so callers that care ask sqlite3_changes as well.
  bool Run() { return Step() == SQLITE_DONE; }

  // Valid only after Step gave SQLITE_ROW. An SQL NULL reads as 0, so a column where NULL means
  // something has to be tested by its text first.
  int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
  std::string Text(int column) const {
    // The text is fetched before its length because sqlite3_column_text may convert the value, and
    // sqlite3_column_bytes then measures the converted form. Taking the length from SQLite keeps
    // text with embedded NULs whole. NULL and the empty text both come back as an empty string.
    const auto* text = sqlite3_column_text(stmt_, column);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                : std::string();
  }

private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Runs every statement in `sql` and discards any rows. If one fails, those before it have already
// taken effect, which is why Migrate wraps its script in a Transaction.
bool Exec(sqlite3* db, const char* sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    error = message ? message : "sqlite error";
    // SQLite allocated the message, so it is copied into `error` and then released with SQLite's
    // own function.
    sqlite3_free(message);
    return false;
  }
  return true;
}

// A transaction that rolls back unless committed. IMMEDIATE takes the write lock up front, so a
// read-then-write never fails half-way on a lock upgrade.
class Transaction {
public:
  // Callers must check Open before writing: when BEGIN fails, their statements would each commit
  // on their own, with nothing to roll back. Callers also hold mutex_ and declare its lock first,
  // so that a rollback in the destructor finishes before another thread can use the connection.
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
  // A failed COMMIT leaves open_ set, so the destructor still rolls the work back and the
  // connection is free for the next BEGIN.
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
    R"sql(
CREATE TABLE web_sessions (
  token_hash TEXT PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  csrf TEXT NOT NULL,
  expires INTEGER NOT NULL
);
CREATE INDEX web_sessions_expires ON web_sessions(expires);
CREATE INDEX complaints_pair ON complaints(from_id, to_id, at);
)sql",
    R"sql(
ALTER TABLE confirmations ADD COLUMN created INTEGER NOT NULL DEFAULT 0;
CREATE TABLE device_tokens (
  token_hash TEXT PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  kind INTEGER NOT NULL,
  created INTEGER NOT NULL
);
CREATE INDEX device_tokens_account ON device_tokens(account_id, kind, created);
CREATE INDEX confirmations_account ON confirmations(account_id, kind, created);
)sql",
    // The top table ranks by a column of its own; the first row of each field in the text counts,
    // as the app reads it, and a broken text ranks nowhere.
    R"sql(
CREATE TABLE score_ranks (
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  scorename TEXT NOT NULL,
  field INTEGER NOT NULL,
  exp INTEGER NOT NULL,
  PRIMARY KEY (account_id, scorename, field)
);
CREATE INDEX score_ranks_top ON score_ranks(scorename, field, exp);
INSERT INTO score_ranks (account_id, scorename, field, exp)
SELECT account_id, scorename, field, exp FROM (
  SELECT s.account_id AS account_id, s.scorename AS scorename,
         json_extract(j.value, '$.field') AS field, COALESCE(json_extract(j.value, '$.exp'), 0) AS exp,
         MIN(CAST(j.key AS INTEGER))
  FROM statistics s, json_each(s.data, '$.datalist') j
  WHERE json_valid(s.data) AND json_extract(j.value, '$.field') IS NOT NULL
  GROUP BY s.account_id, s.scorename, json_extract(j.value, '$.field'));
)sql",
    // A game's writes are counted, so that a write made against an older one is refused; a seat's
    // credit is kept once per game.
    R"sql(
ALTER TABLE games ADD COLUMN revision INTEGER NOT NULL DEFAULT 0;
CREATE TABLE score_credits (
  game_id INTEGER NOT NULL REFERENCES games(id) ON DELETE CASCADE,
  seat INTEGER NOT NULL,
  account_id INTEGER REFERENCES accounts(id) ON DELETE SET NULL,
  PRIMARY KEY (game_id, seat)
);
)sql",
};
// A step added without raising kSchemaVersion, or the reverse, stops the build; Migrate relies on
// the match when it indexes the array by version.
static_assert(std::size(kMigrations) == SqliteStore::kSchemaVersion);

// ReadAccount reads these by position, so the order here and the indexes there must change
// together. The subquery joins the account's device tokens of kind 1 into one text separated by
// spaces, which saves a second query for each account; without any such token it yields NULL.
constexpr const char* kAccountColumns =
    "id, name, COALESCE(email, ''), password_hash, activation, verify, gametoken, regtoken, "
    "avatar, created, (SELECT group_concat(token_hash, ' ') FROM device_tokens d "
    "WHERE d.account_id = accounts.id AND d.kind = 1)";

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
  const std::string devices = row.Text(10);
  // Splits the joined tokens at spaces. For "ab cd", `end` is 2 and "ab" is kept, then `at` is 3,
  // find gives npos, min cuts that to 5 and "cd" is kept; `at` becomes 6 and the loop ends. An
  // empty text adds nothing.
  for (std::size_t at = 0; at < devices.size();) {
    const std::size_t end = std::min(devices.find(' ', at), devices.size());
    account.deviceRegtokens.push_back(devices.substr(at, end - at));
    at = end + 1;
  }
  return account;
}

} // namespace

// Opens or creates the file, sets the connection up and migrates it; on failure the result is null
// and `error` tells why.
std::unique_ptr<SqliteStore> SqliteStore::Open(const std::string& path, std::string& error) {
  sqlite3* db = nullptr;
  // FULLMUTEX makes single SQLite calls thread-safe, but not a run of them. mutex_ is still needed
  // to keep a transaction, or a write and the sqlite3_changes after it, from mixing with another
  // thread's statements.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails, and it carries the error text.
    // It has to be closed all the same; closing a null one does nothing.
    error = db ? sqlite3_errmsg(db) : "cannot open database";
    sqlite3_close(db);
    return nullptr;
  }
  // From here the store owns the connection, so the failure return below closes it through the
  // destructor.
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

// Brings the database from its stored user_version up to kSchemaVersion, one transaction for each
// step. A new file has version 0 and runs every step, while one at version 3 starts with
// kMigrations[3]. A failure keeps the steps already committed, and the next start goes on from
// there.
bool SqliteStore::Migrate(std::string& error) {
  Statement read(db_, "PRAGMA user_version");
  if (read.Step() != SQLITE_ROW) {
    error = sqlite3_errmsg(db_);
    return false;
  }
  int version = static_cast<int>(read.Int(0));
  // A database from a newer server is refused before anything is written, since this code knows
  // neither its tables nor its rules.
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
      // BEGIN and COMMIT failures keep their message inside Transaction, so the text is taken from
      // the connection instead.
      if (error.empty()) error = sqlite3_errmsg(db_);
      return false;
    }
    LogEvent("schema_migrated", {{"version", std::to_string(version + 1)}});
  }
  return true;
}

// Reads one account for a condition on its row. `where` goes into the SQL as it stands, so it must
// be fixed text, with values passed through `bind`. The callers hold mutex_ and ask by id or by
// e-mail, both unique, so the first row is the only one.
std::optional<Account> SqliteStore::AccountWhere(const char* where, auto bind) {
  const std::string sql =
      std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE " + where;
  Statement stmt(db_, sql.c_str());
  bind(stmt);
  if (stmt.Step() != SQLITE_ROW) return std::nullopt;
  return ReadAccount(stmt);
}

// Returns a copy, so the caller can go on using the account after the lock is released and another
// thread has dropped or replaced the entry. A miss says nothing about whether the account exists.
std::optional<Account> SqliteStore::CachedAccount(int64_t id) {
  if (!cacheAccounts_) return std::nullopt;
  std::lock_guard lock(accountsMutex_);
  auto it = accounts_.find(id);
  return it == accounts_.end() ? std::nullopt : std::optional<Account>(it->second);
}

std::optional<Account> SqliteStore::AccountById(int64_t id) {
  // A hit needs only accountsMutex_ and does not wait for a running database call.
  if (auto cached = CachedAccount(id)) return cached;
  // Read and kept under the database lock, so no change made in between is missed.
  std::lock_guard lock(mutex_);
  // A missing account is not remembered, so asking for an unknown id reads the database each time,
  // and CreateAccount has no cached absence to clear.
  std::optional<Account> account = AccountWhere("id = ?1", [id](Statement& s) { s.Bind(1, id); });
  if (account && cacheAccounts_) {
    std::lock_guard cache(accountsMutex_);
    // A bound on memory, not an eviction policy: players come back and fill it again.
    constexpr std::size_t kMaxCachedAccounts = 200000;
    if (accounts_.size() >= kMaxCachedAccounts) accounts_.clear();
    accounts_.insert_or_assign(id, *account);
  }
  return account;
}

// Accepts the account's own regtoken or one of its device tokens of kind 1. `regtoken` is compared
// with the stored values as it is, so it must come in the form they are stored in.
bool SqliteStore::RegtokenMatches(int64_t id, std::string_view regtoken) {
  // Refused here because TokensEqual finds two empty texts equal, which would let an empty token
  // match an account that has none set.
  if (regtoken.empty()) return false;
  const auto matches = [regtoken](const Account& account) {
    // Every stored token is compared, even after a match: TokensEqual stands to the left of ||, so
    // it is not skipped. The time taken then does not show which token matched.
    bool found = TokensEqual(regtoken, account.regtoken);
    for (const std::string& device : account.deviceRegtokens)
      found = TokensEqual(regtoken, device) || found;
    return found;
  };
  // Compares in place under the lock, which saves copying the whole account. On a miss AccountById
  // reads the account and, with the cache on, keeps it for the next check. The lock ends with this
  // block, as AccountById takes accountsMutex_ itself.
  if (cacheAccounts_) {
    std::lock_guard lock(accountsMutex_);
    if (auto it = accounts_.find(id); it != accounts_.end()) return matches(it->second);
  }
  const std::optional<Account> account = AccountById(id);
  return account && matches(*account);
}

// A hash is the key, so the lookup's time says nothing about the token.
bool SqliteStore::DeviceTokenKnown(int64_t id, TokenKind kind, std::string_view hash) {
  std::lock_guard lock(mutex_);
  Statement find(db_, "SELECT 1 FROM device_tokens WHERE token_hash = ?1 AND account_id = ?2 "
                      "AND kind = ?3");
  find.Bind(1, hash).Bind(2, id).Bind(3, int64_t{static_cast<int32_t>(kind)});
  return find.Step() == SQLITE_ROW;
}

// Tries the account's own gametoken first and asks the database about device tokens only when that
// differs. Device game tokens are not part of the cached Account, so each check against them is a
// query under mutex_.
bool SqliteStore::GametokenMatches(int64_t id, std::string_view gametoken) {
  if (gametoken.empty()) return false;
  const std::optional<Account> account = AccountById(id);
  if (!account) return false;
  return TokensEqual(gametoken, account->gametoken) ||
         DeviceTokenKnown(id, TokenKind::Game, gametoken);
}

// Stores a device's token hash and trims the account's tokens of that kind to the newest `keep`,
// in one transaction. A hash that is already stored breaks the primary key, and nothing is
// changed.
bool SqliteStore::AddDeviceToken(int64_t id, TokenKind kind, std::string_view hash, int64_t now,
                                 int keep) {
  std::lock_guard lock(mutex_);
  Transaction tx(db_);
  if (!tx.Open()) return false;
  // Dropping the entry before the write leaves no gap for stale data: AccountById refills the
  // cache only under mutex_, which is held until this method ends. If the write fails, the cost is
  // one extra read.
  ForgetAccount(id);
  const int64_t k = static_cast<int32_t>(kind);
  Statement add(db_, "INSERT INTO device_tokens (token_hash, account_id, kind, created) "
                     "VALUES (?1, ?2, ?3, ?4)");
  if (!add.Bind(1, hash).Bind(2, id).Bind(3, k).Bind(4, now).Run()) return false;
  // Runs after the insert so that the new token counts towards the limit. With `keep` 2 and tokens
  // created at 10, 20 and 20, the one from 10 goes. Among equal times the higher rowid, the later
  // insert, is held to be newer.
  Statement trim(db_, "DELETE FROM device_tokens WHERE account_id = ?1 AND kind = ?2 AND "
                      "token_hash NOT IN (SELECT token_hash FROM device_tokens WHERE "
                      "account_id = ?1 AND kind = ?2 ORDER BY created DESC, rowid DESC LIMIT ?3)");
  return trim.Bind(1, id).Bind(2, k).Bind(3, int64_t{keep}).Run() && tx.Commit();
}

// Takes only accountsMutex_, so it can be called with mutex_ held, as its callers do. An id that
// is not cached is no error.
void SqliteStore::ForgetAccount(int64_t id) {
  std::lock_guard lock(accountsMutex_);
  accounts_.erase(id);
}

// Reads the database on each call, because the cache is keyed by id. The match is exact, including
// upper and lower case.
std::optional<Account> SqliteStore::AccountByEmail(std::string_view email) {
  // Accounts without an address are stored with NULL and cannot be looked up this way.
  if (email.empty()) return std::nullopt;
  std::lock_guard lock(mutex_);
  return AccountWhere("email = ?1", [email](Statement& s) { s.Bind(1, email); });
}

std::optional<int64_t> SqliteStore::CreateAccount(const NewAccount& account) {
  std::lock_guard lock(mutex_);
  Statement stmt(db_, "INSERT INTO accounts (name, email, password_hash, activation, gametoken, "
                      "regtoken, created) VALUES (?1, ?2, ?3, ?4, ?5, ?6, strftime('%s','now'))");
  stmt.Bind(1, account.name);
  // NULL rather than an empty text, because UNIQUE allows many NULLs but only one ''. A second
  // account without an address would otherwise be refused.
  if (account.email.empty()) {
    stmt.BindNull(2);
  } else {
    stmt.Bind(2, account.email);
  }
  stmt.Bind(3, account.passwordHash).Bind(4, int64_t{account.activation});
  stmt.Bind(5, account.gametoken).Bind(6, account.regtoken);
  // An address that is already taken fails here on the UNIQUE constraint.
  if (!stmt.Run()) return std::nullopt;
  // The connection remembers only its latest insert, so this has to be read before mutex_ is
  // released.
  return sqlite3_last_insert_rowid(db_);
}

// True means that the statement ran, also when no account has this id; SetTokens and SetAvatar
// count the changed row as well.
bool SqliteStore::RenameAccount(int64_t id, std::string_view name) {
  std::lock_guard lock(mutex_);
  ForgetAccount(id);
  Statement stmt(db_, "UPDATE accounts SET name = ?2 WHERE id = ?1");
  return stmt.Bind(1, id).Bind(2, name).Run();
}

// Replaces either token or both: a token given as '' keeps the stored one. SQLite counts a matched
// row as changed even when the values stay the same, so false means an unknown id or a failed
// statement.
bool SqliteStore::SetTokens(int64_t id, std::string_view regtoken, std::string_view gametoken) {
  std::lock_guard lock(mutex_);
  ForgetAccount(id);
  Statement stmt(db_, "UPDATE accounts SET regtoken = CASE WHEN ?2 = '' THEN regtoken ELSE ?2 END, "
                      "gametoken = CASE WHEN ?3 = '' THEN gametoken ELSE ?3 END WHERE id = ?1");
  return stmt.Bind(1, id).Bind(2, regtoken).Bind(3, gametoken).Run() && sqlite3_changes(db_) == 1;
}

// Adds a row for each sign-in, so the table is a log and earlier entries stay.
bool SqliteStore::RecordSignIn(int64_t id, std::string_view version, std::string_view gamename,
                               int64_t now) {
  std::lock_guard lock(mutex_);
  Statement stmt(db_,
                 "INSERT INTO device_signins (account_id, version, gamename, at) VALUES (?1, ?2, "
                 "?3, ?4)");
  return stmt.Bind(1, id).Bind(2, version).Bind(3, gamename).Bind(4, now).Run();
}

// There is one session row for each account. The first touch inserts it and later ones overwrite
// the game and the time, and also reopen a session that CloseSession had closed.
bool SqliteStore::TouchSession(int64_t id, std::string_view gameId, int64_t now) {
  std::lock_guard lock(mutex_);
  Statement stmt(db_, "INSERT INTO sessions (account_id, game_id, last_seen, closed) "
                      "VALUES (?1, ?2, ?3, 0) ON CONFLICT(account_id) DO UPDATE SET "
                      "game_id = excluded.game_id, last_seen = excluded.last_seen, closed = 0");
  return stmt.Bind(1, id).Bind(2, gameId).Bind(3, now).Run();
}

// Keeps the row, so last_seen still counts when RemoveIdleGuests looks for activity. Closing an
// account without a session row changes nothing and still returns true.
bool SqliteStore::CloseSession(int64_t id, int64_t now) {
  std::lock_guard lock(mutex_);
  Statement stmt(db_, "UPDATE sessions SET closed = 1, last_seen = ?2, game_id = '-1' "
                      "WHERE account_id = ?1");
  return stmt.Bind(1, id).Bind(2, now).Run();
}

// Takes no lock itself, since ReplaceConfirmation calls it with mutex_ held and a transaction
// open.
bool SqliteStore::InsertConfirmation(const Confirmation& confirmation) {
  Statement stmt(db_, "INSERT INTO confirmations (token, account_id, kind, password_hash, "
                      "expires, created) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  stmt.Bind(1, confirmation.token).Bind(2, confirmation.accountId);
  stmt.Bind(3, int64_t{static_cast<int32_t>(confirmation.kind)});
  return stmt.Bind(4, confirmation.passwordHash)
      .Bind(5, confirmation.expires)
      .Bind(6, confirmation.created)
      .Run();
}

bool SqliteStore::AddConfirmation(const Confirmation& confirmation) {
  std::lock_guard lock(mutex_);
  return InsertConfirmation(confirmation);
}

bool SqliteStore::ReplaceConfirmation(const Confirmation& confirmation) {
  std::lock_guard lock(mutex_);
  Transaction tx(db_);
  if (!tx.Open()) return false;
  // Earlier confirmations of this kind are marked used rather than deleted, so LastConfirmation
  // still sees when they were made. This must come before the insert, or the new one would be
  // ended with the others.
  Statement end(db_, "UPDATE confirmations SET used = 1 WHERE account_id = ?1 AND kind = ?2");
  end.Bind(1, confirmation.accountId).Bind(2, int64_t{static_cast<int32_t>(confirmation.kind)});
  return end.Run() && InsertConfirmation(confirmation) && tx.Commit();
}

// Looks without using the token up; Confirm does that. The expiry is exclusive: with `expires` 100
// the token is found at 99 and no longer at 100.
std::optional<Confirmation> SqliteStore::FindConfirmation(std::string_view token, int64_t now) {
  std::lock_guard lock(mutex_);
  Statement find(db_, "SELECT account_id, kind, password_hash, expires, created FROM "
                      "confirmations WHERE token = ?1 AND used = 0 AND expires > ?2");
  find.Bind(1, token).Bind(2, now);
  if (find.Step() != SQLITE_ROW) return std::nullopt;
  return Confirmation{std::string(token), find.Int(0), static_cast<ConfirmationKind>(find.Int(1)),
                      find.Text(2),       find.Int(3), find.Int(4)};
}

// Used and expired confirmations count too, as the question is when one was last made.
std::optional<int64_t> SqliteStore::LastConfirmation(int64_t accountId, ConfirmationKind kind) {
  std::lock_guard lock(mutex_);
  Statement find(db_, "SELECT MAX(created) FROM confirmations WHERE account_id = ?1 AND kind = ?2");
  find.Bind(1, accountId).Bind(2, int64_t{static_cast<int32_t>(kind)});
  // MAX over no rows still returns a row, holding NULL. Its empty text tells that apart from a
  // real time of 0, which Int alone could not.
  if (find.Step() != SQLITE_ROW || find.Text(0).empty()) return std::nullopt;
  return find.Int(0);
}

// Uses a token up and applies what it confirms, in one transaction. Each early return rolls back,
// so the token stays usable if a later step fails.
std::optional<ConfirmationKind> SqliteStore::Confirm(std::string_view token, int64_t now,
                                                     std::string_view newRegtoken,
                                                     std::string_view newGametoken) {
  std::lock_guard lock(mutex_);
  Transaction tx(db_);
  if (!tx.Open()) return std::nullopt;
  Statement find(db_, "SELECT account_id, kind, password_hash FROM confirmations "
                      "WHERE token = ?1 AND used = 0 AND expires > ?2");
  find.Bind(1, token).Bind(2, now);
  if (find.Step() != SQLITE_ROW) return std::nullopt;
  const int64_t account = find.Int(0);
  // Both kinds handled below may change the account, and its id is known only now. mutex_ stays
  // held through the commit, so the old row cannot be cached again in between.
  ForgetAccount(account);
  const auto kind = static_cast<ConfirmationKind>(find.Int(1));
  const std::string hash = find.Text(2);

  Statement used(db_, "UPDATE confirmations SET used = 1 WHERE token = ?1");
  if (!used.Bind(1, token).Run()) return std::nullopt;
  if (kind == ConfirmationKind::Registration) {
    // Only an account at activation 1 moves to 2. One already at 2 is left alone, and the call
    // still succeeds and uses the token up.
    Statement activate(db_, "UPDATE accounts SET activation = 2 WHERE id = ?1 AND activation = 1");
    if (!activate.Bind(1, account).Run()) return std::nullopt;
  } else if (kind == ConfirmationKind::PasswordReset) {
    // Opening the reset link also proves the address, so an unconfirmed account is confirmed.
    Statement reset(db_, "UPDATE accounts SET password_hash = ?2, regtoken = ?3, gametoken = ?4, "
                         "activation = MAX(activation, 2) WHERE id = ?1");
    if (!reset.Bind(1, account).Bind(2, hash).Bind(3, newRegtoken).Bind(4, newGametoken).Run())
      return std::nullopt;
    // A reset ends what was signed in under the old password: web sessions and device tokens are
    // deleted, while the account's own two tokens were replaced above.
    Statement signOut(db_, "DELETE FROM web_sessions WHERE account_id = ?1");
    if (!signOut.Bind(1, account).Run()) return std::nullopt;
    Statement devices(db_, "DELETE FROM device_tokens WHERE account_id = ?1");
    if (!devices.Bind(1, account).Run()) return std::nullopt;
  } else {
    // A kind this method does not handle is refused, and the rollback takes back the mark set
    // above.
    return std::nullopt;
  }
  if (!tx.Commit()) return std::nullopt;
  return kind;
}

// Expects mutex_ to be held: Statistics takes it for a single read, while SaveGame reads here in
// the middle of its transaction.
std::optional<std::string> SqliteStore::ReadStatistics(int64_t id, std::string_view scorename) {
  Statement stmt(db_, "SELECT data FROM statistics WHERE account_id = ?1 AND scorename = ?2");
  stmt.Bind(1, id).Bind(2, scorename);
  if (stmt.Step() != SQLITE_ROW) return std::nullopt;
  return stmt.Text(0);
}

// Writes the text and the ranks taken from it, which must agree because TopScores filters by the
// one and returns the other. It needs the caller's transaction: returning false part-way leaves
// the undoing to the rollback.
bool SqliteStore::WriteStatistics(int64_t id, std::string_view scorename,
                                  const StatisticsRecord& record) {
  Statement text(db_, "INSERT INTO statistics (account_id, scorename, data) VALUES (?1, ?2, ?3) "
                      "ON CONFLICT(account_id, scorename) DO UPDATE SET data = excluded.data");
  if (!text.Bind(1, id).Bind(2, scorename).Bind(3, record.text).Run()) return false;
  // The old ranks are cleared first, so a field missing from the new record leaves the top table.
  // A field listed twice in `ranks` breaks the primary key and fails the write.
  Statement clear(db_, "DELETE FROM score_ranks WHERE account_id = ?1 AND scorename = ?2");
  if (!clear.Bind(1, id).Bind(2, scorename).Run()) return false;
  for (const StatisticsRecord::FieldPoints& rank : record.ranks) {
    Statement put(db_, "INSERT INTO score_ranks (account_id, scorename, field, exp) "
                       "VALUES (?1, ?2, ?3, ?4)");
    if (!put.Bind(1, id)
             .Bind(2, scorename)
             .Bind(3, int64_t{rank.field})
             .Bind(4, int64_t{rank.exp})
             .Run())
      return false;
  }
  return true;
}

std::optional<std::string> SqliteStore::Statistics(int64_t id, std::string_view scorename) {
  std::lock_guard lock(mutex_);
  return ReadStatistics(id, scorename);
}

bool SqliteStore::PutStatistics(int64_t id, std::string_view scorename,
                                const StatisticsRecord& record) {
  std::lock_guard lock(mutex_);
  Transaction tx(db_);
  return tx.Open() && WriteStatistics(id, scorename, record) && tx.Commit();
}

// Takes mutex_ itself, so it must not be called with the lock held. `sql` has to give the id in
// its first column and use ?1 for the account.
std::vector<int32_t> SqliteStore::IdList(const char* sql, int64_t id) {
  std::lock_guard lock(mutex_);
  Statement stmt(db_, sql);
  stmt.Bind(1, id);
  std::vector<int32_t> ids;
  while (stmt.Step() == SQLITE_ROW)
    ids.push_back(static_cast<int32_t>(stmt.Int(0)));
  return ids;
}

// Joins each request with the one going the other way, so a one-sided request yields no row. A
// friendship dates from the later of the two: requests at 10 and 30 sort as 30, and equal times
// sort by id.
std::vector<int32_t> SqliteStore::Friends(int64_t id) {
  // A row (a, f) is f's request to a.
  return IdList("SELECT f.friend_id FROM friends f JOIN friends back ON back.account_id = "
                "f.friend_id AND back.friend_id = f.account_id WHERE f.account_id = ?1 "
                "ORDER BY MAX(f.created, back.created), f.friend_id",
                id);
}

std::vector<int32_t> SqliteStore::Likers(int64_t id) {
  return IdList("SELECT liker_id FROM likes WHERE account_id = ?1 ORDER BY created, liker_id", id);
}

// A waiting game counts as active as well as a running one; a player who has left the table does
// not.
bool SqliteStore::InActiveGame(int64_t id) {
  std::lock_guard lock(mutex_);
  // Status 0 waiting, 1 running; a seat status 1 is a player still at the table.
  Statement stmt(db_, "SELECT 1 FROM game_seats s JOIN games g ON g.id = s.game_id "
                      "WHERE s.account_id = ?1 AND s.status = 1 AND g.status IN (0, 1) LIMIT 1");
  stmt.Bind(1, id);
  return stmt.Step() == SQLITE_ROW;
}

// Only accounts at activation 2 with a positive `exp` appear. With 50 points for accounts 7 and 3
// and 80 for account 9, the order is 9, 3, 7. The rank column picks and sorts the rows, so no
// statistics text has to be parsed here.
std::vector<Store::TopScoreRow> SqliteStore::TopScores(std::string_view scorename, int32_t field,
                                                       int limit) {
  std::lock_guard lock(mutex_);
  Statement stmt(db_, R"sql(
SELECT a.id, a.name, s.data FROM score_ranks r
  JOIN accounts a ON a.id = r.account_id
  JOIN statistics s ON s.account_id = r.account_id AND s.scorename = r.scorename
WHERE r.scorename = ?1 AND r.field = ?2 AND r.exp > 0 AND a.activation = 2
ORDER BY r.exp DESC, a.id ASC LIMIT ?3)sql");
  stmt.Bind(1, scorename).Bind(2, int64_t{field}).Bind(3, int64_t{limit});
  std::vector<TopScoreRow> rows;
  int rc;
  while ((rc = stmt.Step()) == SQLITE_ROW)
    rows.push_back({stmt.Int(0), stmt.Text(1), stmt.Text(2)});
  // An error ends the loop just as the last row does, and the log entry is what tells them apart.
  // The rows read before it are still returned.
  if (rc != SQLITE_DONE)
    LogEvent("sql_failed", {{"query", "top_scores"}, {"error", sqlite3_errmsg(db_)}});
  return rows;
}

bool SqliteStore::SetAvatar(int64_t id, std::string_view file) {
  std::lock_guard lock(mutex_);
  ForgetAccount(id);
  Statement stmt(db_, "UPDATE accounts SET avatar = ?2 WHERE id = ?1");
  return stmt.Bind(1, id).Bind(2, file).Run() && sqlite3_changes(db_) == 1;
}

// Runs an insert that skips existing pairs and tells the outcomes apart: one changed row is New,
// none is Already. DO NOTHING covers only uniqueness, so a pair naming an unknown account breaks
// the foreign key and is Failed.
Store::Added SqliteStore::InsertPair(const char* sql, int64_t a, int64_t b, int64_t now) {
  std::lock_guard lock(mutex_);
  Statement stmt(db_, sql);
  if (!stmt.Bind(1, a).Bind(2, b).Bind(3, now).Run()) return Added::Failed;
  return sqlite3_changes(db_) == 1 ? Added::New : Added::Already;
}

// The row holds `friendId` as the one asking and `id` as the one asked. A repeated request keeps
// the time of the first, which Friends sorts by.
Store::Added SqliteStore::AddFriend(int64_t id, int64_t friendId, int64_t now) {
  return InsertPair("INSERT INTO friends (account_id, friend_id, created) VALUES (?1, ?2, ?3) "
                    "ON CONFLICT DO NOTHING",
                    id, friendId, now);
}

// Deletes both directions, since one leftover row would still stand as a pending request. It
// returns true even when there was nothing to delete.
bool SqliteStore::RemoveFriend(int64_t id, int64_t friendId) {
  std::lock_guard lock(mutex_);
  Statement stmt(db_, "DELETE FROM friends WHERE (account_id = ?1 AND friend_id = ?2) OR "
                      "(account_id = ?2 AND friend_id = ?1)");
  return stmt.Bind(1, id).Bind(2, friendId).Run();
}

Store::Added SqliteStore::AddLike(int64_t id, int64_t likerId, int64_t now) {
  return InsertPair("INSERT INTO likes (account_id, liker_id, created) VALUES (?1, ?2, ?3) "
                    "ON CONFLICT DO NOTHING",
                    id, likerId, now);
}

// The check and the insert are one statement, so no other complaint can slip in between. The bound
// is exclusive: with `since` 100, an earlier complaint at 101 makes this one Already, while one at
// 100 does not.
Store::Added SqliteStore::AddComplaint(int64_t from, int64_t to, int64_t now, int64_t since) {
  std::lock_guard lock(mutex_);
  Statement stmt(db_, "INSERT INTO complaints (from_id, to_id, at) SELECT ?1, ?2, ?3 "
                      "WHERE NOT EXISTS (SELECT 1 FROM complaints WHERE from_id = ?1 AND "
                      "to_id = ?2 AND at > ?4)");
  if (!stmt.Bind(1, from).Bind(2, to).Bind(3, now).Bind(4, since).Run()) return Added::Failed;
  return sqlite3_changes(db_) == 1 ? Added::New : Added::Already;
}

// The insert selects its own values only if `from` has a seat row in the game, so the check and
// the write cannot drift apart. The seat's status is not looked at: a player who has left the
// table but still has the row may write.
std::optional<int64_t> SqliteStore::AddChatMessage(int64_t gameId, int64_t from, int64_t to,
                                                   std::string_view text, int64_t now) {
  std::lock_guard lock(mutex_);
  Statement stmt(db_, "INSERT INTO chat (game_id, from_id, to_id, text, at) "
                      "SELECT ?1, ?2, ?3, ?4, ?5 WHERE EXISTS (SELECT 1 FROM game_seats "
                      "WHERE game_id = ?1 AND account_id = ?2)");
  stmt.Bind(1, gameId).Bind(2, from);
  // A message to everybody is stored with NULL as its recipient. A 0 would break the foreign key,
  // as it names no account.
  if (to > 0) {
    stmt.Bind(3, to);
  } else {
    stmt.BindNull(3);
  }
  // Without a seat the statement succeeds but inserts nothing. The row count must be checked, or
  // the id returned below would belong to an earlier insert.
  if (!stmt.Bind(4, text).Bind(5, now).Run() || sqlite3_changes(db_) != 1) return std::nullopt;
  return sqlite3_last_insert_rowid(db_);
}

bool SqliteStore::AddWebSession(std::string_view tokenHash, const WebSession& session,
                                int64_t now) {
  std::lock_guard lock(mutex_);
  // Expired sessions are cleared whenever a new one is added. The result is ignored on purpose: a
  // failed sweep must not block the sign-in, and FindWebSession passes over expired rows anyway.
  Statement sweep(db_, "DELETE FROM web_sessions WHERE expires <= ?1");
  sweep.Bind(1, now).Run();
  Statement stmt(db_, "INSERT INTO web_sessions (token_hash, account_id, csrf, expires) "
                      "VALUES (?1, ?2, ?3, ?4)");
  return stmt.Bind(1, tokenHash)
      .Bind(2, session.accountId)
      .Bind(3, session.csrf)
      .Bind(4, session.expires)
      .Run();
}

std::optional<Store::WebSession> SqliteStore::FindWebSession(std::string_view tokenHash,
                                                             int64_t now) {
  std::lock_guard lock(mutex_);
  Statement stmt(db_, "SELECT account_id, csrf, expires FROM web_sessions "
                      "WHERE token_hash = ?1 AND expires > ?2");
  stmt.Bind(1, tokenHash).Bind(2, now);
  if (stmt.Step() != SQLITE_ROW) return std::nullopt;
  return WebSession{stmt.Int(0), stmt.Text(1), stmt.Int(2)};
}

// True also when no such session exists, so signing out twice is no error.
bool SqliteStore::DropWebSession(std::string_view tokenHash) {
  std::lock_guard lock(mutex_);
  Statement stmt(db_, "DELETE FROM web_sessions WHERE token_hash = ?1");
  return stmt.Bind(1, tokenHash).Run();
}

// Online games. The caller holds mutex_ and the transaction.
bool SqliteStore::WriteGame(const GameRecord& game, int64_t storedRevision,
                            const std::vector<HistoryRow>& history) {
  // The revision in the condition guards against lost updates. If two writers both read revision
  // 7, the first write makes it 8 and the second matches no row and is refused. The counter is
  // raised in the database, and game.revision is not used here.
  Statement row(db_, "UPDATE games SET gamename = ?2, settings = ?3, state = ?4, turn = ?5, "
                     "turn_started = ?6, status = ?7, revision = revision + 1 "
                     "WHERE id = ?1 AND revision = ?8");
  row.Bind(1, game.id).Bind(2, game.gamename).Bind(3, game.settings).Bind(4, game.state);
  row.Bind(5, int64_t{game.turn}).Bind(6, game.turnStarted);
  row.Bind(7, int64_t{static_cast<int32_t>(game.status)}).Bind(8, storedRevision);
  if (!row.Run() || sqlite3_changes(db_) != 1) return false;
  // The seats are replaced as a whole, so one missing from `game` disappears. The revision check
  // comes first, so a stale write never reaches them.
  Statement clear(db_, "DELETE FROM game_seats WHERE game_id = ?1");
  if (!clear.Bind(1, game.id).Run()) return false;
  for (const GameSeat& seat : game.seats) {
    Statement put(db_, "INSERT INTO game_seats (game_id, seat, account_id, status, last_seen) "
                       "VALUES (?1, ?2, ?3, ?4, ?5)");
    put.Bind(1, game.id).Bind(2, int64_t{seat.seat});
    // A seat without an account is stored with NULL, the same value the foreign key leaves behind
    // when an account is deleted.
    if (seat.accountId) {
      put.Bind(3, *seat.accountId);
    } else {
      put.BindNull(3);
    }
    // The seat's last_seen is set to the start of the turn for every seat.
    put.Bind(4, int64_t{seat.atTable ? 1 : 0}).Bind(5, game.turnStarted);
    if (!put.Run()) return false;
  }
  for (const HistoryRow& turn : history) {
    // A turn number is written once; a repeat would mean two states for one turn.
    Statement put(db_,
                  "INSERT INTO game_history (game_id, turn, state, at) VALUES (?1, ?2, ?3, ?4)");
    if (!put.Bind(1, game.id)
             .Bind(2, int64_t{turn.turn})
             .Bind(3, turn.state)
             .Bind(4, turn.at)
             .Run())
      return false;
  }
  return true;
}

std::optional<int64_t>
SqliteStore::CreateGame(std::string_view gamename, int64_t now,
                        const std::function<std::optional<GameRecord>(int64_t id)>& make) {
  std::lock_guard lock(mutex_);
  Transaction tx(db_);
  if (!tx.Open()) return std::nullopt;
  // An empty row is inserted first because `make` needs the game's id to build the record. The
  // transaction keeps other connections from seeing the unfinished row, and a nullopt from `make`
  // removes it again.
  Statement row(db_, "INSERT INTO games (gamename, settings, state, turn_started, created) "
                     "VALUES (?1, '', '', ?2, ?2)");
  if (!row.Bind(1, gamename).Bind(2, now).Run()) return std::nullopt;
  const int64_t id = sqlite3_last_insert_rowid(db_);
  // `make` runs with mutex_ held and the transaction open, so it must not call a store method that
  // takes the lock.
  std::optional<GameRecord> game = make(id);
  if (!game) return std::nullopt;
  game->id = id;
  game->created = now;
  // The row was made at revision 0 just now.
  if (!WriteGame(*game, 0, {}) || !tx.Commit()) return std::nullopt;
  return id;
}

// Stores a game, its new turns and the statistics it earned in one transaction, so points are
// never kept without the game that gave them. False means that nothing was stored, either because
// the revision had moved on or because a write failed.
bool SqliteStore::SaveGame(const GameRecord& game, int64_t storedRevision,
                           const std::vector<HistoryRow>& history,
                           const std::vector<StatisticsChange>& statistics) {
  std::lock_guard lock(mutex_);
  Transaction tx(db_);
  if (!tx.Open() || !WriteGame(game, storedRevision, history)) return false;
  for (const StatisticsChange& s : statistics) {
    // The credit row marks a seat as paid for this game. On a repeat the insert is ignored, no row
    // changes, and the statistics are left as they are instead of being added twice.
    Statement credit(db_, "INSERT OR IGNORE INTO score_credits (game_id, seat, account_id) "
                          "VALUES (?1, ?2, ?3)");
    if (!credit.Bind(1, s.gameId).Bind(2, int64_t{s.seat}).Bind(3, s.accountId).Run()) return false;
    if (sqlite3_changes(db_) != 1) continue; // credited before
    // The current text is read inside the same transaction that writes the new one, so two changes
    // for one player in a single save build on each other. `change` gets nullopt when the player
    // has no statistics for the table yet, and it runs with mutex_ held.
    if (!WriteStatistics(s.accountId, s.scorename,
                         s.change(ReadStatistics(s.accountId, s.scorename))))
      return false;
  }
  return tx.Commit();
}

// Reads games with their seats for a condition on the games table. `where` becomes part of the SQL
// and must be fixed text. It takes mutex_ once for both passes, so no write through this store can
// come between a game and its seats.
std::vector<Store::GameRecord> SqliteStore::GamesWhere(const char* where, int64_t id) {
  const std::string sql = std::string("SELECT id, gamename, settings, state, turn, turn_started, "
                                      "status, created, revision FROM games WHERE ") +
                          where + " ORDER BY id";
  std::lock_guard lock(mutex_);
  Statement stmt(db_, sql.c_str());
  stmt.Bind(1, id);
  std::vector<GameRecord> games;
  while (stmt.Step() == SQLITE_ROW) {
    GameRecord& game = games.emplace_back();
    game.id = stmt.Int(0);
    game.gamename = stmt.Text(1);
    game.settings = stmt.Text(2);
    game.state = stmt.Text(3);
    game.turn = static_cast<int32_t>(stmt.Int(4));
    game.turnStarted = stmt.Int(5);
    game.status = static_cast<GameStatus>(stmt.Int(6));
    game.created = stmt.Int(7);
    game.revision = stmt.Int(8);
  }
  for (GameRecord& game : games) {
    Statement seats(db_, "SELECT seat, account_id, status FROM game_seats WHERE game_id = ?1 "
                         "ORDER BY seat");
    seats.Bind(1, game.id);
    while (seats.Step() == SQLITE_ROW) {
      GameSeat& seat = game.seats.emplace_back();
      seat.seat = static_cast<int32_t>(seats.Int(0));
      // The text tells a free seat from a taken one, since Int would read NULL as 0. A free seat
      // keeps accountId unset.
      if (seats.Text(1).size() > 0) seat.accountId = seats.Int(1);
      seat.atTable = seats.Int(2) == 1;
    }
  }
  return games;
}

std::vector<Store::GameRecord> SqliteStore::OpenGames() {
  // GamesWhere binds ?1 for every query, so the clause mentions it in a test that always holds.
  // Finished games at status 2 are included; only closed ones are left out.
  return GamesWhere("status <> 3 AND ?1 = ?1", 0);
}

std::optional<Store::GameRecord> SqliteStore::GameById(int64_t id) {
  std::vector<GameRecord> games = GamesWhere("id = ?1", id);
  if (games.empty()) return std::nullopt;
  // Moves the record out of the vector, which saves copying its state text and seats.
  return std::move(games.front());
}

std::vector<Store::HistoryRow> SqliteStore::GameHistory(int64_t id) {
  std::lock_guard lock(mutex_);
  Statement stmt(db_, "SELECT turn, state, at FROM game_history WHERE game_id = ?1 ORDER BY turn");
  stmt.Bind(1, id);
  std::vector<HistoryRow> rows;
  while (stmt.Step() == SQLITE_ROW) {
    HistoryRow& row = rows.emplace_back();
    row.turn = static_cast<int32_t>(stmt.Int(0));
    row.state = stmt.Text(1);
    row.at = stmt.Int(2);
  }
  return rows;
}

// Deletes the stored turns of ended games but keeps the games themselves. A game's age is taken
// from the start of its last turn. The result counts deleted turns rather than games, and is 0 on
// failure.
int64_t SqliteStore::PruneHistory(int64_t before) {
  std::lock_guard lock(mutex_);
  // Status 2 finished, 3 closed.
  Statement prune(db_, "DELETE FROM game_history WHERE game_id IN (SELECT id FROM games "
                       "WHERE status IN (2, 3) AND turn_started < ?1)");
  if (!prune.Bind(1, before).Run()) return 0;
  return sqlite3_changes(db_);
}

// Removes accounts at activation 0 that show no activity since `idleSince`, and returns their ids.
// An account is spared if it was created, seen in a session or seated in a newly made game at that
// time or later, or if it sits in a waiting or running game. With `idleSince` 1000, a last_seen of
// 1000 keeps the account and 999 does not.
std::vector<int64_t> SqliteStore::RemoveIdleGuests(int64_t idleSince) {
  std::lock_guard lock(mutex_);
  Transaction tx(db_);
  if (!tx.Open()) return {};
  Statement find(db_, R"sql(
SELECT id FROM accounts a WHERE activation = 0 AND created < ?1
  AND NOT EXISTS (SELECT 1 FROM sessions s WHERE s.account_id = a.id AND s.last_seen >= ?1)
  AND NOT EXISTS (SELECT 1 FROM game_seats gs JOIN games g ON g.id = gs.game_id
                  WHERE gs.account_id = a.id AND (g.created >= ?1 OR g.status IN (0, 1))))sql");
  find.Bind(1, idleSince);
  // The ids are collected before anything is deleted, so the query is not reading tables that the
  // loop below changes.
  std::vector<int64_t> ids;
  while (find.Step() == SQLITE_ROW)
    ids.push_back(find.Int(0));
  for (const int64_t id : ids) {
    // Their statistics, lists, sign-ins, sessions and tokens go with them (ON DELETE CASCADE).
    Statement remove(db_, "DELETE FROM accounts WHERE id = ?1");
    // One failed delete gives up the whole batch: the rollback restores the accounts already
    // removed, and the empty result matches that.
    if (!remove.Bind(1, id).Run()) return {};
  }
  if (!tx.Commit()) return {};
  // The cache is cleared only once the deletion is final. mutex_ is still held, so an account
  // dropped here can be read again only from the database, where it is gone.
  for (const int64_t id : ids)
    ForgetAccount(id);
  return ids;
}

} // namespace durak::server
