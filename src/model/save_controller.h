#pragma once

namespace durak {

class CoreController;

// Reads and writes the device's records in the preference store.
class SaveController {
public:
  CoreController* coreController = nullptr;
};

} // namespace durak
