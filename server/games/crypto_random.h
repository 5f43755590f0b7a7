#pragma once
// The server's dealer: every number comes from the kernel's CSPRNG, so no client can predict a
// deal from the ones it has seen.

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/random.h"

namespace durak::games {

class CryptoRandom final : public Random {
public:
  int32_t Range(int32_t minInclusive, int32_t maxExclusive) override;

private:
  uint64_t Next();
  // getrandom(2) is a system call; a deal draws a few hundred numbers, so fetch them in blocks.
  std::array<uint64_t, 32> block_{};
  size_t used_ = block_.size();
};

} // namespace durak::games
