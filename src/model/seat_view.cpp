/*
 * Turns a full game state into what one seat may know of it, rewriting the piles in place.
 * HideFromSeat decides which cards are covered, and its callback decides what replaces them.
 * KnowledgeOf runs it on a copy, collects each covered card as it is blanked, then lets Recall put
 * back the cards that `seen` remembers. The collected cards must be sorted before Recall, which
 * finds them by binary search.
 */
#include "model/seat_view.h"

#include <algorithm>

namespace durak {

namespace {

bool ByIndex(const Card& a, const Card& b) {
  return a.cardindex < b.cardindex;
}

// Puts the remembered cards still unknown into the first blanks of `place`, and takes them off
// the unknown ones.
void Recall(const std::vector<Card>& remembered, Cards& place, std::vector<Card>& unknown) {
  place.cardslist.Rewrite([&](std::vector<Card>& cards) {
    auto blank = cards.begin();
    // `blank` moves on only once it is filled, so a remembered card that is no longer unknown uses
    // up no place. With 5 and 9 remembered and 5 and 7 unknown, 5 fills the first blank, 9 is
    // skipped and 7 stays unknown.
    for (const Card& card : remembered) {
      blank = std::find_if(blank, cards.end(), [](const Card& c) { return c.IsBlank(); });
      if (blank == cards.end()) return;
      const auto at = std::lower_bound(unknown.begin(), unknown.end(), card, ByIndex);
      if (at == unknown.end() || at->cardindex != card.cardindex) continue;
      unknown.erase(at);
      *blank = card;
    }
  });
}

} // namespace

void HideFromSeat(GameState& state, int32_t seat, const std::function<void(Card&)>& hide) {
  CardsOnField& field = state.cardsonfield;
  field.deck.cardslist.Rewrite([&](std::vector<Card>& cards) {
    for (Card& card : cards) {
      // The trump card stays visible although it lies in the deck; with no trump set, the whole
      // deck is hidden.
      if (!(field.trump && card == *field.trump)) hide(card);
    }
  });
  field.beatoff.cardslist.Rewrite([&](std::vector<Card>& cards) {
    for (Card& card : cards)
      hide(card);
  });
  for (size_t hand = 0; hand < field.cardshandlist.size(); ++hand) {
    if (static_cast<int32_t>(hand) == seat) continue;
    field.cardshandlist[hand].cardslist.Rewrite([&](std::vector<Card>& cards) {
      for (Card& card : cards)
        hide(card);
      std::sort(cards.begin(), cards.end(), ByIndex);
    });
  }
  if (field.secondtrump && !field.secondtrump->IsBlank()) hide(*field.secondtrump);
}

SeatKnowledge KnowledgeOf(const GameState& state, int32_t seat, const CardsSeen& seen) {
  SeatKnowledge knowledge{seat, state, {}, false};
  CardsOnField& field = knowledge.state.cardsonfield;
  // Read before HideFromSeat, which blanks the second trump and would make this false.
  knowledge.secondtrumphidden = field.secondtrump && !field.secondtrump->IsBlank();
  HideFromSeat(knowledge.state, seat, [&knowledge](Card& card) {
    if (card.IsBlank()) return;
    knowledge.unknown.push_back(card);
    card = Card::Blank();
  });
  std::vector<Card>& unknown = knowledge.unknown;
  std::sort(unknown.begin(), unknown.end(), ByIndex);
  // The hidden second trump is also the deck's last card.
  unknown.erase(std::unique(unknown.begin(), unknown.end()), unknown.end());
  // Each recalled card leaves `unknown`, so one placed in the discard pile cannot be placed again
  // in a hand.
  Recall(seen.Discarded(), field.beatoff, unknown);
  for (int32_t hand = 0; hand < static_cast<int32_t>(field.cardshandlist.size()); ++hand) {
    if (hand != seat) Recall(seen.TakenBy(hand), field.cardshandlist[hand], unknown);
  }
  return knowledge;
}

} // namespace durak
