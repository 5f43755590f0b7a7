/*
 * Keeps a list's mask and odd count in step with its cards, and moves cards between the places of
 * the table. Deck cards are looked up in the mask, others by a walk. Taking a card finds its
 * holder first, then erases and appends it.
 */
#include "model/cards.h"

#include <algorithm>

namespace durak {

bool CardList::Contains(int32_t cardindex) const {
  if (InDeck(cardindex)) return (mask_ >> cardindex & 1) != 0;
  return odd_ > 0 && Find(cardindex) < cards_.size();
}

void CardList::EraseFront(size_t count) {
  const auto end = cards_.begin() + static_cast<std::ptrdiff_t>(count);
  uint64_t gone = 0;
  for (auto it = cards_.begin(); it != end; ++it)
    gone |= Bit(it->cardindex);
  cards_.erase(cards_.begin(), end);
  // With card 5 held twice, dropping one copy must leave bit 5 set, so an odd list is counted
  // anew.
  if (odd_ == 0) {
    mask_ &= ~gone;
  } else {
    Recount();
  }
}

void CardList::Recount() {
  mask_ = 0;
  odd_ = 0;
  for (const Card& card : cards_)
    Note(card);
}

void Cards::TakeCardFrom(CardsOnField& cardsOnField, const Card& card) {
  Cards* from = cardsOnField.GetAnyListWhereCard(card);
  if (!from) return;
  // The erase finishes before the append, so a card already in this list just moves to its end.
  cardslist.push_back(from->cardslist.EraseAt(from->cardslist.Find(card.cardindex)));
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
