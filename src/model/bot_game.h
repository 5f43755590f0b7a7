#pragma once
// A local game in which every seat on move is a bot, played from its begin to its end exactly as
// the app's turn loop (GameController) plays it, without the clock and the view: the same steps
// in the same order at every dispatch. The simulator plays its games so, and a test holds it to
// the real loop.

#include <cstdint>

#include "model/core_controller.h"
#include "model/enums.h"
#include "model/turn_steps.h"

namespace durak::turn {

// Plays the game that ServerSendBegin has begun to its end. `shownSeat` is the seat whose hand
// the table shows face up; `dispatched` runs at every dispatch after the table refresh and
// before the pending step, where the view sees it. False when the game cannot go on without a
// person, or has not ended after `maxDispatches`.
template <class Dispatched>
bool PlayBotGame(CoreController& core, RepeatedPositions& positions, int32_t shownSeat,
                 Dispatched&& dispatched, int64_t maxDispatches = 1000000) {
  GameState& state = core.gameState;
  // The loop sorts the shown hand at every dispatch; here it is sorted when it can have fallen
  // out of order, at the start and after a round step.
  HandOrder shownHand;
  bool roundStepRun = true;
  for (int64_t i = 0; i < maxDispatches; ++i) {
    if (core.flagslocal.stopgame) return false;
    if (state.gameTurn.gameturnindex > 0 && !core.flagslocal.guiready) {
      core.flagslocal.guiready = true;
      positions.Clear();
      BeginGame(core);
      core.flagslocal.anyeventcards = GameHistoryEnyEvent::prepare;
    }
    if (roundStepRun) shownHand.Keep(state.cardsonfield, shownSeat);
    roundStepRun = false;
    dispatched();
    if (state.gameTurn.gameFinishStatus.finishgame > 0) {
      EndGame(core);
      return true;
    }
    if (state.gameTurn.gameturnevent == GameTurnEvent::preparecards) shownHand.Forget();
    if (RoundStep(core, &positions)) {
      roundStepRun = true;
    } else {
      Player* onMove = core.playersController.GetCurrentlyTurnPlayer();
      if (state.gameTurn.gameturnevent != GameTurnEvent::turnplayers || !onMove ||
          onMove->dataplayer.playertype != PlayerType::CPU || core.logic.isStoped()) {
        return false;
      }
      core.logic.PlayBotMove(*onMove);
      SetTurn(core);
    }
    core.serverController.ServerSendTurn();
  }
  return false;
}

} // namespace durak::turn
