#pragma once
// The one source of randomness. Everything that draws goes through this interface so that a
// seed reproduces a whole game.

#include <algorithm>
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
    if (maxExclusive <= minInclusive) return minInclusive;
    return Offset(minInclusive, Below(Span(minInclusive, maxExclusive), s0_, s1_));
  }

  void Fill(std::span<int32_t> out, int32_t minInclusive, int32_t maxExclusive) override {
    if (!seeded_) SeedFromSystem();
    if (maxExclusive <= minInclusive) {
      std::fill(out.begin(), out.end(), minInclusive);
      return;
    }
    // The state stays in registers for the whole run.
    const uint64_t span = Span(minInclusive, maxExclusive);
    uint64_t s0 = s0_, s1 = s1_;
    for (int32_t& value : out)
      value = Offset(minInclusive, Below(span, s0, s1));
    s0_ = s0;
    s1_ = s1;
  }

private:
  // Out of line, so that the draws around it stay small enough to inline.
  [[gnu::noinline, gnu::cold]] void SeedFromSystem() {
    Seed((uint64_t{std::random_device{}()} << 32) ^ std::random_device{}());
  }
  static uint64_t Span(int32_t minInclusive, int32_t maxExclusive) {
    return static_cast<uint64_t>(int64_t{maxExclusive} - minInclusive);
  }
  // A uniform value in [0, span) for a span of at least 1, drawn from the state (s0, s1).
  static uint64_t Below(uint64_t span, uint64_t& s0, uint64_t& s1) {
    // Lemire's multiply-shift; the bias for spans this small is far below anything observable,
    // but reject the rare biased zone anyway to stay exactly uniform. The zone lies below `span`,
    // so its bound (a division) is needed only for a product that low.
    for (;;) {
      unsigned __int128 product = static_cast<unsigned __int128>(Next(s0, s1)) * span;
      const auto low = static_cast<uint64_t>(product);
      if (low >= span || low >= (0 - span) % span) return static_cast<uint64_t>(product >> 64);
    }
  }
  static int32_t Offset(int32_t minInclusive, uint64_t below) {
    return static_cast<int32_t>(minInclusive + static_cast<int64_t>(below));
  }
  uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  static uint64_t Next(uint64_t& s0, uint64_t& s1) {
    uint64_t a = s0;
    const uint64_t b = s1;
    s0 = b;
    a ^= a << 23;
    s1 = a ^ b ^ (a >> 17) ^ (b >> 26);
    return s1 + b;
  }
  uint64_t s0_ = 0, s1_ = 0;
  bool seeded_ = false;
};

} // namespace durak
