/*
 * Adds the zone's offset in force at that moment, not today's, before scaling, so a summer stamp
 * converted in winter stays right.
 */
#include "platform/http/ticks.h"

#include <time.h>

namespace durak {

int64_t LocalTicks(std::time_t seconds, long nanoseconds) {
  std::tm local{};
  localtime_r(&seconds, &local);
  const int64_t localSeconds = static_cast<int64_t>(seconds) + local.tm_gmtoff;
  return kTicksAtUnixEpoch + localSeconds * 10'000'000 + nanoseconds / 100;
}

int64_t LocalTicksNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return LocalTicks(now.tv_sec, now.tv_nsec);
}

} // namespace durak
