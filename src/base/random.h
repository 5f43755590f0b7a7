#pragma once
// The one source of randomness. Everything that draws goes through this interface so that a
// seed reproduces a whole game.

#include <cstdint>
#include <memory>
#include <random>
#include <span>

namespace durak {

class Random {
public:
  virtual ~Random() = default;
  // A uniformly distributed integer in [minInclusive, maxExclusive); minInclusive when the range
  // is empty.
  virtual int32_t Range(int32_t minInclusive, int32_t maxExclusive) = 0;
  // Draws `out.size()` values of Range(minInclusive, maxExclusive) in turn: the same values, for
  // one call rather than one per draw.
  virtual void Fill(std::span<int32_t> out, int32_t minInclusive, int32_t maxExclusive) {
    for (int32_t& value : out)
      value = Range(minInclusive, maxExclusive);
  }
};

// xoshiro-style small fast generator (splitmix64 seeding + xorshift128+), good enough for card
// games and much cheaper than std::mt19937 to seed, which matters when a root is built per game.
class SeededRandom final : public Random {
public:
  explicit SeededRandom(uint64_t seed) { Seed(seed); }
  // Seeded from the operating system at the first draw: asking it costs far more than a whole
  // root, and many roots (the server's, one per judged turn) never draw.
  SeededRandom() = default;

  void Seed(uint64_t seed) {
    s0_ = SplitMix(seed);
    s1_ = SplitMix(seed);
    seeded_ = true;
  }

  int32_t Range(int32_t minInclusive, int32_t maxExclusive) override {
    if (!seeded_) SeedFromSystem();
    return Draw(minInclusive, maxExclusive);
  }

  void Fill(std::span<int32_t> out, int32_t minInclusive, int32_t maxExclusive) override {
    if (!seeded_) SeedFromSystem();
    for (int32_t& value : out)
      value = Draw(minInclusive, maxExclusive);
  }

private:
  // Out of line, so that the draws around it stay small enough to inline.
  [[gnu::noinline, gnu::cold]] void SeedFromSystem() {
    Seed((uint64_t{std::random_device{}()} << 32) ^ std::random_device{}());
  }
  int32_t Draw(int32_t minInclusive, int32_t maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    uint64_t span = static_cast<uint64_t>(int64_t{maxExclusive} - minInclusive);
    // Lemire's multiply-shift; the bias for spans this small is far below anything observable,
    // but reject the rare biased zone anyway to stay exactly uniform. The zone lies below `span`,
    // so its bound (a division) is needed only for a product that low.
    for (;;) {
      unsigned __int128 product = static_cast<unsigned __int128>(Next()) * span;
      const auto low = static_cast<uint64_t>(product);
      if (low >= span || low >= (0 - span) % span) {
        return static_cast<int32_t>(minInclusive + static_cast<int64_t>(product >> 64));
      }
    }
  }
  uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  uint64_t Next() {
    uint64_t a = s0_;
    const uint64_t b = s1_;
    s0_ = b;
    a ^= a << 23;
    s1_ = a ^ b ^ (a >> 17) ^ (b >> 26);
    return s1_ + b;
  }
  uint64_t s0_ = 0, s1_ = 0;
  bool seeded_ = false;
};

} // namespace durak
