#pragma once
// Structural checks of a game state that comes from outside (a file, a peer, a script). The rules
// trust their indexes; a state that fails these checks must not reach them.

#include <optional>
#include <string>

#include "model/game_state.h"

namespace durak {

// A description of the first fault found, or nullopt for a well-formed state.
std::optional<std::string> FindStateFault(const GameState& state);

} // namespace durak
