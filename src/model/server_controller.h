#pragma once
// The server side of the turn loop. In a local game it plays the server's part on the device: it
// numbers each turn, keeps the saved-state stack and notifies at once. In an online game it hands
// the state to the online client, and states polled from the server come back through
// ServerReceptionOnBoard.

#include "base/notification.h"
#include "model/game_state.h"

namespace durak {

class CoreController;
class OnlineClient;

class ServerController {
public:
  CoreController* coreController = nullptr;
  OnlineClient* netController = nullptr;

  // Raised after every state received from the online server.
  Notification<> ServerData;
  // Raised once per new turn, local or online.
  Notification<> ServerDataOnceTurn;

  void ServerSendBegin();
  void ServerSendTurn();
  void ServerReceptionOnBoard(const GameState& _gameState);

private:
  bool Online() const;
};

} // namespace durak
