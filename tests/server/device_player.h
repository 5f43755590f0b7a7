#pragma once
// A simulated device of an online game that computes its posts with the rules engine, the way
// the app does. The tests decide where its posts go (over HTTP, or straight to the referee).

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "base/random.h"
#include "model/cards_controller.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "model/game_state.h"
#include "model/turn_steps.h"

namespace durak::test {

// One device of an online game, as the app's dispatcher behaves: it takes a polled state (its
// seat's view) only when its turn number is new, marks left seats, sorts its own hand, and makes
// its own move when it is on move; bots and round steps are the server's.
struct DevicePlayer {
  int32_t seat = -1;
  int32_t turnscount = 0;
  SeededRandom choice{1};
  // What the device adds to each of its posts (its chat, its clock); nothing when unset.
  std::function<void(GameState&)> stamp;
  bool transferred = false; // the last post passed the attack on

  // The state this device posts in answer to `received`, or nothing when it has no step to make.
  std::optional<GameState> Act(const GameState& received) {
    transferred = false;
    if (received.gameTurn.gameturnindex <= turnscount) return std::nullopt;
    turnscount = received.gameTurn.gameturnindex;
    CoreController core;
    core.gameState = received;
    core.localplayer.dataplayer.playerindex = seat;
    core.logic.ActiveLogic();
    PlayersController& players = core.playersController;
    players.MarkLeftPlayers();
    CardsOnField& field = core.gameState.cardsonfield;
    if (Cards* hand = field.Hand(seat))
      CardsController::SortCardsRank(hand->cardslist, field.trump);
    GameTurn& turn = core.gameState.gameTurn;
    if (turn.gameFinishStatus.finishgame > 0) return std::nullopt;
    if (turn.gameturnevent != GameTurnEvent::turnplayers) return std::nullopt;
    Player* onMove = players.GetCurrentlyTurnPlayer();
    if (!onMove || onMove->dataplayer.playerindex != seat ||
        onMove->dataplayer.playertype == PlayerType::CPU) {
      return std::nullopt;
    }
    // The person: mostly a card when one may be played, sometimes Pass or Take.
    const std::vector<Card> playable = core.logic.GetThrowCardsByTurnType(*onMove);
    const bool cover = onMove->datagamescore.turntype == PlayerTurnType::Cover;
    const bool mustPlay = core.cardsController.GetThrowline().Empty();
    if (!playable.empty() && (mustPlay || choice.Range(0, cover ? 6 : 4) != 0)) {
      PlayLikeTheInput(core, *onMove,
                       playable[choice.Range(0, static_cast<int32_t>(playable.size()))]);
    } else if (cover) {
      turn::Take(core);
    } else {
      turn::Pass(core);
    }
    turn::SetTurn(core);
    return Post(core);
  }

  // A release on a card, as the card input does in a transfer game: pass the attack on when the
  // card may, sometimes covering instead with a trump that could also transfer; else play it.
  void PlayLikeTheInput(CoreController& core, Player& player, const Card& card) {
    const std::vector<Card> one{card};
    CardsController& cards = core.cardsController;
    if (core.gameState.gameSettings.reverce && cards.CheckCardOfReverce(one) &&
        (!cards.CheckCardOfReverceTrump(one) || choice.Range(0, 2) == 0)) {
      core.playersController.SetTurntypeFirstPlayers();
      transferred = true;
    }
    cards.SetThrowCardsByTurnType(player, one);
  }

  GameState Post(const CoreController& core) const {
    GameState post = core.gameState;
    if (stamp) stamp(post);
    return post;
  }
};

} // namespace durak::test
