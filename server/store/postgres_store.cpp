/*
 * Keeps accounts, tokens, sessions, friends, chat and scores in PostgreSQL. Open connects a pool,
 * brings the schema up to date and, if asked, starts a listener on a connection of its own; the
 * query methods then take a pooled connection, run a statement or a transaction, and turn the rows
 * into plain values. Accounts read by id are also kept in memory, which ListenerConnected switches
 * on and ListenerLost off, since a kept copy is only good while notices of other servers' changes
 * arrive. Methods that change an account forget its kept copy after the write.
 */
#include "server/store/postgres_store.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <random>
#include <utility>

#include "server/log.h"
#include "server/store/postgres_sql.h"
#include "server/store/secrets.h"

namespace durak::server {

using namespace pg;

namespace {

// Schema steps by version; step i moves the version from i to i + 1. Only ever append.
constexpr const char* kMigrations[] = {
    R"sql(
CREATE TABLE accounts (
  id BIGSERIAL PRIMARY KEY,
  name TEXT NOT NULL DEFAULT '',
  email TEXT UNIQUE,
  password_hash TEXT NOT NULL DEFAULT '',
  activation INTEGER NOT NULL DEFAULT 0,
  verify INTEGER NOT NULL DEFAULT 0,
  gametoken TEXT NOT NULL,
  regtoken TEXT NOT NULL,
  avatar TEXT NOT NULL DEFAULT '',
  created BIGINT NOT NULL
);
CREATE TABLE statistics (
  account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  scorename TEXT NOT NULL,
  data TEXT NOT NULL,
  PRIMARY KEY (account_id, scorename)
);
CREATE TABLE score_ranks (
  account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  scorename TEXT NOT NULL,
  field INTEGER NOT NULL,
  exp INTEGER NOT NULL,
  PRIMARY KEY (account_id, scorename, field)
);
CREATE INDEX score_ranks_top ON score_ranks(scorename, field, exp);
CREATE TABLE friends (
  account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  friend_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  created BIGINT NOT NULL,
  PRIMARY KEY (account_id, friend_id)
);
CREATE TABLE likes (
  account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  liker_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  created BIGINT NOT NULL,
  PRIMARY KEY (account_id, liker_id)
);
CREATE TABLE device_signins (
  id BIGSERIAL PRIMARY KEY,
  account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  version TEXT NOT NULL,
  gamename TEXT NOT NULL,
  at BIGINT NOT NULL
);
CREATE INDEX device_signins_account ON device_signins(account_id);
CREATE TABLE sessions (
  account_id BIGINT PRIMARY KEY REFERENCES accounts(id) ON DELETE CASCADE,
  game_id TEXT NOT NULL DEFAULT '-1',
  last_seen BIGINT NOT NULL,
  closed INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE games (
  id BIGSERIAL PRIMARY KEY,
  gamename TEXT NOT NULL,
  settings TEXT NOT NULL,
  state TEXT NOT NULL,
  turn INTEGER NOT NULL DEFAULT 0,
  turn_started BIGINT NOT NULL,
  status INTEGER NOT NULL DEFAULT 0,
  created BIGINT NOT NULL
);
CREATE INDEX games_status ON games(gamename, status);
CREATE TABLE game_seats (
  game_id BIGINT NOT NULL REFERENCES games(id) ON DELETE CASCADE,
  seat INTEGER NOT NULL,
  account_id BIGINT REFERENCES accounts(id) ON DELETE SET NULL,
  status INTEGER NOT NULL DEFAULT 1,
  last_seen BIGINT NOT NULL DEFAULT 0,
  PRIMARY KEY (game_id, seat)
);
CREATE INDEX game_seats_account ON game_seats(account_id);
CREATE TABLE game_history (
  game_id BIGINT NOT NULL REFERENCES games(id) ON DELETE CASCADE,
  turn INTEGER NOT NULL,
  state TEXT NOT NULL,
  at BIGINT NOT NULL,
  PRIMARY KEY (game_id, turn)
);
CREATE TABLE chat (
  id BIGSERIAL PRIMARY KEY,
  game_id BIGINT NOT NULL REFERENCES games(id) ON DELETE CASCADE,
  from_id BIGINT REFERENCES accounts(id) ON DELETE SET NULL,
  to_id BIGINT REFERENCES accounts(id) ON DELETE SET NULL,
  text TEXT NOT NULL,
  at BIGINT NOT NULL
);
CREATE INDEX chat_game ON chat(game_id, id);
CREATE TABLE complaints (
  id BIGSERIAL PRIMARY KEY,
  from_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  to_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  at BIGINT NOT NULL
);
CREATE INDEX complaints_pair ON complaints(from_id, to_id, at);
CREATE TABLE confirmations (
  token TEXT PRIMARY KEY,
  account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  kind INTEGER NOT NULL,
  password_hash TEXT NOT NULL DEFAULT '',
  expires BIGINT NOT NULL,
  used INTEGER NOT NULL DEFAULT 0,
  created BIGINT NOT NULL DEFAULT 0
);
CREATE INDEX confirmations_account ON confirmations(account_id, kind, created);
CREATE TABLE web_sessions (
  token_hash TEXT PRIMARY KEY,
  account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  csrf TEXT NOT NULL,
  expires BIGINT NOT NULL
);
CREATE INDEX web_sessions_expires ON web_sessions(expires);
CREATE TABLE device_tokens (
  id BIGSERIAL,
  token_hash TEXT PRIMARY KEY,
  account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  kind INTEGER NOT NULL,
  created BIGINT NOT NULL
);
CREATE INDEX device_tokens_account ON device_tokens(account_id, kind, created);
)sql",
    // Several servers on one database: every write of a game counts up its revision and is made
    // only against the one it was decided at; the due time of its server work is where the
    // servers claim it; each seat's credit is kept once per game; when a player was last seen
    // and which messages reached whom is kept for whichever server looks next. The servers hear
    // of changed games, chat and accounts through notices sent on commit.
    R"sql(
ALTER TABLE games ADD COLUMN revision BIGINT NOT NULL DEFAULT 0;
ALTER TABLE games ADD COLUMN due_at DOUBLE PRECISION;
CREATE INDEX games_due ON games(due_at) WHERE status <> 3;
CREATE TABLE score_credits (
  game_id BIGINT NOT NULL REFERENCES games(id) ON DELETE CASCADE,
  seat INTEGER NOT NULL,
  account_id BIGINT REFERENCES accounts(id) ON DELETE SET NULL,
  PRIMARY KEY (game_id, seat)
);
CREATE TABLE seat_seen (
  game_id BIGINT NOT NULL REFERENCES games(id) ON DELETE CASCADE,
  account_id BIGINT NOT NULL,
  at DOUBLE PRECISION NOT NULL,
  PRIMARY KEY (game_id, account_id)
);
CREATE TABLE chat_deliveries (
  chat_id BIGINT NOT NULL REFERENCES chat(id) ON DELETE CASCADE,
  account_id BIGINT NOT NULL,
  PRIMARY KEY (chat_id, account_id)
);
CREATE FUNCTION durak_game_written() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  PERFORM pg_notify('durak_games', NEW.id || ' ' || NEW.revision);
  RETURN NULL;
END $$;
CREATE TRIGGER games_written AFTER UPDATE OF revision ON games
  FOR EACH ROW EXECUTE FUNCTION durak_game_written();
CREATE FUNCTION durak_chat_posted() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  PERFORM pg_notify('durak_chat', NEW.game_id || ' ' || NEW.id);
  RETURN NULL;
END $$;
CREATE TRIGGER chat_posted AFTER INSERT ON chat FOR EACH ROW EXECUTE FUNCTION durak_chat_posted();
CREATE FUNCTION durak_account_changed() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  PERFORM pg_notify('durak_accounts', OLD.id::TEXT);
  RETURN NULL;
END $$;
CREATE TRIGGER account_changed AFTER UPDATE OR DELETE ON accounts
  FOR EACH ROW EXECUTE FUNCTION durak_account_changed();
CREATE FUNCTION durak_device_token_changed() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  PERFORM pg_notify('durak_accounts', COALESCE(NEW.account_id, OLD.account_id)::TEXT);
  RETURN NULL;
END $$;
CREATE TRIGGER device_token_changed AFTER INSERT OR UPDATE OR DELETE ON device_tokens
  FOR EACH ROW EXECUTE FUNCTION durak_device_token_changed();
)sql",
    // A game's due work is leased to one server at a time: the one that wrote the game last, or
    // one that claimed it once the lease ran out. The notice of a written game is sent by the
    // write itself, with what it changed when that fits in a notice.
    R"sql(
ALTER TABLE games ADD COLUMN lease_holder BIGINT;
ALTER TABLE games ADD COLUMN lease_until DOUBLE PRECISION;
DROP TRIGGER games_written ON games;
DROP FUNCTION durak_game_written();
)sql",
};
// A new step does not compile until kSchemaVersion is raised with it, so Migrate's loop cannot
// stop short of the last step or run past the array.
static_assert(std::size(kMigrations) == PostgresStore::kSchemaVersion);

