#include "server/store/postgres_listener.h"

#include <libpq-fe.h>
#include <poll.h>

#include <chrono>

#include "server/log.h"
#include "server/store/postgres_sql.h"

namespace durak::server {

namespace {

// How often the thread looks whether it should stop, and waits before connecting again.
constexpr int kWakeMs = 200;
constexpr std::chrono::milliseconds kRetryAfter{500};

} // namespace

PostgresListener::PostgresListener(std::string conninfo, std::vector<std::string> channels,
                                   Notified notified, std::function<void()> connected,
                                   std::function<void()> lost)
    : conninfo_(std::move(conninfo)), channels_(std::move(channels)),
      notified_(std::move(notified)), connected_(std::move(connected)), lost_(std::move(lost)) {
  // The first connection is made before the constructor returns, so a server that starts
  // while the database is up is listening (and healthy) from its first request on.
  PGconn* first = Connect();
  thread_ = std::thread([this, first] { Run(first); });
}

PostgresListener::~PostgresListener() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

PGconn* PostgresListener::Connect() {
  PGconn* db = PQconnectdb(conninfo_.c_str());
  bool listening = PQstatus(db) == CONNECTION_OK;
  for (const std::string& channel : channels_) {
    // Channel names are ours, made of letters and underscores.
    const std::string sql = "LISTEN " + channel;
    listening = listening && pg::Run(db, sql.c_str()).Ok();
  }
  if (listening) {
    connected_();
    return db;
  }
  Lost(db);
  return nullptr;
}

void PostgresListener::Lost(PGconn* db) {
  if (!stop_) LogEvent("database_listen_lost", {{"error", PQerrorMessage(db)}});
  PQfinish(db);
  lost_();
}

void PostgresListener::Run(PGconn* db) {
  while (!stop_) {
    if (!db) {
      const auto until = std::chrono::steady_clock::now() + kRetryAfter;
      while (!stop_ && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (stop_ || !(db = Connect())) continue;
    }
    while (!stop_) {
      pollfd wait{PQsocket(db), POLLIN, 0};
      if (poll(&wait, 1, kWakeMs) < 0) continue;
      if (PQconsumeInput(db) == 0) break;
      while (PGnotify* note = PQnotifies(db)) {
        notified_(note->relname, note->extra);
        PQfreemem(note);
      }
    }
    Lost(db);
    db = nullptr;
  }
}

} // namespace durak::server
