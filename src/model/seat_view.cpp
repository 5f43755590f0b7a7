#include "model/seat_view.h"

#include <algorithm>

namespace durak {

SeatView ViewOf(const GameState& state, int32_t seat) {
  SeatView view{seat, state, {}, false};
  CardsOnField& field = view.state.cardsonfield;
  auto hide = [&view](Card& card) {
    if (card.IsBlank()) return;
    view.unseen.push_back(card);
    card = Card::Blank();
  };
  for (int32_t hand = 0; hand < static_cast<int32_t>(field.cardshandlist.size()); ++hand) {
    if (hand == seat) continue;
    for (Card& card : field.cardshandlist[hand].cardslist)
      hide(card);
  }
  // The face-up trump lies in the deck; every other deck card is face down.
  for (Card& card : field.deck.cardslist) {
    if (!(field.trump && card == *field.trump)) hide(card);
  }
  if (field.secondtrump && !field.secondtrump->IsBlank()) {
    view.secondtrumphidden = true;
    field.secondtrump = Card::Blank();
  }
  std::sort(view.unseen.begin(), view.unseen.end(),
            [](const Card& a, const Card& b) { return a.cardindex < b.cardindex; });
  return view;
}

} // namespace durak
