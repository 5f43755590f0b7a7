#include "model/core_controller.h"

namespace durak {

// Members are built in declaration order, which is the documented order: the game state, the
// device records, the local player, then the controllers and the flags.
CoreController::CoreController()
    : random_(std::make_unique<SeededRandom>()),
      preferences_(std::make_unique<MemoryPreferenceStore>()),
      credentials_(std::make_unique<MemoryCredentialStore>()) {
  playersController.coreController = this;
  cardsController.coreController = this;
  scoreController.coreController = this;
  saveController.coreController = this;
  logic.coreController = this;
  serverController.coreController = this;
}

CoreController& CoreController::CoreBuild() {
  static CoreController instance;
  return instance;
}

} // namespace durak
