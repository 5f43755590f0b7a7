/*
 * Token buckets that refill with time, and a table of them by key under one mutex. Allow drops
 * idle buckets now and then, finds or creates the key's bucket and takes a token from it. Keys
 * that are too long or no longer fit share a single overflow bucket, which bounds the table's
 * memory.
 */
#include "server/http/rate_limit.h"

#include <algorithm>

namespace durak::server {

bool TokenBucket::Take(const RateLimit& limit, Clock::time_point now) {
  if (limit.perSecond <= 0) return true;
  const double capacity = std::max(limit.burst, 1.0);
  // A negative count marks a bucket not used yet, which starts full.
  if (tokens_ < 0) {
    tokens_ = capacity;
  } else {
    const double elapsed = std::chrono::duration<double>(now - last_).count();
    // At 10 per second and a burst of 30, an empty bucket holds 5 tokens after half a second. A
    // time earlier than the last one adds nothing.
    tokens_ = std::min(capacity, tokens_ + std::max(elapsed, 0.0) * limit.perSecond);
  }
  last_ = now;
  if (tokens_ < 1) return false;
  tokens_ -= 1;
  return true;
}

bool RateLimiter::Allow(std::string_view key, TokenBucket::Clock::time_point now) {
  if (limit_.perSecond <= 0) return true;
  std::lock_guard lock(mutex_);
  Prune(now, std::chrono::seconds(10));
  if (key.size() > kMaxKeyLength) return overflow_.Take(limit_, now);
  auto it = buckets_.find(std::string{key});
  if (it == buckets_.end()) {
    // A full table may be pruned sooner, but still at most once a second, as each prune walks
    // every bucket.
    if (buckets_.size() >= maxKeys_) Prune(now, std::chrono::seconds(1));
    if (buckets_.size() >= maxKeys_) return overflow_.Take(limit_, now);
    it = buckets_.emplace(std::string{key}, TokenBucket{}).first;
  }
  return it->second.Take(limit_, now);
}

std::size_t RateLimiter::Size() const {
  std::lock_guard lock(mutex_);
  return buckets_.size();
}

void RateLimiter::Prune(TokenBucket::Clock::time_point now, TokenBucket::Clock::duration every) {
  if (now - lastPrune_ < every) return;
  lastPrune_ = now;
  // After this long unused a bucket would be full again, just like a new one, so erasing it
  // forgives nothing. Allow has already ruled out a zero rate and holds the mutex.
  const auto refill = std::chrono::duration<double>(std::max(limit_.burst, 1.0) / limit_.perSecond);
  std::erase_if(buckets_, [&](const auto& entry) { return now - entry.second.LastUse() > refill; });
}

} // namespace durak::server
