#pragma once
// A table with no window: the real turn loop on a driven clock. The simulator, the benchmarks and
// the whole-game tests play through it exactly as the app plays.

#include <cstdint>
#include <memory>

#include "flow/game_controller.h"
#include "platform/canvas.h"
#include "platform/loop.h"

namespace durak {

class HeadlessTable {
public:
  explicit HeadlessTable(CoreController& core);
  ~HeadlessTable();

  Loop& loop() { return loop_; }
  GameController& game() { return *game_; }

  // Sets a game up from the root's current settings as the menu does, and begins it. With
  // `allBots` every seat is played by a bot.
  void StartGame(bool allBots);
  // Runs the clock from event to event until the game is over or the loop has nothing left to
  // do; true when the game ended.
  bool RunToEnd(int64_t maxEvents = 1000000);

private:
  CoreController& core_;
  Loop loop_;
  std::unique_ptr<Canvas> canvas_;
  GameController* game_ = nullptr;
};

} // namespace durak
