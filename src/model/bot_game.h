#pragma once
// A local game in which every seat on move is a bot, played from its begin to its end exactly as
// the app's turn loop (GameController) plays it, without the clock and the view: the same steps
// in the same order at every dispatch. The simulator plays its games so, and a test holds it to
// the real loop.

#include <bit>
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
  // The loop sorts the shown hand at every dispatch; here it is sorted only when it can have
  // fallen out of order. A move only takes cards out of a hand, which keeps its order; cards
  // come in, and the trump changes, only in round steps. The cards a round step brings are ones
  // the hand did not hold at the dispatch before: a taken table holds a card another seat played
  // in that round, a draw comes from the deck. So a hand whose cards are all among those it held
  // then, under the same trump, is still in order. A fresh deal is sorted in any case.
  bool roundStepRun = true;
  bool freshDeal = true;
  uint64_t heldBefore = 0;
  int32_t trumpBefore = -1;
  for (int64_t i = 0; i < maxDispatches; ++i) {
    if (core.flagslocal.stopgame) return false;
    if (state.gameTurn.gameturnindex > 0 && !core.flagslocal.guiready) {
      core.flagslocal.guiready = true;
      positions.Clear();
      BeginGame(core);
      core.flagslocal.anyeventcards = GameHistoryEnyEvent::prepare;
    }
    if (roundStepRun) {
      if (const Cards* hand = state.cardsonfield.Hand(shownSeat)) {
        const uint64_t held = hand->cardslist.Mask();
        const int32_t trump = state.cardsonfield.TrumpSuit();
        // Each card of the hand has a bit of its own: no hidden card, none twice.
        const bool everyCardInSet = std::popcount(held) == hand->Count();
        if (freshDeal || !everyCardInSet || (held & ~heldBefore) != 0 || trump != trumpBefore) {
          SortHand(core, shownSeat);
        }
        heldBefore = held;
        trumpBefore = trump;
      }
    }
    roundStepRun = false;
    freshDeal = false;
    dispatched();
    if (state.gameTurn.gameFinishStatus.finishgame > 0) {
      EndGame(core);
      return true;
    }
    freshDeal = state.gameTurn.gameturnevent == GameTurnEvent::preparecards;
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
