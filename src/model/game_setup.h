#pragma once
// Setting a new game up, as the menu does it: the per-game counters, the seats and the first deal.

namespace durak {

class CoreController;

namespace setup {

// Clears the counters and flags of the previous game and lets the bots move again.
void ResetCounters(CoreController& core);

// Seats and first deal for the current `gameSettings`: counters reset, seats created and named
// from the configured names, every seat in the game; a Single game makes seat 0 the person and the
// others bots carrying their stored statistics, with no turn time. The caller then begins the
// game through the server.
void PrepareGame(CoreController& core);

// Every seat is played by a bot (the simulator's games).
void AllBots(CoreController& core);

} // namespace setup
} // namespace durak
