#pragma once
// A state as the server sends it to one seat: every card the seat cannot see (model/seat_view.h)
// goes as a hidden card. A hidden card's number is fixed for the whole game and drawn from the
// server's secret seed, so the table can keep its card objects while nothing in the number tells
// the card.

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
GameState MaskedForSeat(const GameState& state, int32_t seat, const HiddenNumbers& numbers,
                        bool revealSeed);

} // namespace durak::games
