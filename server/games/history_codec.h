#pragma once
// How a game's turns are kept: the first stored turn whole, every later one as what changed
// from the turn before (a JSON Patch), since a turn moves a few cards of a state that is mostly
// the same. The store keeps the texts; this is the one place that writes and reads them.

#include <optional>
#include <string>
#include <vector>

#include "model/game_state.h"
#include "server/store/store.h"

namespace durak::server {

// The text kept for `state`; `before` is the turn stored just before it, or null when there is
// none to build on (the state is then kept whole).
std::string EncodeTurn(const GameState* before, const GameState& state);

// The states of a game's stored turns, in turn order; nullopt when a row does not read. `before`
// is the turn stored just before the first row, when the rows do not start at the first turn.
std::optional<std::vector<GameState>> DecodeHistory(const std::vector<Store::HistoryRow>& rows,
                                                    const GameState* before = nullptr);

} // namespace durak::server
