#pragma once
// What the server clears away by itself, at start and then every hour: the history of games
// finished longer ago than the history is kept, and guests who have not played or been seen
// for 90 days, with everything of theirs (their avatar picture too).

#include <cstdint>
#include <functional>
#include <memory>

#include "server/store/store.h"

namespace durak::server {

inline constexpr int64_t kGuestIdleDays = 90;

class Housekeeping {
public:
  using Clock = std::function<int64_t()>; // seconds since the epoch

  Housekeeping(Store& store, std::string avatars, int keepHistoryDays, Clock clock);
  ~Housekeeping();
  Housekeeping(const Housekeeping&) = delete;
  Housekeeping& operator=(const Housekeeping&) = delete;

  // One round now.
  void Sweep();
  // A round now and then one an hour on a thread of its own, until Stop.
  void Start();
  void Stop();

private:
  Store& store_;
  std::string avatars_;
  int64_t keepHistory_;
  Clock clock_;
  struct Timer;
  std::unique_ptr<Timer> timer_;
};

} // namespace durak::server
