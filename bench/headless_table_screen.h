#pragma once
// The app's table screen headless, as the table benchmarks drive it: a root over a seeded random
// source that saves nothing, the screen built on a canvas of its own, and a single game on 36
// cards set up for a number of seats and started from the menu.

#include "app/table_screen.h"
#include "base/random.h"
#include "model/core_controller.h"
#include "model/tables.h"
#include "platform/canvas.h"
#include "platform/loop.h"
#include "screens/menu/menu_controller.h"
#include "text/localization.h"

#include <cstdint>
#include <memory>

namespace durak {

struct HeadlessTableScreen {
  // The screen after its first frame, its game set to `seats` seats on 36 cards; the rest of the
  // settings may be changed before Start.
  HeadlessTableScreen(uint64_t seed, int32_t seats) {
    core->SetRandom(std::make_unique<SeededRandom>(seed));
    core->saveController.enabled = false;
    table = &TableScreen::Build(*canvas, *core, localization, nullptr);
    loop.Step(0);
    GameSettings& settings = core->gameState.gameSettings;
    settings.indexmaxplayers = seats - tables::offsetindexplayer;
    settings.indexmaxcardsindeck = 2;
  }

  // Starts the game as the setup's start button does.
  void Start() { table->menu->ActionStartSettingGame(); }

  // Declared in this order, so that the canvas goes first and the root last.
  std::unique_ptr<CoreController> core = std::make_unique<CoreController>();
  Localization localization;
  Loop loop;
  std::unique_ptr<Canvas> canvas = std::make_unique<Canvas>(loop);
  TableScreen* table = nullptr;
};

} // namespace durak
