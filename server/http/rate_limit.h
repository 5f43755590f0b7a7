#pragma once
// Token buckets: a steady rate with a burst allowance, per connection, per address and per
// account. A polling client needs about two requests a second; the defaults leave it room for
// bursts after a reconnect and stop a runaway loop or a flood.

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace durak::server {

struct RateLimit {
  double perSecond = 0; // 0 turns the limit off
  double burst = 0;
};

class TokenBucket {
public:
  using Clock = std::chrono::steady_clock;

  // Takes one token; false when the bucket is empty.
  bool Take(const RateLimit& limit, Clock::time_point now);
  Clock::time_point LastUse() const { return last_; }

private:
  double tokens_ = -1; // negative: not yet filled
  Clock::time_point last_{};
};

// Buckets keyed by text, shared by all worker threads. Keys are addresses and checked account
// ids, short by nature; the table still never holds more than `maxKeys` of them, nor a key longer
// than kMaxKeyLength: such keys, and new keys while the table is full, share one bucket, so a
// flood of made-up keys is limited as one client instead of growing the table.
class RateLimiter {
public:
  static constexpr std::size_t kMaxKeyLength = 64;

  explicit RateLimiter(RateLimit limit, std::size_t maxKeys = 100000)
      : limit_(limit), maxKeys_(maxKeys) {}

  bool Allow(std::string_view key, TokenBucket::Clock::time_point now = TokenBucket::Clock::now());
  std::size_t Size() const;

private:
  // Forgets buckets idle long enough to be full again; at most once per `every`.
  void Prune(TokenBucket::Clock::time_point now, TokenBucket::Clock::duration every);

  RateLimit limit_;
  std::size_t maxKeys_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, TokenBucket> buckets_;
  TokenBucket overflow_;
  TokenBucket::Clock::time_point lastPrune_{};
};

} // namespace durak::server
