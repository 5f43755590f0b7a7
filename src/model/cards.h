#pragma once
// Cards and the places they lie in.

#include <cstdint>
#include <optional>
#include <vector>

namespace durak {

struct Card {
  int32_t cardindex = -1; // suit * 13 + rank - 2; -1 on a blank card
  int32_t rank = -1;      // 2..14, the ace 14
  int32_t suit = -1;      // 0..3
  int32_t price = 0;

  static constexpr Card Make(int32_t rank, int32_t suit) {
    return Card{suit * 13 + rank - 2, rank, suit, 0};
  }
  static constexpr Card Blank() { return Card{}; }
  bool IsBlank() const { return suit == -1 && !IsHidden(); }

  // A card a seat may not see, as the server sends it: no rank, no suit, and in place of its
  // identity a number that only the server can map back. The number stays with the card while it
  // is hidden, so the table can keep one card object per card.
  static constexpr int32_t kHiddenIndex = 100;
  static constexpr int32_t kHiddenCount = 52;
  static constexpr Card Hidden(int32_t number) { return Card{kHiddenIndex + number, -1, -1, 0}; }
  static constexpr bool HiddenIndex(int32_t cardindex) { return cardindex >= kHiddenIndex; }
  bool IsHidden() const { return HiddenIndex(cardindex); }

  friend bool operator==(const Card&, const Card&) = default;

  static void Fields(auto& self, auto&& field) {
    field("cardindex", self.cardindex);
    field("rank", self.rank);
    field("suit", self.suit);
    field("price", self.price);
  }
};

struct Cards {
  int32_t flag = 0;
  std::vector<Card> cardslist;

  // Moves `card` (matched by cardindex) from whichever list of `cardsOnField` holds it to the end
  // of this list. Nothing happens when no list holds it.
  void TakeCardFrom(struct CardsOnField& cardsOnField, const Card& card);
  bool Contains(int32_t cardindex) const;
  bool Empty() const { return cardslist.empty(); }
  int32_t Count() const { return static_cast<int32_t>(cardslist.size()); }

  friend bool operator==(const Cards&, const Cards&) = default;

  static void Fields(auto& self, auto&& field) {
    field("flag", self.flag);
    field("cardslist", self.cardslist);
  }
};

struct CardsOnField {
  int32_t throwline = 0;
  int32_t coverline = 1;
  Cards deck; // index 0 is the top
  std::vector<Cards> fieldlist;
  Cards beatoff;
  std::vector<Cards> cardshandlist;
  std::optional<Card> trump;
  std::optional<Card> secondtrump;

  void ClearAll();
  void ClearCardsPlayers();
  void PrepareFieldlist();
  void AddFieldlistLine();
  // The list holding a card with this card's cardindex: deck, beatoff, hands, then table lines.
  Cards* GetAnyListWhereCard(const Card& card);

  // Hand of a seat; nullptr when the seat has none.
  Cards* Hand(int32_t seat) {
    return seat >= 0 && seat < static_cast<int32_t>(cardshandlist.size()) ? &cardshandlist[seat]
                                                                          : nullptr;
  }
  const Cards* Hand(int32_t seat) const { return const_cast<CardsOnField*>(this)->Hand(seat); }
  int32_t HandCount(int32_t seat) const {
    const Cards* hand = Hand(seat);
    return hand ? hand->Count() : 0;
  }
  // Line `index` of the table; nullptr when the table has no such line.
  Cards* Line(int32_t index) {
    return index >= 0 && index < static_cast<int32_t>(fieldlist.size()) ? &fieldlist[index]
                                                                        : nullptr;
  }
  const Cards* Line(int32_t index) const { return const_cast<CardsOnField*>(this)->Line(index); }
  // The trump suit, -1 when there is none.
  int32_t TrumpSuit() const { return trump ? trump->suit : -1; }
  bool IsTrump(const Card& card) const { return card.suit != -1 && card.suit == TrumpSuit(); }

  friend bool operator==(const CardsOnField&, const CardsOnField&) = default;

  static void Fields(auto& self, auto&& field) {
    field("throwline", self.throwline);
    field("coverline", self.coverline);
    field("deck", self.deck);
    field("fieldlist", self.fieldlist);
    field("beatoff", self.beatoff);
    field("cardshandlist", self.cardshandlist);
    field("trump", self.trump);
    field("secondtrump", self.secondtrump);
  }
};

} // namespace durak
