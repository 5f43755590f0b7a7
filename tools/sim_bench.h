#pragma once
// `durak-sim bench`: a fixed set of seeded all-bot games over a spread of rule combinations. Its
// signature, a hash of every final state, pins the behaviour of the rules engine: a change that
// moves it changes some game, and the committed value is updated on purpose or not at all.

#include <span>
#include <string>

namespace durak::sim {

inline constexpr const char* kBenchSummary =
    "play a fixed set of seeded games; print their signature and the speed";

int RunBench(std::span<const std::string> args);

} // namespace durak::sim