// Servers that start together migrate one after the other; any number will do that no other
// user of the database takes.
constexpr const char* kMigrationLock = "SELECT pg_advisory_lock(4711240001)";
// The lock belongs to the connection, not to a transaction, so it stays held across the commits of
// several steps until this statement runs or the connection ends.
constexpr const char* kMigrationUnlock = "SELECT pg_advisory_unlock(4711240001)";

// Brings the schema from the version the database records to kSchemaVersion, one transaction per
// step, while other servers wait at the lock. A database at version 1 runs kMigrations[1] and
// kMigrations[2] and ends at 3; one already at 3 runs none. On false, error holds the reason.
bool Migrate(PGconn* db, std::string& error) {
  // The message is copied before the unlock is run, because the next command on the connection
  // replaces it.
  const auto fail = [&] {
    error = PQerrorMessage(db);
    Run(db, kMigrationUnlock);
    return false;
  };
  if (!Run(db, kMigrationLock).Ok()) return fail();
  if (!Run(db, "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)").Ok())
    return fail();
  // MAX over an empty table is NULL, which COALESCE turns into 0, so a new database starts with
  // the first step.
  Result read = Run(db, "SELECT COALESCE(MAX(version), 0) FROM schema_version");
  if (read.Rows() != 1) return fail();
  int version = static_cast<int>(read.Int(0, 0));
  // A newer server has already changed the tables in ways this one does not know, so it refuses to
  // start on them rather than write to them.
  if (version > PostgresStore::kSchemaVersion) {
    Run(db, kMigrationUnlock);
    error = "database schema version " + std::to_string(version) + " is newer than this server's " +
            std::to_string(PostgresStore::kSchemaVersion);
    return false;
  }
  for (; version < PostgresStore::kSchemaVersion; ++version) {
    Transaction tx(db);
    // A step is several statements without values, which only the simple protocol runs.
    Result step(PQexec(db, kMigrations[version]));
    // The version row is replaced in the same transaction as the step itself. A step that fails
    // halfway leaves neither its tables nor its version behind, and the next start tries it again
    // from the same place.
    if (!tx.Open() || !step.Ok() || !Run(db, "DELETE FROM schema_version").Ok() ||
        !Run(db, "INSERT INTO schema_version (version) VALUES ($1)", {P(version + 1)}).Ok() ||
        !tx.Commit()) {
      return fail();
    }
    LogEvent("schema_migrated", {{"version", std::to_string(version + 1)}});
  }
  Run(db, kMigrationUnlock);
  return true;
}

