// The preference store in an SQLite file: in the library durak_device, apart from durak_base, so
// that programs that keep their preferences in memory do not load SQLite.

#include <sqlite3.h>

#include "base/preference_store.h"

namespace durak {

namespace {

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
  ~Statement() { sqlite3_finalize(stmt); }
  explicit operator bool() const { return stmt != nullptr; }
};

bool Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::Open(const std::string& path,
                                                                   std::string* error) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    if (error) *error = db ? sqlite3_errmsg(db) : "cannot open " + path;
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 2000);
  std::unique_ptr<SqlitePreferenceStore> store(new SqlitePreferenceStore(db));
  // Rollback journal with full sync: a commit is on disk when Save() returns, and a crash in the
  // middle of one leaves the previous values.
  // secure_delete: an overwritten value (say, a credential moved out) leaves no trace in the file.
  if (!Exec(db, "PRAGMA synchronous=FULL") || !Exec(db, "PRAGMA secure_delete=ON") ||
      !Exec(db, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, "
                "text_value TEXT, int_value INTEGER)") ||
      !store->Load()) {
    if (error) *error = sqlite3_errmsg(db);
    return nullptr;
  }
  return store;
}

SqlitePreferenceStore::~SqlitePreferenceStore() {
  sqlite3_close(db_);
}

bool SqlitePreferenceStore::Load() {
  Statement select(db_, "SELECT key, text_value, int_value FROM prefs");
  if (!select) return false;
  int rc;
  while ((rc = sqlite3_step(select.stmt)) == SQLITE_ROW) {
    std::string key(reinterpret_cast<const char*>(sqlite3_column_text(select.stmt, 0)));
    if (sqlite3_column_type(select.stmt, 1) != SQLITE_NULL) {
      values_.insert_or_assign(
          key, Value(std::string(reinterpret_cast<const char*>(sqlite3_column_text(select.stmt, 1)),
                                 sqlite3_column_bytes(select.stmt, 1))));
    } else {
      values_.insert_or_assign(key,
                               Value(static_cast<int32_t>(sqlite3_column_int(select.stmt, 2))));
    }
  }
  return rc == SQLITE_DONE;
}

bool SqlitePreferenceStore::Commit() {
  if (!Exec(db_, "BEGIN IMMEDIATE")) return false;
  Statement upsert(db_, "INSERT INTO prefs (key, text_value, int_value) VALUES (?1, ?2, ?3) "
                        "ON CONFLICT(key) DO UPDATE SET text_value = ?2, int_value = ?3");
  Statement remove(db_, "DELETE FROM prefs WHERE key = ?1");
  bool ok = upsert && remove;
  for (const auto& [key, change] : pending_) {
    if (!ok) break;
    sqlite3_stmt* stmt = change ? upsert.stmt : remove.stmt;
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (change) {
      if (const auto* text = std::get_if<std::string>(&*change)) {
        sqlite3_bind_text(stmt, 2, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
        sqlite3_bind_null(stmt, 3);
      } else {
        sqlite3_bind_null(stmt, 2);
        sqlite3_bind_int(stmt, 3, std::get<int32_t>(*change));
      }
    }
    ok = sqlite3_step(stmt) == SQLITE_DONE;
  }
  if (ok && Exec(db_, "COMMIT")) return true;
  Exec(db_, "ROLLBACK");
  return false;
}

} // namespace durak
