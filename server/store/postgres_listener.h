#pragma once
// A connection of its own that LISTENs on a few channels and hands every notification to a
// callback, on a thread of its own. The first connection is made while it is constructed, a lost
// one again on that thread; `connected` is called after every (re)connection, since what was
// notified in between is gone.

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct pg_conn;

namespace durak::server {

class PostgresListener {
public:
  using Notified = std::function<void(std::string_view channel, std::string_view payload)>;
  PostgresListener(std::string conninfo, std::vector<std::string> channels, Notified notified,
                   std::function<void()> connected, std::function<void()> lost);
  ~PostgresListener();
  PostgresListener(const PostgresListener&) = delete;
  PostgresListener& operator=(const PostgresListener&) = delete;

private:
  // Connects and listens on every channel; nullptr (and `lost` called) when that failed.
  pg_conn* Connect();
  void Lost(pg_conn* db);
  void Run(pg_conn* db);

  std::string conninfo_;
  std::vector<std::string> channels_;
  Notified notified_;
  std::function<void()> connected_, lost_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

} // namespace durak::server