// ReadAccount reads these by position, so a column added, removed or moved here has to be changed
// there too. The last one joins the account's token hashes of kind 1 with spaces, and is empty
// when it has none.
constexpr const char* kAccountColumns =
    "id, name, COALESCE(email, ''), password_hash, activation, verify, gametoken, regtoken, "
    "avatar, created, COALESCE((SELECT string_agg(token_hash, ' ') FROM device_tokens d "
    "WHERE d.account_id = accounts.id AND d.kind = 1), '')";

// Takes the row selected with kAccountColumns. No row and a failed query both give nullopt,
// because Rows() is 0 for a failed result.
std::optional<Account> ReadAccount(const Result& rows) {
  if (rows.Rows() != 1) return std::nullopt;
  Account account;
  account.id = rows.Int(0, 0);
  account.name = rows.Text(0, 1);
  account.email = rows.Text(0, 2);
  account.passwordHash = rows.Text(0, 3);
  account.activation = static_cast<int32_t>(rows.Int(0, 4));
  account.verify = static_cast<int32_t>(rows.Int(0, 5));
  account.gametoken = rows.Text(0, 6);
  account.regtoken = rows.Text(0, 7);
  account.avatar = rows.Text(0, 8);
  account.created = rows.Int(0, 9);
  const std::string devices = rows.Text(0, 10);
  // Splits the hashes at the spaces. For "ab cd" the first round takes 0 to 2 and goes on at 3;
  // the second finds no space, so min turns npos into the length 5, takes "cd" and moves to 6,
  // which ends the loop. An empty text gives no tokens.
  for (std::size_t at = 0; at < devices.size();) {
    const std::size_t end = std::min(devices.find(' ', at), devices.size());
    account.deviceRegtokens.push_back(devices.substr(at, end - at));
    at = end + 1;
  }
  return account;
}

// Account ids come from a BIGSERIAL and start at 1, so 0 or less stands for nobody. It has to be
// sent as NULL, since the foreign key would turn down an id without an account.
Param Nullable(int64_t id) {
  return id > 0 ? P(id) : std::nullopt;
}

// Tells a refused insert from a failed one. ON CONFLICT DO NOTHING and WHERE NOT EXISTS succeed
// with no row changed, which means Already; an error, such as an account id that does not exist,
// means Failed.
Store::Added AddedOf(const Result& result) {
  if (!result.Ok()) return Store::Added::Failed;
  return result.Changed() == 1 ? Store::Added::New : Store::Added::Already;
}

} // namespace

// Returns nullptr with error set when a connection or the migration fails, and the store built so
// far then closes what it had opened. A listener that cannot connect does not fail the call: it
// reports itself lost and tries again on its own thread.
std::unique_ptr<PostgresStore> PostgresStore::Open(const std::string& conninfo, int connections,
                                                   bool listening, std::string& error) {
  std::unique_ptr<PostgresStore> store(new PostgresStore());
  for (int i = 0; i < std::max(connections, 1); ++i) {
    PGconn* db = PQconnectdb(conninfo.c_str());
    // Recorded before its status is checked, because even a failed PGconn has to be finished, and
    // the destructor does that for everything in all_. Only working connections go on to idle_.
    store->all_.push_back(db);
    if (PQstatus(db) != CONNECTION_OK) {
      error = db ? PQerrorMessage(db) : "cannot connect";
      return nullptr;
    }
    store->idle_.push_back(db);
  }
  if (!Migrate(store->all_.front(), error)) return nullptr;
  // Unlike any other server's that shares the database, and never 0 (nobody).
  std::random_device random;
  do {
    // Two 32-bit draws make 64 bits, and the shift by 2 leaves 62, so the id is at most 2^62 - 1
    // and stays positive as an int64_t.
    store->serverId_ = static_cast<int64_t>(((uint64_t{random()} << 32) | random()) >> 2);
  } while (store->serverId_ == 0);
  if (listening) {
    // The callbacks keep a plain pointer, which stays good when the unique_ptr is moved to the
    // caller. The listener makes its first connection inside its constructor, so ListenerConnected
    // or ListenerLost already runs here, before listening_ is set; neither may rely on that
    // member.
    PostgresStore* self = store.get();
    store->listening_ = std::make_unique<PostgresListener>(
        conninfo,
        std::vector<std::string>{"durak_accounts", "durak_games", "durak_chat", "durak_seen"},
        [self](std::string_view channel, std::string_view payload) {
          self->Notified(channel, payload);
        },
        [self] { self->ListenerConnected(); }, [self] { self->ListenerLost(); });
  }
  return store;
}

PostgresStore::~PostgresStore() {
  // Goes first, because it joins the listener's thread. That thread may be inside Notified, and it
  // calls ListenerLost on its way out, so the mutexes, the cache and the listener callbacks must
  // still exist.
  listening_.reset();
  for (PGconn* db : all_)
    PQfinish(db);
}

