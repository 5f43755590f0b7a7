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
  thread_ = std::thread([this] { Run(); });
}

PostgresListener::~PostgresListener() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void PostgresListener::Run() {
  while (!stop_) {
    PGconn* db = PQconnectdb(conninfo_.c_str());
    bool listening = PQstatus(db) == CONNECTION_OK;
    for (const std::string& channel : channels_) {
      // Channel names are ours, made of letters and underscores.
      const std::string sql = "LISTEN " + channel;
      listening = listening && pg::Run(db, sql.c_str()).Ok();
    }
    if (listening) {
      connected_();
      while (!stop_) {
        pollfd wait{PQsocket(db), POLLIN, 0};
        if (poll(&wait, 1, kWakeMs) < 0) continue;
        if (PQconsumeInput(db) == 0) break;
        while (PGnotify* note = PQnotifies(db)) {
          notified_(note->relname, note->extra);
          PQfreemem(note);
        }
      }
    }
    if (!stop_) LogEvent("database_listen_lost", {{"error", PQerrorMessage(db)}});
    PQfinish(db);
    lost_();
    const auto until = std::chrono::steady_clock::now() + kRetryAfter;
    while (!stop_ && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

} // namespace durak::server
