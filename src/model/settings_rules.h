#pragma once
// The game settings a game may be played with: what the setup offers, what the server accepts
// for an online game and what the simulator plays. One rule for all three.

#include <cstdint>
#include <optional>
#include <string>

#include "model/game_settings.h"

namespace durak::settings_rules {

inline constexpr int32_t kMinPlayers = tables::offsetindexplayer;
inline constexpr int32_t kMaxPlayers = 6;
inline constexpr int32_t kCardsInHand = 6;
inline constexpr int32_t kBotLevels = 4;  // indexlevelbot 0 to 3
inline constexpr int32_t kThrowRules = 3; // PlayerTurnCount
inline constexpr int32_t kTrumpModes = 3; // PlayerTrumpCount

// The first deck that deals full hands to `players`, or the largest when none does.
int32_t DeckFor(int32_t players);

// nullopt for settings inside the rules: 2 to 6 players, a deck of the table that deals every
// hand in full, six cards a hand dealt at most six at a time, a turn time of the table, and a
// bot level, throw-in rule and trump mode that exist. Else what is outside.
std::optional<std::string> FindSettingsFault(const GameSettings& settings);

// Brings settings from an older or damaged record back inside the rules: each option into its
// range, the hand to six cards, and a deck that deals every hand in full.
void KeepSettingsPlayable(GameSettings& settings);

} // namespace durak::settings_rules
