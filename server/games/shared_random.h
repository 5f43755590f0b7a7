#pragma once
// A rules root owns its random source; this one draws from a source shared with other roots, so
// every root a game builds takes its numbers from the game's one source.

#include <cstdint>
#include <memory>
#include <utility>

#include "base/random.h"

namespace durak::games {

class SharedRandom final : public Random {
public:
  explicit SharedRandom(std::shared_ptr<Random> source) : source_(std::move(source)) {}
  int32_t Range(int32_t minInclusive, int32_t maxExclusive) override {
    return source_->Range(minInclusive, maxExclusive);
  }

private:
  std::shared_ptr<Random> source_;
};

} // namespace durak::games
