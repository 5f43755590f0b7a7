#pragma once
// Every phone sees only its own hand: what all of them agree on is the table, the trump and how
// many cards lie in each place.

#include "model/cards.h"

namespace durak::online_testing {

inline CardsOnField PublicCards(CardsOnField field) {
  auto count = [](Cards& cards) {
    cards.cardslist.Rewrite([](std::vector<Card>& list) {
      for (Card& card : list)
        card = Card::Blank();
    });
  };
  count(field.deck);
  count(field.beatoff);
  for (Cards& hand : field.cardshandlist)
    count(hand);
  field.secondtrump = Card::Blank();
  return field;
}

} // namespace durak::online_testing
