#pragma once
// All-bot games as the simulator plays them: the settings of one rule combination, one seeded
// root, and the statistics counted at every dispatch of the turn loop. `play` and `bench` share it.

#include <cstdint>
#include <memory>
#include <vector>

#include "model/core_controller.h"
#include "model/turn_steps.h"

namespace durak {
class HeadlessTable;
}

namespace durak::sim {

struct Rules {
  int32_t players = 2;
  int32_t deckIndex = 2;
  int32_t trump = 0;
  int32_t throwall = 0;
  bool reverce = false;
};

// The settings of a single game played by these rules.
GameSettings SettingsOf(const Rules& rules);

struct Stats {
  int64_t games = 0, noFool = 0, draws = 0, rounds = 0, moves = 0, transfers = 0, epaulettes = 0;
  std::vector<int64_t> fools;
};

class BotGames {
public:
  // With `loop` the games run through the app's real frame loop on the driven clock.
  // `bots` holds the level of each seat's bot; Normal beyond the list.
  BotGames(const Rules& rules, uint64_t seed, bool save, bool loop,
           std::vector<BotLevel> bots = {});
  ~BotGames();

  // Plays one whole game and counts it; false when it did not finish.
  bool PlayOne();
  const Stats& stats() const { return stats_; }
  // The state the last game ended in.
  const GameState& State() const { return core_.gameState; }

  // What the view sees at each dispatch: the pending step and the defender.
  void Dispatched();

private:
  CoreController core_;
  RepeatedPositions positions_;
  std::unique_ptr<HeadlessTable> table_; // with the frame loop
  std::unique_ptr<class StatsView> view_;
  Stats stats_;
  int32_t previous_ = -1, defender_ = -1;
};

} // namespace durak::sim
