#pragma once

#include <span>
#include <string>

namespace durak::sim {

inline constexpr const char* kPlaySummary =
    "play many all-bot games through the game's turn loop and print statistics";

// `durak-sim play`: plays whole all-bot games and prints statistics.
int RunPlay(std::span<const std::string> args);

} // namespace durak::sim
