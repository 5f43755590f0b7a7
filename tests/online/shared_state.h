#pragma once
// The state every phone of an online game must agree on: without the seconds, the chat and the
// tokens that only the seat's own phone is given.

#include "model/game_state.h"

namespace durak::online_testing {

inline GameState SharedState(GameState state) {
  state.gameTurn.timestreamsecond = 0;
  state.gameTurn.gameMessage = {};
  for (Player& player : state.players.playerslist) {
    player.netdatalogin.regtoken.clear();
    player.netdatalogin.gametoken.clear();
  }
  return state;
}

} // namespace durak::online_testing
