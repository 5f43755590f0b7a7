/*
 * Makes one seat's copy of a state: each card that HideFromSeat hands to the callback is swapped
 * for a hidden one, numbered by a permutation that the server seed and game id fix.
 */
#include "masked_view.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "model/seat_view.h"

namespace durak::games {

HiddenNumbers::HiddenNumbers(const fairdeal::Seed& serverseed, std::string_view gameid) {
  // A shuffle of its own, so that a hidden card's number says nothing about the deal's order.
  std::iota(numbers_.begin(), numbers_.end(), 0);
  fairdeal::Stream stream(serverseed, "durak-hidden|" + std::string(gameid));
  for (auto i = static_cast<int32_t>(numbers_.size()) - 1; i >= 1; --i)
    std::swap(numbers_[static_cast<size_t>(i)],
              numbers_[static_cast<size_t>(stream.Range(0, i + 1))]);
}

Card HiddenNumbers::Of(const Card& card) const {
  // A card already hidden, or with an index outside 0 to kHiddenCount - 1, comes back unchanged,
  // which also keeps the lookup below in bounds.
  if (card.IsHidden() || card.cardindex < 0 || card.cardindex >= Card::kHiddenCount) return card;
  return Card::Hidden(numbers_[static_cast<size_t>(card.cardindex)]);
}

GameState MaskedForSeat(const GameState& state, int32_t seat, const HiddenNumbers& numbers,
                        bool revealSeed) {
  GameState view = state;
  HideFromSeat(view, seat, [&numbers](Card& card) { card = numbers.Of(card); });
  if (!revealSeed) view.gameTurn.fairdeal.serverseed.clear();
  return view;
}

} // namespace durak::games
