#include "crypto_random.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdlib>

namespace durak::games {

uint64_t CryptoRandom::Next() {
  // getrandom(2) is a system call; a deal draws a few hundred numbers, so fetch them in blocks,
  // one per thread.
  thread_local std::array<uint64_t, 32> block{};
  thread_local size_t used = block.size();
  if (used == block.size()) {
    auto* bytes = reinterpret_cast<unsigned char*>(block.data());
    size_t filled = 0;
    const size_t wanted = sizeof(block);
    while (filled < wanted) {
      const ssize_t got = getrandom(bytes + filled, wanted - filled, 0);
      if (got < 0) {
        if (errno == EINTR) continue;
        // A server that cannot draw secure numbers must not deal at all.
        std::abort();
      }
      filled += static_cast<size_t>(got);
    }
    used = 0;
  }
  return block[used++];
}

int32_t CryptoRandom::Range(int32_t minInclusive, int32_t maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  const uint64_t span = static_cast<uint64_t>(int64_t{maxExclusive} - minInclusive);
  // Rejection keeps every value exactly equally likely.
  const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t value = Next();
  while (value >= limit)
    value = Next();
  return static_cast<int32_t>(minInclusive + static_cast<int64_t>(value % span));
}

} // namespace durak::games