namespace {

// Accepts the text only when all of it is one number: "12" gives 12, while an empty text, "12x" or
// a value too large for int64_t gives nullopt.
std::optional<int64_t> Number(std::string_view text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "<number> <number>", as the notices of chat carry them.
std::optional<std::pair<int64_t, int64_t>> TwoNumbers(std::string_view text) {
  const std::size_t space = text.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const std::optional<int64_t> first = Number(text.substr(0, space));
  // Everything after the first space has to be the second number, so "17 204" gives 17 and 204 but
  // "17 204 5" gives nothing.
  const std::optional<int64_t> second = Number(text.substr(space + 1));
  if (!first || !second) return std::nullopt;
  return std::pair(*first, *second);
}

} // namespace

// Runs on the listener's thread for each notice. A notice of an account only drops the kept copy,
// and the next read fetches the new row. Games and seen notices go to their own handlers before
// the chat format is tried, and a payload that cannot be read is ignored.
void PostgresStore::Notified(std::string_view channel, std::string_view payload) {
  if (channel == "durak_accounts") {
    if (const std::optional<int64_t> id = Number(payload)) ForgetAccount(*id);
    return;
  }
  if (channel == "durak_games") return GameNoticed(payload);
  if (channel == "durak_seen") return SeenNoticed(payload);
  const auto numbers = TwoNumbers(payload);
  if (!numbers) return;
  // The callback runs with the mutex held, so Listen cannot replace the listener in the middle of
  // a call. The price is that a slow callback holds up both Listen and the notices behind it.
  std::lock_guard lock(listenerMutex_);
  if (channel == "durak_chat" && listener_.chatPosted)
    listener_.chatPosted(numbers->first, numbers->second);
}

// Called after every connection the listener makes, the first one and later ones alike. Changes
// made while nobody listened were never announced, so all kept accounts are dropped, and missed
// tells the user of the store to look again for itself.
void PostgresStore::ListenerConnected() {
  reachable_ = true;
  {
    std::lock_guard lock(accountsMutex_);
    accounts_.clear();
    // Also turns away reads that are under way: one that began before the connection may hold a
    // row whose change was never announced, and ReadAccountById sees by this counter that it must
    // not keep it.
    ++forgotten_;
    cacheAccounts_ = true;
  }
  std::lock_guard lock(listenerMutex_);
  if (listener_.missed) listener_.missed();
}

// Without notices a change made by another server would go unseen, so nothing is kept until the
// listener is back, and every account is read from the database.
void PostgresStore::ListenerLost() {
  reachable_ = false;
  std::lock_guard lock(accountsMutex_);
  cacheAccounts_ = false;
  accounts_.clear();
  ++forgotten_;
}

void PostgresStore::Listen(Listener listener) {
  std::lock_guard lock(listenerMutex_);
  listener_ = std::move(listener);
}

// Has to be called after the write, not before it: otherwise a read in between could fetch the old
// row and keep it. The counter goes up even if the account was not in memory, since another thread
// may be reading it right now.
void PostgresStore::ForgetAccount(int64_t id) {
  std::lock_guard lock(accountsMutex_);
  accounts_.erase(id);
  ++forgotten_;
}

// Waits without a time limit until a connection is idle. Code that still holds a lease must not
// call a method that takes another: in a pool of one it would wait for itself.
PostgresStore::Lease PostgresStore::Take() {
  std::unique_lock lock(mutex_);
  returned_.wait(lock, [this] { return !idle_.empty(); });
  PGconn* db = idle_.back();
  idle_.pop_back();
  // Unlocked before the status check, because making a connection again can take long and other
  // threads should still be able to take and give back theirs.
  lock.unlock();
  // A connection the database dropped (a restart, a network cut) is made again before use.
  if (PQstatus(db) != CONNECTION_OK) PQreset(db);
  return Lease(*this, db);
}

// One connection came back, so waking one waiter is enough. The waiter checks idle_ again under
// the lock, so it does no harm if another thread takes the connection first.
void PostgresStore::Give(PGconn* db) {
  {
    std::lock_guard lock(mutex_);
    idle_.push_back(db);
  }
  returned_.notify_one();
}

// Accounts.

std::optional<Account> PostgresStore::ReadAccountById(int64_t id) {
  // Reads the database even when the account is in memory, and keeps what it found. The counter is
  // noted before the query: if it is 7 here and a rename makes it 8 while the row is on its way,
  // the row is still returned but not kept, as it may show the old name.
  uint64_t forgotten = 0;
  {
    std::lock_guard lock(accountsMutex_);
    forgotten = forgotten_;
  }
  Lease db = Take();
  const std::string sql = std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE id = $1";
  std::optional<Account> account = ReadAccount(Run(db, sql.c_str(), {P(id)}));
  if (account) {
    std::lock_guard lock(accountsMutex_);
    // Bounded; dropping them all now and then costs one read per account.
    constexpr std::size_t kMaxCachedAccounts = 200000;
    if (accounts_.size() >= kMaxCachedAccounts) accounts_.clear();
    if (cacheAccounts_ && forgotten == forgotten_) accounts_[id] = *account;
  }
  return account;
}

// Answers from memory if it can, with a copy, so the caller holds nothing that a later
// ForgetAccount could pull away. Unknown ids are not remembered, so each question about one goes
// to the database.
std::optional<Account> PostgresStore::AccountById(int64_t id) {
  {
    std::lock_guard lock(accountsMutex_);
    if (auto it = accounts_.find(id); it != accounts_.end()) return it->second;
  }
  return ReadAccountById(id);
}

namespace {

// The comparison stands on the left of ||, so it is made for every device even after a match. With
// the operands swapped, the work done would depend on which token fitted.
bool RegtokenOf(const Account& account, std::string_view regtoken) {
  bool found = TokensEqual(regtoken, account.regtoken);
  for (const std::string& device : account.deviceRegtokens)
    found = TokensEqual(regtoken, device) || found;
  return found;
}

} // namespace

// Only a match in memory is final; a mismatch is checked against the database before it is
// refused. A wrong token therefore costs a query each time, and the fresh row it reads also
// replaces the kept one.
bool PostgresStore::RegtokenMatches(int64_t id, std::string_view regtoken) {
  if (regtoken.empty()) return false;
  {
    std::lock_guard lock(accountsMutex_);
    auto it = accounts_.find(id);
    if (it != accounts_.end() && RegtokenOf(it->second, regtoken)) return true;
  }
  // Not in memory, or a token that another server has only just handed out: the database says.
  const std::optional<Account> account = ReadAccountById(id);
  return account && RegtokenOf(*account, regtoken);
}

// Adds a token and keeps only the newest ones of that account and kind. With keep at 3 and three
// tokens stored, the fourth pushes out the oldest; tokens of the same second are ordered by id.
// The insert comes first so that the new token counts towards the limit. A hash that is already
// stored violates the primary key, and nothing changes.
bool PostgresStore::AddDeviceToken(int64_t id, TokenKind kind, std::string_view hash, int64_t now,
                                   int keep) {
  Lease db = Take();
  // Declared after the lease, so it is destroyed before it: a rollback still runs while the
  // connection belongs to this call. The other methods with a transaction depend on the same
  // order.
  Transaction tx(db);
  const Param k = P(int64_t{static_cast<int32_t>(kind)});
  const bool added =
      tx.Open() &&
      Run(db,
          "INSERT INTO device_tokens (token_hash, account_id, kind, created) "
          "VALUES ($1, $2, $3, $4)",
          {P(hash), P(id), k, P(now)})
          .Ok() &&
      Run(db,
          "DELETE FROM device_tokens WHERE account_id = $1 AND kind = $2 AND token_hash NOT IN "
          "(SELECT token_hash FROM device_tokens WHERE account_id = $1 AND kind = $2 "
          "ORDER BY created DESC, id DESC LIMIT $3)",
          {P(id), k, P(int64_t{keep})})
          .Ok() &&
      tx.Commit();
  ForgetAccount(id);
  return added;
}

// Tries the account's own token first, then those of its devices, which for this kind are not part
// of the kept account. AccountById may need a connection itself, so it has finished before this
// method takes one.
bool PostgresStore::GametokenMatches(int64_t id, std::string_view gametoken) {
  if (gametoken.empty()) return false;
  const std::optional<Account> account = AccountById(id);
  if (!account) return false;
  if (TokensEqual(gametoken, account->gametoken)) return true;
  // A hash is the key, so the lookup's time says nothing about the token.
  Lease db = Take();
  return Run(db,
             "SELECT 1 FROM device_tokens WHERE token_hash = $1 AND account_id = $2 AND kind = $3",
             {P(gametoken), P(id), P(int64_t{static_cast<int32_t>(TokenKind::Game)})})
             .Rows() == 1;
}

// The match is exact, so the caller has to pass the address in the same form in which it was
// stored. An account found this way is not kept in memory.
std::optional<Account> PostgresStore::AccountByEmail(std::string_view email) {
  if (email.empty()) return std::nullopt;
  Lease db = Take();
  const std::string sql =
      std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE email = $1";
  return ReadAccount(Run(db, sql.c_str(), {P(email)}));
}

// An empty address is stored as NULL, because UNIQUE lets any number of NULLs stand side by side
// while a second empty text would conflict. An address already in use makes the insert return no
// row, so it gives nullopt just as an error does.
std::optional<int64_t> PostgresStore::CreateAccount(const NewAccount& account) {
  Lease db = Take();
  Result made = Run(db,
                    "INSERT INTO accounts (name, email, password_hash, activation, gametoken, "
                    "regtoken, created) VALUES ($1, $2, $3, $4, $5, $6, "
                    "EXTRACT(EPOCH FROM now())::BIGINT) ON CONFLICT (email) DO NOTHING "
                    "RETURNING id",
                    {P(account.name), account.email.empty() ? std::nullopt : P(account.email),
                     P(account.passwordHash), P(int64_t{account.activation}), P(account.gametoken),
                     P(account.regtoken)});
  if (made.Rows() != 1) return std::nullopt;
  return made.Int(0, 0);
}

// True means that the statement ran, also when no account has the id. SetTokens and SetAvatar
// differ: they need a changed row.
bool PostgresStore::RenameAccount(int64_t id, std::string_view name) {
  Lease db = Take();
  const bool renamed =
      Run(db, "UPDATE accounts SET name = $2 WHERE id = $1", {P(id), P(name)}).Ok();
  ForgetAccount(id);
  return renamed;
}

// An empty token leaves the stored one as it is, so either can be replaced alone. One statement
// sets both, so no reader sees a new regtoken beside an old gametoken when both are changed.
bool PostgresStore::SetTokens(int64_t id, std::string_view regtoken, std::string_view gametoken) {
  Lease db = Take();
  const bool set =
      Run(db,
          "UPDATE accounts SET regtoken = CASE WHEN $2 = '' THEN regtoken ELSE $2 END, "
          "gametoken = CASE WHEN $3 = '' THEN gametoken ELSE $3 END WHERE id = $1",
          {P(id), P(regtoken), P(gametoken)})
          .Changed() == 1;
  ForgetAccount(id);
  return set;
}

bool PostgresStore::SetAvatar(int64_t id, std::string_view file) {
  Lease db = Take();
  const bool set =
      Run(db, "UPDATE accounts SET avatar = $2 WHERE id = $1", {P(id), P(file)}).Changed() == 1;
  ForgetAccount(id);
  return set;
}

bool PostgresStore::RecordSignIn(int64_t id, std::string_view version, std::string_view gamename,
                                 int64_t now) {
  Lease db = Take();
  return Run(db,
             "INSERT INTO device_signins (account_id, version, gamename, at) "
             "VALUES ($1, $2, $3, $4)",
             {P(id), P(version), P(gamename), P(now)})
      .Ok();
}

// Each account has one row, written on the first call and overwritten afterwards. Setting closed
// back to 0 opens a session again that CloseSession had ended.
bool PostgresStore::TouchSession(int64_t id, std::string_view gameId, int64_t now) {
  Lease db = Take();
  return Run(db,
             "INSERT INTO sessions (account_id, game_id, last_seen, closed) VALUES ($1, $2, $3, 0) "
             "ON CONFLICT (account_id) DO UPDATE SET game_id = excluded.game_id, "
             "last_seen = excluded.last_seen, closed = 0",
             {P(id), P(gameId), P(now)})
      .Ok();
}

// Only changes a row that exists; an account that never had a session gets none and the result is
// still true. The '-1' is the column's default, the value of a session without a game.
bool PostgresStore::CloseSession(int64_t id, int64_t now) {
  Lease db = Take();
  return Run(db,
             "UPDATE sessions SET closed = 1, last_seen = $2, game_id = '-1' "
             "WHERE account_id = $1",
             {P(id), P(now)})
      .Ok();
}

namespace {

// Takes the connection rather than a lease of its own, so that ReplaceConfirmation can run it
// inside its transaction.
bool InsertConfirmation(PGconn* db, const Confirmation& c) {
  return Run(db,
             "INSERT INTO confirmations (token, account_id, kind, password_hash, expires, created) "
             "VALUES ($1, $2, $3, $4, $5, $6)",
             {P(c.token), P(c.accountId), P(int64_t{static_cast<int32_t>(c.kind)}),
              P(c.passwordHash), P(c.expires), P(c.created)})
      .Ok();
}

} // namespace

bool PostgresStore::AddConfirmation(const Confirmation& confirmation) {
  Lease db = Take();
  return InsertConfirmation(db, confirmation);
}

// Older confirmations of the same kind are marked used instead of deleted, so that
// LastConfirmation still finds when they were made. If the insert fails, the rollback makes the
// older ones valid again.
bool PostgresStore::ReplaceConfirmation(const Confirmation& confirmation) {
  Lease db = Take();
  Transaction tx(db);
  return tx.Open() &&
         Run(db, "UPDATE confirmations SET used = 1 WHERE account_id = $1 AND kind = $2",
             {P(confirmation.accountId), P(int64_t{static_cast<int32_t>(confirmation.kind)})})
             .Ok() &&
         InsertConfirmation(db, confirmation) && tx.Commit();
}

// Only looks and leaves the token usable; Confirm is what spends it. Both need expires to be later
// than now, so a token that expires at 100 is no longer found at 100.
std::optional<Confirmation> PostgresStore::FindConfirmation(std::string_view token, int64_t now) {
  Lease db = Take();
  Result found = Run(db,
                     "SELECT account_id, kind, password_hash, expires, created FROM confirmations "
                     "WHERE token = $1 AND used = 0 AND expires > $2",
                     {P(token), P(now)});
  if (found.Rows() != 1) return std::nullopt;
  return Confirmation{
      std::string(token), found.Int(0, 0), static_cast<ConfirmationKind>(found.Int(0, 1)),
      found.Text(0, 2),   found.Int(0, 3), found.Int(0, 4)};
}

std::optional<int64_t> PostgresStore::LastConfirmation(int64_t accountId, ConfirmationKind kind) {
  Lease db = Take();
  Result found =
      Run(db, "SELECT MAX(created) FROM confirmations WHERE account_id = $1 AND kind = $2",
          {P(accountId), P(int64_t{static_cast<int32_t>(kind)})});
  // MAX returns one row even when nothing matched, with NULL in it. Without the Null check that
  // would be read as 0, a time instead of "none yet".
  if (found.Rows() != 1 || found.Null(0, 0)) return std::nullopt;
  return found.Int(0, 0);
}

// Spends a token and carries out what it stands for in one transaction. Each return before the
// commit rolls back, the used mark included, so after a failed update the same link can be opened
// again.
std::optional<ConfirmationKind> PostgresStore::Confirm(std::string_view token, int64_t now,
                                                       std::string_view newRegtoken,
                                                       std::string_view newGametoken) {
  Lease db = Take();
  Transaction tx(db);
  if (!tx.Open()) return std::nullopt;
  // Marked used first, in the same statement that finds it: of two opens at once, one wins.
  Result found = Run(db,
                     "UPDATE confirmations SET used = 1 WHERE token = $1 AND used = 0 AND "
                     "expires > $2 RETURNING account_id, kind, password_hash",
                     {P(token), P(now)});
  if (found.Rows() != 1) return std::nullopt;
  const Param account = P(found.Int(0, 0));
  const auto kind = static_cast<ConfirmationKind>(found.Int(0, 1));
  // Only an account that is still waiting moves from 1 to 2. If it is already at 2, no row
  // changes, and the confirmation still succeeds.
  if (kind == ConfirmationKind::Registration) {
    if (!Run(db, "UPDATE accounts SET activation = 2 WHERE id = $1 AND activation = 1", {account})
             .Ok())
      return std::nullopt;
  } else if (kind == ConfirmationKind::PasswordReset) {
    // Opening the reset link also proves the address, so an unconfirmed account is confirmed.
    if (!Run(db,
             "UPDATE accounts SET password_hash = $2, regtoken = $3, gametoken = $4, "
             "activation = GREATEST(activation, 2) WHERE id = $1",
             {account, P(found.Text(0, 2)), P(newRegtoken), P(newGametoken)})
             .Ok() ||
        !Run(db, "DELETE FROM web_sessions WHERE account_id = $1", {account}).Ok() ||
        !Run(db, "DELETE FROM device_tokens WHERE account_id = $1", {account}).Ok())
      return std::nullopt;
  } else {
    // A kind not handled here changes nothing, and its token stays unused because the transaction
    // is rolled back.
    return std::nullopt;
  }
  if (!tx.Commit()) return std::nullopt;
  // Only after the commit: until then other connections still read the old tokens, and a copy kept
  // in between would outlive this call's forgetting.
  ForgetAccount(found.Int(0, 0));
  return kind;
}

bool PostgresStore::AddWebSession(std::string_view tokenHash, const WebSession& session,
                                  int64_t now) {
  Lease db = Take();
  // Expired sessions are swept whenever a new one is added. The result is not looked at, since
  // FindWebSession checks the expiry itself and a sweep that failed only leaves rows for the next
  // one.
  Run(db, "DELETE FROM web_sessions WHERE expires <= $1", {P(now)});
  return Run(db,
             "INSERT INTO web_sessions (token_hash, account_id, csrf, expires) "
             "VALUES ($1, $2, $3, $4)",
             {P(tokenHash), P(session.accountId), P(session.csrf), P(session.expires)})
      .Ok();
}

std::optional<Store::WebSession> PostgresStore::FindWebSession(std::string_view tokenHash,
                                                               int64_t now) {
  Lease db = Take();
  Result found = Run(db,
                     "SELECT account_id, csrf, expires FROM web_sessions "
                     "WHERE token_hash = $1 AND expires > $2",
                     {P(tokenHash), P(now)});
  if (found.Rows() != 1) return std::nullopt;
  return WebSession{found.Int(0, 0), found.Text(0, 1), found.Int(0, 2)};
}

bool PostgresStore::DropWebSession(std::string_view tokenHash) {
  Lease db = Take();
  return Run(db, "DELETE FROM web_sessions WHERE token_hash = $1", {P(tokenHash)}).Ok();
}

// Removes accounts with activation 0 that were made before idleSince and show no sign of use
// since: no session seen from then on, and no seat in a game that is newer or has status 0 or 1.
// With idleSince at 1000, a guest made at 500 and last seen at 999 goes, while one seen at 1000
// stays. The ids are returned so that the caller can drop what it holds on them.
std::vector<int64_t> PostgresStore::RemoveIdleGuests(int64_t idleSince) {
  Lease db = Take();
  // Their statistics, lists, sign-ins, sessions and tokens go with them (ON DELETE CASCADE).
  Result removed = Run(db, R"sql(
DELETE FROM accounts a WHERE activation = 0 AND created < $1
  AND NOT EXISTS (SELECT 1 FROM sessions s WHERE s.account_id = a.id AND s.last_seen >= $1)
  AND NOT EXISTS (SELECT 1 FROM game_seats gs JOIN games g ON g.id = gs.game_id
                  WHERE gs.account_id = a.id AND (g.created >= $1 OR g.status IN (0, 1)))
RETURNING id)sql",
                       {P(idleSince)});
  std::vector<int64_t> ids;
  for (int i = 0; i < removed.Rows(); ++i) {
    ids.push_back(removed.Int(i, 0));
    ForgetAccount(ids.back());
  }
  return ids;
}

