#pragma once
// Cards and the places they lie in.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>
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

// The cards of one place in their order, with a set of the cards beside them: bit `cardindex` of
// Mask() is set for each card of the deck it holds, so membership, rank and suit questions are
// answered without a walk. A card is read freely; the list changes only through the calls below,
// which keep the set. A hidden card has no bit.
class CardList {
public:
  using value_type = Card;
  using const_iterator = std::vector<Card>::const_iterator;
  using iterator = const_iterator;

  // Bits of one suit in Mask(): a suit takes 13 bits, the two lowest first.
  static constexpr int32_t kSuitBits = 13;
  static constexpr uint64_t kSuitMask = (uint64_t{1} << kSuitBits) - 1;
  // A set of ranks (bit `rank - 2`) repeated in every suit.
  static constexpr uint64_t InEverySuit(uint64_t ranks) {
    return ranks * (1 | uint64_t{1} << kSuitBits | uint64_t{1} << 2 * kSuitBits |
                    uint64_t{1} << 3 * kSuitBits);
  }
  static constexpr bool InDeck(int32_t cardindex) {
    return static_cast<uint32_t>(cardindex) < 4 * kSuitBits;
  }
  static constexpr uint64_t Bit(int32_t cardindex) {
    return InDeck(cardindex) ? uint64_t{1} << cardindex : 0;
  }

  CardList() = default;
  CardList(std::initializer_list<Card> cards) : cards_(cards) { Recount(); }
  CardList(std::vector<Card> cards) : cards_(std::move(cards)) { Recount(); }
  CardList& operator=(std::vector<Card> cards) {
    cards_ = std::move(cards);
    Recount();
    return *this;
  }
  CardList& operator=(std::initializer_list<Card> cards) {
    cards_ = cards;
    Recount();
    return *this;
  }

  const std::vector<Card>& Items() const { return cards_; }
  operator const std::vector<Card>&() const { return cards_; }
  const_iterator begin() const { return cards_.begin(); }
  const_iterator end() const { return cards_.end(); }
  auto rbegin() const { return cards_.rbegin(); }
  auto rend() const { return cards_.rend(); }
  size_t size() const { return cards_.size(); }
  bool empty() const { return cards_.empty(); }
  size_t capacity() const { return cards_.capacity(); }
  const Card& operator[](size_t at) const { return cards_[at]; }
  const Card& front() const { return cards_.front(); }
  const Card& back() const { return cards_.back(); }

  // The cards of the deck the list holds, bit `cardindex` each.
  uint64_t Mask() const { return mask_; }
  // The cards of one suit, bit `rank - 2` each.
  uint32_t SuitRanks(int32_t suit) const {
    return static_cast<uint32_t>(mask_ >> (kSuitBits * (suit & 3)) & kSuitMask);
  }
  // The ranks of the list's cards, bit `rank - 2` each.
  uint32_t Ranks() const { return RanksOf(mask_); }
  // The ranks of the set of cards `cards` (bit `cardindex` each), bit `rank - 2` each.
  static constexpr uint32_t RanksOf(uint64_t cards) {
    return static_cast<uint32_t>(
        (cards | cards >> kSuitBits | cards >> 2 * kSuitBits | cards >> 3 * kSuitBits) & kSuitMask);
  }
  bool Contains(int32_t cardindex) const;
  // The position of the first card with this cardindex; size() when there is none.
  size_t Find(int32_t cardindex) const {
    for (size_t at = 0; at < cards_.size(); ++at) {
      if (cards_[at].cardindex == cardindex) return at;
    }
    return cards_.size();
  }

  void push_back(const Card& card) {
    Note(card);
    cards_.push_back(card);
  }
  void pop_back() { EraseAt(cards_.size() - 1); }
  void clear() {
    cards_.clear();
    mask_ = 0;
    odd_ = 0;
  }
  void reserve(size_t count) { cards_.reserve(count); }
  // Removes the card at `at` and returns it.
  Card EraseAt(size_t at) {
    const Card card = cards_[at];
    cards_.erase(cards_.begin() + static_cast<std::ptrdiff_t>(at));
    if (odd_ == 0) {
      mask_ &= ~Bit(card.cardindex);
    } else {
      Recount();
    }
    return card;
  }
  // Moves the first card with this cardindex to the end of `to`, another list; both keep their
  // order. False, and nothing moves, when the list has no such card.
  // A hand holds a few cards, so those behind close the gap one by one rather than through a
  // call: the last card is carried down towards the gap, each card it passes taking the place
  // before it, and the moved card comes out at the end of the walk. While every card has a bit of
  // its own, the set tells that the card is held, once, and the walk itself finds it.
  bool MoveCardTo(int32_t cardindex, CardList& to) {
    const uint64_t bit = Bit(cardindex);
    const bool counted = odd_ == 0 && bit != 0;
    const size_t at = counted ? 0 : Find(cardindex);
    if (counted ? (mask_ & bit) == 0 : at == cards_.size()) return false;
    Card* cards = cards_.data();
    size_t place = cards_.size() - 1;
    Card card = cards[place];
    if (counted) {
      while (card.cardindex != cardindex)
        std::swap(card, cards[--place]);
    } else {
      while (place > at)
        std::swap(card, cards[--place]);
    }
    cards_.pop_back();
    if (counted) {
      mask_ &= ~bit;
    } else {
      Recount();
    }
    to.push_back(card);
    return true;
  }
  const_iterator erase(const_iterator at) {
    const auto offset = at - cards_.begin();
    EraseAt(static_cast<size_t>(offset));
    return cards_.begin() + offset;
  }
  // Removes the first `count` cards.
  void EraseFront(size_t count);
  // Appends the cards of [first, last).
  template <class It> void Append(It first, It last) {
    for (It it = first; it != last; ++it)
      Note(*it);
    cards_.insert(cards_.end(), first, last);
  }
  const_iterator insert(const_iterator at, const Card& card) {
    Note(card);
    return cards_.insert(at, card);
  }
  // Puts `card` in place of the card at `at`.
  void Set(size_t at, const Card& card) {
    cards_[at] = card;
    Recount();
  }
  // Lets `reorder` change the order of the cards, and nothing else: the same cards stay.
  template <class F> void Reorder(F&& reorder) { reorder(cards_); }
  // Lets `rewrite` change the cards in any way; the set is made anew.
  template <class F> void Rewrite(F&& rewrite) {
    rewrite(cards_);
    Recount();
  }
  // The storage of the cards, handed over; the list is left empty.
  std::vector<Card> Release() {
    std::vector<Card> cards = std::move(cards_);
    clear();
    return cards;
  }

  friend bool operator==(const CardList& a, const CardList& b) { return a.cards_ == b.cards_; }

private:
  void Note(const Card& card) {
    const uint64_t bit = Bit(card.cardindex);
    // A card the set cannot show (hidden, or held twice) makes the list odd until it is gone.
    odd_ += (bit == 0) | ((mask_ & bit) != 0);
    mask_ |= bit;
  }
  void Recount();
  std::vector<Card> cards_;
  uint64_t mask_ = 0;
  int32_t odd_ = 0; // cards without a bit of their own
};

struct Cards {
  int32_t flag = 0;
  CardList cardslist;

  // Moves `card` (matched by cardindex) from whichever list of `cardsOnField` holds it to the end
  // of this list. Nothing happens when no list holds it.
  void TakeCardFrom(struct CardsOnField& cardsOnField, const Card& card);
  bool Contains(int32_t cardindex) const { return cardslist.Contains(cardindex); }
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
