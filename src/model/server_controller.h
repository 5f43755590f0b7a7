#pragma once
// The server side of the turn loop. In a local game it plays the server's part on the device: it
// numbers each turn, keeps the saved-state stack and notifies at once. In an online game it hands
// the state to the online client, and states polled from the server come back through
// ServerReceptionOnBoard; a move the server refused is taken back through ServerTurnRefused.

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
  // Raised when a refused move has been taken back: the state is the turn last taken in again.
  Notification<> ServerDataRefused;

  void ServerSendBegin();
  void ServerSendTurn();
  void ServerReceptionOnBoard(const GameState& _gameState);
  // The server refused this device's move, posted at turn `posted`, with its game at turn
  // `stored`. When both are the turn last taken in, the state goes back to that turn as it was
  // taken in (the turn's seconds and chat stay the newest); otherwise a later turn has replaced
  // the move already or comes with the next poll, and nothing changes.
  void ServerTurnRefused(int32_t posted, int32_t stored);

private:
  bool Online() const;

  // The state as the last turn taken in left it, before any move of this device.
  GameState turnTaken_;
};

} // namespace durak