// Friends, likes, complaints and chat.

namespace {

// A failed query has no rows, so it gives an empty list, the same as an account with no entries.
std::vector<int32_t> Ids(const Result& rows) {
  std::vector<int32_t> ids;
  for (int i = 0; i < rows.Rows(); ++i)
    ids.push_back(static_cast<int32_t>(rows.Int(i, 0)));
  return ids;
}

} // namespace

// The table is joined with itself, so only requests made in both directions count. Rows (1, 2)
// from 100 and (2, 1) from 300 make 2 a friend of 1 since 300, the later of the two; a row (1, 3)
// without its counterpart is an open request and is left out.
std::vector<int32_t> PostgresStore::Friends(int64_t id) {
  Lease db = Take();
  // A row (a, f) is f's request to a.
  return Ids(Run(db,
                 "SELECT f.friend_id FROM friends f JOIN friends back ON back.account_id = "
                 "f.friend_id AND back.friend_id = f.account_id WHERE f.account_id = $1 "
                 "ORDER BY GREATEST(f.created, back.created), f.friend_id",
                 {P(id)}));
}

std::vector<int32_t> PostgresStore::Likers(int64_t id) {
  Lease db = Take();
  return Ids(Run(db, "SELECT liker_id FROM likes WHERE account_id = $1 ORDER BY created, liker_id",
                 {P(id)}));
}

