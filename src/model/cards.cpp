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

Cards* CardsOnField::Hand(int32_t seat) {
  return seat >= 0 && seat < static_cast<int32_t>(cardshandlist.size()) ? &cardshandlist[seat]
                                                                        : nullptr;
}
const Cards* CardsOnField::Hand(int32_t seat) const {
  return const_cast<CardsOnField*>(this)->Hand(seat);
}

Cards* CardsOnField::Line(int32_t index) {
  return index >= 0 && index < static_cast<int32_t>(fieldlist.size()) ? &fieldlist[index] : nullptr;
}
const Cards* CardsOnField::Line(int32_t index) const {
  return const_cast<CardsOnField*>(this)->Line(index);
}

} // namespace durak
