#pragma once
// What a refereed game earns its players, and how a credit enters a player's statistics. The
// store only reads and writes the statistics text; the rules live here.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/game_state.h"
#include "server/store/score_store.h"

namespace durak::server {

// The statistics field refereed games count in; the app's top table asks for it.
inline constexpr int32_t kScoreField = 0;

struct SeatCredit {
  int32_t seat = 0;
  int64_t account = 0;
  int32_t points = 0;
  bool won = false; // else the fool's loss
  std::string date;
};

// What the step from `before` to `after` settles: points and a win for each seat it puts out of
// the game, a loss for the fool when it ends the game. A seat already out in `before` earns
// nothing again, so a step is credited once however often it is looked at.
std::vector<SeatCredit> CreditsOfStep(const GameState& before, const GameState& after);

// The statistics as stored: the text, and each field's points from its first row, as the app
// reads them.
StatisticsRecord StatisticsOf(const DataTopScore& stats);

// The statistics after `credit` is added to the row of `field` of `current`; a missing or
// unreadable text starts afresh rather than block every later credit.
StatisticsRecord CreditedStatistics(const std::optional<std::string>& current, int32_t field,
                                    int32_t points, std::optional<bool> won, std::string_view date);

} // namespace durak::server