// Stores one direction only; the two become friends when the call with the ids swapped has been
// made as well. A repeated request keeps its first time and gives Already.
Store::Added PostgresStore::AddFriend(int64_t id, int64_t friendId, int64_t now) {
  Lease db = Take();
  return AddedOf(Run(db,
                     "INSERT INTO friends (account_id, friend_id, created) VALUES ($1, $2, $3) "
                     "ON CONFLICT DO NOTHING",
                     {P(id), P(friendId), P(now)}));
}

// Deletes both directions, so no half is left behind that would look like an open request. It is
// also true when there was nothing to delete.
bool PostgresStore::RemoveFriend(int64_t id, int64_t friendId) {
  Lease db = Take();
  return Run(db,
             "DELETE FROM friends WHERE (account_id = $1 AND friend_id = $2) OR "
             "(account_id = $2 AND friend_id = $1)",
             {P(id), P(friendId)})
      .Ok();
}

Store::Added PostgresStore::AddLike(int64_t id, int64_t likerId, int64_t now) {
  Lease db = Take();
  return AddedOf(Run(db,
                     "INSERT INTO likes (account_id, liker_id, created) VALUES ($1, $2, $3) "
                     "ON CONFLICT DO NOTHING",
                     {P(id), P(likerId), P(now)}));
}

