#pragma once

namespace durak {

class CoreController;

// Plays the game server's part for local games and hands online moves to the online client.
class ServerController {
public:
  CoreController* coreController = nullptr;
};

} // namespace durak
