#pragma once
// What one seat can see of a game. At the table a seat sees its own hand, the table lines and the
// trump turned up under the deck; everything else lies face down: the other hands, the rest of
// the deck, the discard pile and the hidden second trump. The counts stay true. The server masks
// the states it sends with this rule, and the strong bot thinks from it and from what the seat
// remembers having seen.

#include <cstdint>
#include <functional>
#include <vector>

#include "model/cards_seen.h"
#include "model/game_state.h"

namespace durak {

// Passes every card of `state` that `seat` cannot see to `hide`, which puts in its place what the
// seat gets instead; then sorts every hand but the seat's by cardindex, since a hand's order is
// its owner's and would tell the ranks. `seat` -1 sees no hand.
void HideFromSeat(GameState& state, int32_t seat, const std::function<void(Card&)>& hide);

// What a seat knows of a game: what it sees, the cards it saw laid on the discard pile and the
// cards it saw others take and not play since. Every card it does not know is blank, and the
// cards those blanks could be are listed in an order that tells nothing.
struct SeatKnowledge {
  int32_t seat = -1;
  GameState state;                // the game with every card the seat does not know blank
  std::vector<Card> unknown;      // the cards behind the blanks, by cardindex
  bool secondtrumphidden = false; // the hidden second trump is the deck's last card
};

SeatKnowledge KnowledgeOf(const GameState& state, int32_t seat, const CardsSeen& seen);

} // namespace durak
