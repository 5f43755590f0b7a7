#pragma once
// One game, completely: seats, cards, settings and the state of the turn.

#include "model/cards.h"
#include "model/game_settings.h"
#include "model/game_turn.h"
#include "model/player.h"

namespace durak {

struct GameState {
  Players players;
  CardsOnField cardsonfield;
  GameSettings gameSettings;
  GameTurn gameTurn;

  friend bool operator==(const GameState&, const GameState&) = default;
  static void Fields(auto& self, auto&& field) {
    field("players", self.players);
    field("cardsonfield", self.cardsonfield);
    field("gameSettings", self.gameSettings);
    field("gameTurn", self.gameTurn);
  }
};

} // namespace durak
