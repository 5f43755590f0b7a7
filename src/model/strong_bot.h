#pragma once
// The strong bot: information-set Monte Carlo search over the rules engine. Each simulation
// deals the cards the seat does not know at random, consistent with what it sees and remembers
// (seat_view.h), and plays every candidate move in that same world to the game's end with the
// normal bot at every seat; the move with the best mean result is chosen. It is given only the
// seat's knowledge, so it cannot peek.

#include <chrono>
#include <cstdint>
#include <random>

#include "model/card_move.h"
#include "model/seat_view.h"

namespace durak {

enum class BotLevel : int32_t { Normal = 0, Strong = 1 };

namespace strong {

struct Budget {
  int32_t simulations = 48; // worlds dealt per move; every candidate is played in each
  std::chrono::microseconds cap{40000};
};

// One world the seat's knowledge could stand for: its blanks dealt at random from the unknown
// cards, with a bot at every seat.
GameState DealWorld(const SeatKnowledge& knowledge, std::mt19937_64& random);

// A bot's choice: a card move, or the Pass of an attacker, or the defender's Take.
struct Decision {
  enum class Kind : int32_t { Card, Pass, Take } kind = Kind::Card;
  turn::CardMove move;
  friend bool operator==(const Decision&, const Decision&) = default;
};

// The move of the seat on move in `knowledge`. The same knowledge, seed and budget give the same
// move as long as the time cap is not reached.
Decision ChooseMove(const SeatKnowledge& knowledge, std::mt19937_64& random, const Budget& budget);

} // namespace strong
} // namespace durak
