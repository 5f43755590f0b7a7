#include "model/turn_steps.h"

#include <algorithm>

#include "model/core_controller.h"
#include "model/enums.h"

namespace durak {

int32_t RepeatedPositions::Remember(const CoreController& core) {
  const GameState& state = core.gameState;
  const CardsOnField& field = state.cardsonfield;
  std::string key;
  key.reserve(96);
  auto put = [&key](const Cards& cards) {
    for (const Card& card : cards.cardslist)
      key.push_back(static_cast<char>(card.cardindex));
    key.push_back('|');
  };
  for (const Cards& hand : field.cardshandlist)
    put(hand);
  put(field.deck);
  key.push_back(static_cast<char>(field.beatoff.Count()));
  for (const Player& player : state.players.playerslist) {
    key.push_back(static_cast<char>(player.datagamescore.turntype + 2));
  }
  key.push_back(static_cast<char>(state.gameTurn.playerturnindex + 2));
  return ++seen_[key];
}

namespace turn {

void PrepareFirstTurn(CoreController& core, CardsController::Shuffle shuffle) {
  core.playersController.DropStatusPlayers();
  core.cardsController.PrepareDeck(shuffle);
  core.cardsController.PrepareCardsPlayers();
  core.cardsController.GiveCardsToAll(core.gameState.gameSettings.maxcardsdistribution);
  core.cardsController.SetTrump();
  core.playersController.FirstTurnOnCards();
  core.playersController.SetTurntypeFirstPlayers();
  core.gameState.gameTurn.gameturnevent = GameTurnEvent::turnplayers;
}

void PlayCards(CoreController& core, Player& player, const std::vector<Card>& cards) {
  core.cardsController.SetThrowCardsByTurnType(player, cards);
}

void Transfer(CoreController& core, Player& player, const std::vector<Card>& cards) {
  core.playersController.SetTurntypeFirstPlayers();
  core.cardsController.SetThrowCardsByTurnType(player, cards);
}

void Pass(CoreController& core) {
  if (core.cardsController.GetThrowline().Empty()) {
    core.cardsController.ThrowAnyCard();
  } else if (Player* player = core.playersController.GetCurrentlyTurnPlayer()) {
    player->datagamescore.turnevent = PlayerTurnEvent::Pass;
  }
}

void Take(CoreController& core) {
  if (Player* player = core.playersController.GetCurrentlyTurnPlayer()) {
    player->datagamescore.turnevent = PlayerTurnEvent::Trick;
  }
}

void TimeOut(CoreController& core) {
  const Player* player = core.playersController.GetCurrentlyTurnPlayer();
  if (!player) return;
  if (player->datagamescore.turntype == PlayerTurnType::Cover) {
    Take(core);
  } else if (player->datagamescore.turntype == PlayerTurnType::Throw) {
    Pass(core);
  }
}

std::vector<CardMove> CardMoves(const CoreController& core, const Player& player) {
  const CardsController& cards = core.cardsController;
  const bool reverce = core.gameState.gameSettings.reverce;
  std::vector<CardMove> moves;
  std::vector<int32_t> seen;
  for (const Card& card : core.logic.GetThrowCardsByTurnType(player)) {
    // A trump of the attacked rank is both a cover and a transfer candidate.
    if (std::find(seen.begin(), seen.end(), card.cardindex) != seen.end()) continue;
    seen.push_back(card.cardindex);
    const std::vector<Card> one{card};
    if (reverce && cards.CheckCardOfReverce(one)) {
      moves.push_back({card, true});
      if (cards.CheckCardOfReverceTrump(one)) moves.push_back({card, false});
    } else {
      moves.push_back({card, false});
    }
  }
  return moves;
}

void PlayCardMove(CoreController& core, Player& player, const CardMove& move) {
  const std::vector<Card> one{move.card};
  if (move.transfer) {
    Transfer(core, player, one);
  } else {
    PlayCards(core, player, one);
  }
}

void SetTurn(CoreController& core) {
  core.playersController.DropPassesPlayers();
  core.playersController.MoveTurnToNextPlayer();
  CardsOnField& field = core.gameState.cardsonfield;
  if (field.fieldlist.size() <= 1) {
    field.AddFieldlistLine();
    field.coverline = static_cast<int32_t>(field.fieldlist.size()) - 1;
  }
}

void EndCircle(CoreController& core) {
  core.gameState.gameTurn.gameturnevent = GameTurnEvent::dealcards;
  core.cardsController.SetCardsToPlayerTrickOrBeatoffFromFieldList();
}

void DealCards(CoreController& core, RepeatedPositions* positions) {
  GameState& state = core.gameState;
  state.gameTurn.gameturnevent = GameTurnEvent::turnplayers;
  core.cardsController.NetDroptRobotCardsToBeatoff();
  core.cardsController.GiveCardsToAll(state.gameSettings.maxcardsinhand);
  core.scoreController.CheckConditionScorePlayers();
  core.playersController.CheckEndGame();
  core.playersController.SetTurntypeFirstPlayers();
  state.gameTurn.playerfirstturnindex = state.gameTurn.playerturnindex;
  core.playersController.DropStatusPlayers();
  if (positions && state.gameTurn.gameFinishStatus.finishgame == 0 &&
      positions->Remember(core) >= kDrawRepetitions) {
    state.gameTurn.gameFinishStatus.finishgame = 1;
    for (int32_t seat = 0; seat < state.players.Count(); ++seat) {
      if (state.cardsonfield.HandCount(seat) > 0) {
        state.players.playerslist[seat].datagamescore.resultat = ScoreResultat::draw;
      }
    }
  }
}

void PrepareCards(CoreController& core) {
  PrepareFirstTurn(core);
}

} // namespace turn
} // namespace durak
