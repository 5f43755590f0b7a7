#pragma once
// What every seat has seen go by in a game: the cards laid on the discard pile, and the cards
// each seat took from the table and has not played since. It is what all seats see alike, so
// one record serves every seat of a game.

#include <cstdint>
#include <vector>

#include "model/game_state.h"

namespace durak {

class CardsSeen {
public:
  void Clear();
  // The round ends (the pending step is `endcircle`): the table goes to the defender who takes
  // it, or to the discard pile. A card on it that a seat had taken has been played.
  void RoundEnds(const GameState& state);

  const std::vector<Card>& Discarded() const { return discarded_; }
  // The cards `seat` took that are not on the table yet; none for a seat never seen taking.
  const std::vector<Card>& TakenBy(int32_t seat) const;

  friend bool operator==(const CardsSeen&, const CardsSeen&) = default;

private:
  std::vector<Card> discarded_;
  std::vector<std::vector<Card>> taken_; // by seat
};

} // namespace durak
