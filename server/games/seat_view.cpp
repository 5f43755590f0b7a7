#include "seat_view.h"

#include <algorithm>
#include <numeric>
#include <string>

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
  if (card.IsHidden() || card.cardindex < 0 || card.cardindex >= Card::kHiddenCount) return card;
  return Card::Hidden(numbers_[static_cast<size_t>(card.cardindex)]);
}

GameState SeatView(const GameState& state, int32_t seat, const HiddenNumbers& numbers,
                   bool revealSeed) {
  GameState view = state;
  CardsOnField& field = view.cardsonfield;
  auto hide = [&numbers](std::vector<Card>& cards) {
    for (Card& card : cards)
      card = numbers.Of(card);
  };
  for (Card& card : field.deck.cardslist) {
    // The trump card lies face up under the deck.
    if (!(field.trump && card == *field.trump)) card = numbers.Of(card);
  }
  hide(field.beatoff.cardslist);
  for (size_t hand = 0; hand < field.cardshandlist.size(); ++hand) {
    if (static_cast<int32_t>(hand) == seat) continue;
    std::vector<Card>& cards = field.cardshandlist[hand].cardslist;
    hide(cards);
    // The order of a hand is the owner's (sorted for persons): it would tell the ranks.
    std::sort(cards.begin(), cards.end(),
              [](const Card& a, const Card& b) { return a.cardindex < b.cardindex; });
  }
  if (field.secondtrump && !field.secondtrump->IsBlank())
    field.secondtrump = numbers.Of(*field.secondtrump);
  if (!revealSeed) view.gameTurn.fairdeal.serverseed.clear();
  return view;
}

} // namespace durak::games
