#pragma once
// The static tables of the game.

#include <array>
#include <cstdint>

namespace durak::tables {

// Deck sizes offered, indexed by GameSettings::indexmaxcardsindeck.
inline constexpr std::array<int32_t, 7> arraycountcards = {24, 32, 36, 40, 44, 48, 52};
// Added to GameSettings::indexmaxplayers to give the number of seats.
inline constexpr int32_t offsetindexplayer = 2;
inline constexpr int32_t coefficientField = 0;
// Turn-time choices in seconds, indexed by GameSettings::indextimerstarted; 0 is no countdown.
inline constexpr std::array<int32_t, 10> timerlist = {0, 15, 30, 45, 60, 90, 120, 180, 240, 300};

} // namespace durak::tables
