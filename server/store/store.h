#pragma once
// Everything the server keeps, by concern. A backend (SQLite for one server, PostgreSQL for
// several) only reads and writes; what the data means is decided by its callers. Every method
// is thread-safe and commits before it returns: once a reply has gone out, what it reported is
// stored.

#include "server/store/account_store.h"
#include "server/store/game_store.h"
#include "server/store/score_store.h"
#include "server/store/shared_games.h"
#include "server/store/social_store.h"

namespace durak::server {

class Store : public AccountStore, public GameStore, public SocialStore, public ScoreStore {
public:
  // How several servers on the same database share its games; nullptr for a store of one
  // server's own.
  virtual SharedGames* Shared() { return nullptr; }
};

} // namespace durak::server
