#include "server/store/open_store.h"

#include "server/store/postgres_store.h"
#include "server/store/sqlite_store.h"

namespace durak::server {

bool IsPostgresAddress(std::string_view database) {
  return database.starts_with("postgresql://") || database.starts_with("postgres://");
}

std::unique_ptr<Store> OpenStore(const std::string& database, int connections, bool forOneServer,
                                 std::string& error) {
  if (IsPostgresAddress(database))
    return PostgresStore::Open(database, connections, forOneServer, error);
  auto store = SqliteStore::Open(database, error);
  if (store && forOneServer) store->CacheAccounts();
  return store;
}

std::string ShownDatabase(std::string_view database) {
  if (!IsPostgresAddress(database)) return std::string(database);
  std::string shown(database);
  // scheme://user:password@host...: the password runs from the first ':' after the scheme to
  // the last '@' before the path.
  const std::size_t from = shown.find("://") + 3;
  const std::size_t at = shown.rfind('@', shown.find('/', from));
  const std::size_t colon = shown.find(':', from);
  if (at != std::string::npos && at >= from && colon < at)
    shown.replace(colon + 1, at - colon - 1, "***");
  // ...?password=...&...
  for (std::size_t key = shown.find("password=", shown.find('?')); key != std::string::npos;
       key = shown.find("password=", key + 1)) {
    const std::size_t value = key + std::string_view("password=").size();
    shown.replace(value, shown.find('&', value) - value, "***");
  }
  return shown;
}

} // namespace durak::server
