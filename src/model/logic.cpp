#include "model/logic.h"

#include <algorithm>

#include "model/core_controller.h"
#include "model/enums.h"

namespace durak {

void Logic::RunLogicTurn(Player& player, ActionType /*_actionType*/, const Response& response) {
  if (stopaction) return;
  CardsController& cards = coreController->cardsController;
  std::vector<Card> list = GetThrowCardsByTurnType(player);
  CardsController::SortCardsRank(list, coreController->gameState.cardsonfield.trump);
  switch (player.datagamescore.turntype) {
  case PlayerTurnType::Throw:
    break;
  case PlayerTurnType::Cover:
    // A bot always transfers when it can; the transfer makes it an attacker, and it plays the
    // first of its throw candidates, in their own order.
    if (coreController->gameState.gameSettings.reverce && cards.CheckCardOfReverce(list)) {
      coreController->playersController.SetTurntypeFirstPlayers();
      list = GetThrowCardsByTurnType(player);
    }
    break;
  default:
    response({});
    return;
  }
  if (list.size() > 1) list.resize(1);
  cards.SetThrowCardsByTurnType(player, list);
  response(list);
}

std::vector<Card> Logic::GetThrowCardsByTurnType(const Player& player) const {
  switch (player.datagamescore.turntype) {
  case PlayerTurnType::Throw:
    return ThrowCards(player);
  case PlayerTurnType::Cover: {
    std::vector<Card> list = CoverCards(player);
    std::vector<Card> transfer = GetReverceCard();
    list.insert(list.end(), transfer.begin(), transfer.end());
    return list;
  }
  default:
    return {};
  }
}

std::vector<Card> Logic::ThrowCards(const Player& player) const {
  const CardsOnField& field = coreController->gameState.cardsonfield;
  const Cards* hand = field.Hand(player.dataplayer.playerindex);
  if (!hand) return {};
  if (coreController->cardsController.GetThrowline().Empty()) return hand->cardslist;
  std::vector<Card> list;
  for (const Cards& line : field.fieldlist) {
    for (const Card& onTable : line.cardslist) {
      for (const Card& card : hand->cardslist) {
        if (card.rank != onTable.rank) continue;
        bool listed = std::any_of(list.begin(), list.end(),
                                  [&card](const Card& c) { return c.cardindex == card.cardindex; });
        if (!listed) list.push_back(card);
      }
    }
  }
  return list;
}

std::vector<Card> Logic::CoverCards(const Player& player) const {
  const CardsController& cards = coreController->cardsController;
  const Cards* hand = coreController->gameState.cardsonfield.Hand(player.dataplayer.playerindex);
  std::vector<Card> uncovered = cards.GetThrowlineNoCover();
  if (!hand || uncovered.empty()) return {};
  const Card& target = uncovered.front();
  std::vector<Card> list;
  for (const Card& card : hand->cardslist) {
    if (cards.Beats(card, target)) list.push_back(card);
  }
  return list;
}

bool Logic::CheckCover(const Player& player) const {
  const CardsController& cards = coreController->cardsController;
  const CardsOnField& field = coreController->gameState.cardsonfield;
  const Cards* hand = field.Hand(player.dataplayer.playerindex);
  std::vector<Card> spare = hand ? hand->cardslist : std::vector<Card>{};
  CardsController::SortCardsRank(spare, field.trump);
  // Greedy: each uncovered card takes the lowest spare beater in card order.
  for (const Card& attack : cards.GetThrowlineNoCover()) {
    auto beater = std::find_if(spare.begin(), spare.end(),
                               [&](const Card& card) { return cards.Beats(card, attack); });
    if (beater == spare.end()) return false;
    spare.erase(beater);
  }
  return true;
}

std::vector<Card> Logic::GetReverceCard() const {
  const GameState& state = coreController->gameState;
  const CardsController& cards = coreController->cardsController;
  const PlayersController& players = coreController->playersController;
  if (!state.gameSettings.reverce || !cards.GetCoverline().Empty()) return {};
  const Player* defender = players.GetCoverPlayer();
  const int32_t next = players.LookNextPlayerInGame();
  if (!defender || next < 0 || state.cardsonfield.HandCount(next) <= cards.DifferenceLines()) {
    return {};
  }
  return ThrowCards(*defender);
}

} // namespace durak
