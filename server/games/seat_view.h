#pragma once
// What a seat sees of a game, as at a real table: its own hand, the table lines and the trump card
// turned up under the deck. Every other card (the other hands, the rest of the deck, the discard
// pile, the hidden second trump) goes as a hidden card; the counts stay true. A hidden card's
// number is fixed for the whole game and drawn from the server's secret seed, so the table can
// keep its card objects while nothing in the number tells the card.

#include <array>
#include <cstdint>
#include <string_view>

#include "deal/fair_deal.h"
#include "model/game_state.h"

namespace durak::games {

class HiddenNumbers {
public:
  HiddenNumbers(const fairdeal::Seed& serverseed, std::string_view gameid);
  Card Of(const Card& card) const;

private:
  std::array<int32_t, Card::kHiddenCount> numbers_{}; // by cardindex
};

// `seat` -1 sees no hand. The server seed stays empty unless `revealSeed`.
GameState SeatView(const GameState& state, int32_t seat, const HiddenNumbers& numbers,
                   bool revealSeed);

} // namespace durak::games
