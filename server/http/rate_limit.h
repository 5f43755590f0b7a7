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

// Buckets keyed by text, shared by all worker threads.
class RateLimiter {
public:
  explicit RateLimiter(RateLimit limit) : limit_(limit) {}

  bool Allow(std::string_view key, TokenBucket::Clock::time_point now = TokenBucket::Clock::now());
  std::size_t Size() const;

private:
  // Buckets idle this long are full again and can be forgotten.
  void Prune(TokenBucket::Clock::time_point now);

  RateLimit limit_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, TokenBucket> buckets_;
  TokenBucket::Clock::time_point lastPrune_{};
};

} // namespace durak::server
