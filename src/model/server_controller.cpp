/*
 * Sends each turn either to the online client or down the local path, which numbers it, saves it
 * and notifies. States coming from the server are measured against flagslocal.turnscount, and only
 * a higher turn number replaces the game. A copy of each turn taken in stays in turnTaken_, from
 * which a refused move is undone.
 */
#include "model/server_controller.h"

#include <utility>

#include "model/core_controller.h"
#include "model/enums.h"
#include "model/online_client.h"

namespace durak {

bool ServerController::Online() const {
  return coreController->gameState.gameSettings.indexgametype == GameType::Net && netController;
}

void ServerController::ServerSendBegin() {
  if (Online()) {
    netController->ButtonGameMake();
    return;
  }
  CoreController& core = *coreController;
  // The turn number is set before the save, so the first saved entry carries turn 1. Erasing first
  // keeps entries of an earlier game of this type out of the new stack.
  core.gameState.gameTurn.gameturnindex = 1;
  core.saveController.GameStateErase(core.gameState.gameSettings.indexgametype);
  core.saveController.GameStateAddSave(core.configSystem.limitsaves);
  ServerDataOnceTurn.Raise();
}

void ServerController::ServerSendTurn() {
  if (Online()) {
    netController->Turn();
    return;
  }
  CoreController& core = *coreController;
  core.gameState.gameTurn.gameturnindex += 1;
  // The move that finishes the game leaves nothing to resume.
  if (core.gameState.gameTurn.gameFinishStatus.finishgame > 0) {
    core.saveController.GameStateErase(core.gameState.gameSettings.indexgametype);
  } else {
    core.saveController.GameStateAddSave(core.configSystem.limitsaves);
  }
  // Every move of a simulated game comes here, with nobody listening.
  if (ServerDataOnceTurn.HasHandlers()) ServerDataOnceTurn.Raise();
}

void ServerController::ServerReceptionOnBoard(const GameState& _gameState) {
  CoreController& core = *coreController;
  GameState& state = core.gameState;
  const int32_t received = _gameState.gameTurn.gameturnindex;
  // Seconds and messages are taken from every received state, even one whose turn number is not
  // new.
  state.gameTurn.timestreamsecond = _gameState.gameTurn.timestreamsecond;
  state.gameTurn.gameMessage = _gameState.gameTurn.gameMessage;
  if (received == 0) {
    // The game has not started yet: the lobby shows its settings and seats.
    state.gameSettings = _gameState.gameSettings;
    state.players = _gameState.players;
  }
  // A repeated or older state never undoes a newer one.
  if (received >= 1 && received > core.flagslocal.turnscount) {
    // With turnscount at 4, a received 4 skips this block, while a received 5 replaces the whole
    // state, including any move made here meanwhile.
    core.flagslocal.turnscount = received;
    state = _gameState;
    ServerDataOnceTurn.Raise();
    turnTaken_ = state;
  }
  if (netController) netController->SetShadow(core.flagslocal.turnscount, core.localplayer);
  ServerData.Raise();
}

void ServerController::ServerTurnRefused(int32_t posted, int32_t stored) {
  CoreController& core = *coreController;
  const int32_t seen = core.flagslocal.turnscount;
  // All the numbers must name the same turn. If turn 5 was posted and the server already stores 6,
  // turnTaken_ is out of date and the state is left alone.
  if (seen < 1 || posted != seen || stored != seen || turnTaken_.gameTurn.gameturnindex != seen)
    return;
  GameState& state = core.gameState;
  // Seconds and messages are set aside first, because the assignment below overwrites the whole
  // state with the older copy.
  const int32_t seconds = state.gameTurn.timestreamsecond;
  GameMessage message = std::move(state.gameTurn.gameMessage);
  state = turnTaken_;
  state.gameTurn.timestreamsecond = seconds;
  state.gameTurn.gameMessage = std::move(message);
  ServerDataRefused.Raise();
}

} // namespace durak