// Counts one complaint per pair within a period. With since at 900, an earlier one at 950 gives
// Already, while one at exactly 900 no longer stands in the way.
Store::Added PostgresStore::AddComplaint(int64_t from, int64_t to, int64_t now, int64_t since) {
  Lease db = Take();
  return AddedOf(Run(db,
                     "INSERT INTO complaints (from_id, to_id, at) SELECT $1, $2, $3 "
                     "WHERE NOT EXISTS (SELECT 1 FROM complaints WHERE from_id = $1 AND "
                     "to_id = $2 AND at > $4)",
                     {P(from), P(to), P(now), P(since)}));
}

// The check that the sender has a seat in the game is part of the insert, so a message from
// anybody else adds no row and gives nullopt. A recipient of 0 or less is stored as NULL. The
// table's trigger announces the new row on durak_chat, which is how Notified on each listening
// server learns of it.
std::optional<int64_t> PostgresStore::AddChatMessage(int64_t gameId, int64_t from, int64_t to,
                                                     std::string_view text, int64_t now) {
  Lease db = Take();
  Result added =
      Run(db,
          "INSERT INTO chat (game_id, from_id, to_id, text, at) SELECT $1, $2, $3, $4, $5 "
          "WHERE EXISTS (SELECT 1 FROM game_seats WHERE game_id = $1 AND account_id = $2) "
          "RETURNING id",
          {P(gameId), P(from), Nullable(to), P(text), P(now)});
  if (added.Rows() != 1) return std::nullopt;
  return added.Int(0, 0);
}

