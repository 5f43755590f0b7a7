#pragma once
// The legal moves of every seat and the bots' greedy choice of card.

#include <cstdint>
#include <functional>
#include <vector>

#include "model/cards.h"
#include "model/player.h"

namespace durak {

class CoreController;

class Logic {
public:
  enum class ActionType : int32_t { TurnAI = 0, TurnHelp = 1, TurnTutorial = 2 };

  struct ComboPlayerCards {
    int32_t indexcombo = 0;
    int32_t comboname = 0;
    Player player;
    std::vector<Card> combocardslist;
  };

  using Response = std::function<void(const std::vector<Card>&)>;

  CoreController* coreController = nullptr;

  // Plays the bot's move for `player` (the seat on move) and reports the cards played.
  // Does nothing, and does not report, while bot moves are stopped.
  void RunLogicTurn(Player& player, ActionType _actionType, const Response& response);
  std::vector<Card> GetThrowCardsByTurnType(const Player& player) const;
  bool CheckCover(const Player& player) const;
  std::vector<Card> GetReverceCard() const;

  void StopLogic() { stopaction = true; }
  void ActiveLogic() { stopaction = false; }
  bool isStoped() const { return stopaction; }

private:
  std::vector<Card> ThrowCards(const Player& player) const;
  std::vector<Card> CoverCards(const Player& player) const;
  bool stopaction = true;
};

} // namespace durak
