/*
 * Puts a game controller on a canvas driven by its own loop, begins a game and steps the clock
 * from event to event until the game ends.
 */
#include "flow/headless_table.h"

#include "model/core_controller.h"
#include "model/enums.h"
#include "model/game_setup.h"

namespace durak {

HeadlessTable::HeadlessTable(CoreController& core) : core_(core) {
  canvas_ = std::make_unique<Canvas>(loop_);
  Element& table = canvas_->AddChild("table");
  game_ = &table.AddComponent<GameController>(core_);
  loop_.Step(0); // activation wiring runs in the first frame
}

HeadlessTable::~HeadlessTable() = default;

void HeadlessTable::StartGame(bool allBots) {
  setup::PrepareGame(core_);
  if (allBots) setup::AllBots(core_);
  core_.serverController.ServerSendBegin();
}

bool HeadlessTable::RunToEnd(int64_t maxEvents) {
  for (int64_t i = 0; i < maxEvents && !game_->GameOver(); ++i) {
    // An idle loop or a spent maxEvents also ends the walk, so the controller alone tells whether
    // the game finished.
    if (!loop_.StepToNextEvent()) break;
  }
  return game_->GameOver();
}

} // namespace durak