// Scores.

std::optional<std::string> PostgresStore::Statistics(int64_t id, std::string_view scorename) {
  Lease db = Take();
  Result found = Run(db, "SELECT data FROM statistics WHERE account_id = $1 AND scorename = $2",
                     {P(id), P(scorename)});
  if (found.Rows() != 1) return std::nullopt;
  return found.Text(0, 0);
}

// WriteStatistics takes several statements, and this transaction makes them one: readers see the
// old text with the old ranks or the new with the new.
bool PostgresStore::PutStatistics(int64_t id, std::string_view scorename,
                                  const StatisticsRecord& record) {
  Lease db = Take();
  Transaction tx(db);
  return tx.Open() && WriteStatistics(db, id, scorename, record) && tx.Commit();
}

// Leaves the transaction to its caller, who must not commit after a false. The ranks are deleted
// and written anew, so a field that the new record lacks also leaves the top lists. A field listed
// twice in the record violates the primary key and fails the whole write.
bool PostgresStore::WriteStatistics(PGconn* db, int64_t id, std::string_view scorename,
                                    const StatisticsRecord& record) {
  if (!Run(db,
           "INSERT INTO statistics (account_id, scorename, data) VALUES ($1, $2, $3) "
           "ON CONFLICT (account_id, scorename) DO UPDATE SET data = excluded.data",
           {P(id), P(scorename), P(record.text)})
           .Ok() ||
      !Run(db, "DELETE FROM score_ranks WHERE account_id = $1 AND scorename = $2",
           {P(id), P(scorename)})
           .Ok())
    return false;
  for (const StatisticsRecord::FieldPoints& rank : record.ranks) {
    if (!Run(db,
             "INSERT INTO score_ranks (account_id, scorename, field, exp) VALUES ($1, $2, $3, $4)",
             {P(id), P(scorename), P(int64_t{rank.field}), P(int64_t{rank.exp})})
             .Ok())
      return false;
  }
  return true;
}

// Lists only accounts with activation 2 and points above 0. Equal points are ordered by the lower
// id, which keeps the list stable between calls: 50 points for ids 9 and 4 and 30 for id 2 come
// out as 4, 9, 2. A failed query gives an empty list.
std::vector<Store::TopScoreRow> PostgresStore::TopScores(std::string_view scorename, int32_t field,
                                                         int limit) {
  Lease db = Take();
  Result rows = Run(db, R"sql(
SELECT a.id, a.name, s.data FROM score_ranks r
  JOIN accounts a ON a.id = r.account_id
  JOIN statistics s ON s.account_id = r.account_id AND s.scorename = r.scorename
WHERE r.scorename = $1 AND r.field = $2 AND r.exp > 0 AND a.activation = 2
ORDER BY r.exp DESC, a.id ASC LIMIT $3)sql",
                    {P(scorename), P(int64_t{field}), P(int64_t{limit})});
  std::vector<TopScoreRow> top;
  for (int i = 0; i < rows.Rows(); ++i)
    top.push_back({rows.Int(i, 0), rows.Text(i, 1), rows.Text(i, 2)});
  return top;
}

} // namespace durak::server
