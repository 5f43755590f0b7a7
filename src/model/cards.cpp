#include "model/cards.h"

#include <algorithm>

namespace durak {

bool Cards::Contains(int32_t cardindex) const {
  return std::any_of(cardslist.begin(), cardslist.end(),
                     [cardindex](const Card& c) { return c.cardindex == cardindex; });
}

void Cards::TakeCardFrom(CardsOnField& cardsOnField, const Card& card) {
  Cards* from = cardsOnField.GetAnyListWhereCard(card);
  if (!from) return;
  auto it = std::find_if(from->cardslist.begin(), from->cardslist.end(),
                         [&](const Card& c) { return c.cardindex == card.cardindex; });
  Card moved = *it;
  from->cardslist.erase(it);
  cardslist.push_back(moved);
}

void CardsOnField::ClearAll() {
  deck.cardslist.clear();
  beatoff.cardslist.clear();
  PrepareFieldlist();
  ClearCardsPlayers();
}

void CardsOnField::ClearCardsPlayers() {
  cardshandlist.clear();
}

void CardsOnField::PrepareFieldlist() {
  // The attack line's storage is kept for the next round.
  fieldlist.resize(1);
  fieldlist.front().flag = 0;
  fieldlist.front().cardslist.clear();
  throwline = 0;
  coverline = 1;
}

void CardsOnField::AddFieldlistLine() {
  fieldlist.emplace_back();
}

Cards* CardsOnField::GetAnyListWhereCard(const Card& card) {
  if (deck.Contains(card.cardindex)) return &deck;
  if (beatoff.Contains(card.cardindex)) return &beatoff;
  for (Cards& hand : cardshandlist) {
    if (hand.Contains(card.cardindex)) return &hand;
  }
  for (Cards& line : fieldlist) {
    if (line.Contains(card.cardindex)) return &line;
  }
  return nullptr;
}

} // namespace durak
