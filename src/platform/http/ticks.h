#pragma once
// Tick counts of local time: 100-nanosecond steps since 0001-01-01 00:00:00 of the proleptic
// Gregorian calendar, the form the game server's time stamps take.

#include <cstdint>
#include <ctime>

namespace durak {

// 0001-01-01 to 1970-01-01 in ticks.
inline constexpr int64_t kTicksAtUnixEpoch = 621'355'968'000'000'000;

// The local time of a moment (seconds since the epoch and nanoseconds past them), in ticks.
int64_t LocalTicks(std::time_t seconds, long nanoseconds);
int64_t LocalTicksNow();

} // namespace durak
