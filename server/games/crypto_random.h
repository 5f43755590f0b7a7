#pragma once
// The server's dealer: every number comes from the kernel's CSPRNG, so no client can predict a
// deal from the ones it has seen. Holds no state of its own, so one instance serves every game
// on every thread.

#include <cstdint>

#include "base/random.h"

namespace durak::games {

class CryptoRandom final : public Random {
public:
  int32_t Range(int32_t minInclusive, int32_t maxExclusive) override;

private:
  static uint64_t Next();
};

} // namespace durak::games
