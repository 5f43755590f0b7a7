#pragma once
// The seed of a test that explores random draws: DURAK_TEST_SEED when set, otherwise a fresh
// one. While it lives every failure shows it, so a failing run can be repeated with it.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

namespace durak::test {

class TestSeed {
public:
  TestSeed()
      : value(Draw()), trace_(__FILE__, __LINE__, "DURAK_TEST_SEED=" + std::to_string(value)) {}
  TestSeed(const TestSeed&) = delete;
  TestSeed& operator=(const TestSeed&) = delete;

  const uint64_t value;

private:
  static uint64_t Draw() {
    if (const char* given = std::getenv("DURAK_TEST_SEED")) return std::strtoull(given, nullptr, 0);
    std::random_device entropy;
    return (uint64_t{entropy()} << 32) ^ entropy();
  }
  testing::ScopedTrace trace_;
};

} // namespace durak::test
