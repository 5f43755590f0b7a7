#pragma once
// The store a --database value names: a postgresql:// (or postgres://) address selects
// PostgreSQL, anything else is the path of a SQLite file.

#include <memory>
#include <string>
#include <string_view>

#include "server/store/store.h"

namespace durak::server {

bool IsPostgresAddress(std::string_view database);

// The opened and migrated store; nullptr with `error` set on failure. `connections` sizes a
// PostgreSQL pool. `forOneServer` (the server's own store) lets SQLite keep accounts in memory
// (see CacheAccounts) and PostgreSQL listen for changes (see PostgresStore::Open).
std::unique_ptr<Store> OpenStore(const std::string& database, int connections, bool forOneServer,
                                 std::string& error);

// `database` fit for a log: an address's password is left out.
std::string ShownDatabase(std::string_view database);

} // namespace durak::server
