#pragma once
// What one seat can see of a game: its own hand, the table, the discard pile, the face-up trump
// and how many cards every other hand and the deck hold. Every card it cannot see is blank, and
// the cards those blanks could be are listed in an order that tells nothing.

#include <cstdint>
#include <vector>

#include "model/game_state.h"

namespace durak {

struct SeatView {
  int32_t seat = -1;
  GameState state;                // the game with every card the seat cannot see blank
  std::vector<Card> unseen;       // the cards behind the blanks, by cardindex
  bool secondtrumphidden = false; // the hidden second trump is the deck's last card
};

SeatView ViewOf(const GameState& state, int32_t seat);

} // namespace durak
