#pragma once
// The deck, dealing and trump; the table lines and what a played card does.

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "model/cards.h"
#include "model/player.h"

namespace durak {

class CoreController;

class CardsController {
public:
  CoreController* coreController = nullptr;

  // The one card order of the program: non-trumps by rising rank (of equal ranks the higher suit
  // first), then trumps by rising rank.
  struct SortCards {
    int32_t trump = -1;
    explicit SortCards(const std::optional<Card>& _trump) : trump(_trump ? _trump->suit : -1) {}
    // Negative when card_a comes first, positive when card_b does, 0 for the same card.
    int Compare(const Card& card_a, const Card& card_b) const {
      const int32_t a = Key(card_a), b = Key(card_b);
      return a < b ? -1 : (a > b ? 1 : 0);
    }
    bool operator()(const Card& a, const Card& b) const { return Key(a) < Key(b); }
    // The card's place in the order: its value (the rank, 10000 more for a trump), and of equal
    // values the higher suit first.
    // Written without a branch: the bots take it of every card of a hand.
    int32_t Key(const Card& card) const {
      const int32_t isTrump = (trump != -1) & (card.suit == trump);
      return (card.rank + 10000 * isTrump) * 8 + (3 - card.suit);
    }
  };
  // The first card of the set `cards` (bit `cardindex` each, as CardList::Mask()) in the card
  // order under the trump suit `trump` (-1 for none); -1 when the set is empty.
  // This and Beaters are taken at every bot move, so they are written here to go inline.
  [[gnu::always_inline]] static int32_t FirstInOrder(uint64_t cards, int32_t trump) {
    constexpr int32_t kBits = CardList::kSuitBits;
    const uint64_t trumps =
        trump >= 0 && trump < 4 ? cards & CardList::kSuitMask << (kBits * trump) : 0;
    const uint64_t plain = cards & ~trumps;
    if (plain != 0) {
      // The lowest rank of any suit; of equal ranks the higher suit comes first.
      const uint64_t ranks = CardList::RanksOf(plain);
      const uint64_t lowest = ranks & (~ranks + 1);
      for (int32_t suit = 3; suit >= 0; --suit) {
        if ((plain >> (kBits * suit) & lowest) != 0) return suit * kBits + std::countr_zero(lowest);
      }
    }
    return trumps != 0 ? std::countr_zero(trumps) : -1;
  }
  // The cards of the set `cards` that beat the attack card `attack` under the trump suit `trump`.
  [[gnu::always_inline]] static uint64_t Beaters(uint64_t cards, const Card& attack,
                                                 int32_t trump) {
    constexpr int32_t kBits = CardList::kSuitBits;
    const uint64_t trumps = trump >= 0 && trump < 4 ? CardList::kSuitMask << (kBits * trump) : 0;
    // A card with no rank and suit of the deck is beaten by a trump alone.
    if (!CardList::InDeck(attack.cardindex)) return cards & trumps;
    const int32_t suit = attack.cardindex / kBits, rank = attack.cardindex % kBits;
    const uint64_t above = (CardList::kSuitMask & ~((uint64_t{2} << rank) - 1)) << (kBits * suit);
    if (suit == trump) return cards & above;
    return cards & (above | trumps);
  }
  // The cards of the set `cards` of a rank in `ranks` (bit `rank` set for each).
  static uint64_t OfRanks(uint64_t cards, uint32_t ranks) {
    return cards & CardList::InEverySuit(ranks >> 2 & CardList::kSuitMask);
  }
  static void SortCardsRank(std::vector<Card>& groupcardsarray, const std::optional<Card>& trump);
  static void SortCardsRank(CardList& cards, const std::optional<Card>& trump) {
    cards.Reorder([&trump](std::vector<Card>& list) { SortCardsRank(list, trump); });
  }

  // Deck, dealing and trump. `Passes` is the game's own shuffle; `Uniform` is Fisher-Yates, the
  // online deal that anyone can check (every order equally likely).
  enum class Shuffle { Passes, Uniform };
  void PrepareDeck(Shuffle shuffle = Shuffle::Passes);
  void PrepareCardsPlayers();
  std::optional<Card> GetCard(int32_t index) const;
  void GiveCardsToAll(int32_t maxcardsdistribution);
  void SetTrump();

  // Table lines and move rules.
  const Cards& GetThrowline() const;
  const Cards& GetCoverline() const;
  // The same lines of `field`, written here so that the move rules, which read them several
  // times a move, read them without a call.
  [[gnu::always_inline]] static const Cards& ThrowlineOf(const CardsOnField& field) {
    const Cards* line = field.Line(field.throwline);
    return line ? *line : kNoLine;
  }
  [[gnu::always_inline]] static const Cards& CoverlineOf(const CardsOnField& field) {
    const Cards* line = field.fieldlist.size() > 1 ? field.Line(field.coverline) : nullptr;
    return line ? *line : kNoLine;
  }
  // How many attack cards of `field` are not covered yet.
  [[gnu::always_inline]] static int32_t DifferenceLinesOf(const CardsOnField& field) {
    return ThrowlineOf(field).Count() - CoverlineOf(field).Count();
  }
  std::vector<Card> GetThrowlineNoCover() const;
  int32_t DifferenceLines() const;
  // Does `card` beat the attack card `attack` under the current trump.
  bool Beats(const Card& card, const Card& attack) const;
  // The same under the trump suit `trump` (-1 for none).
  // Bitwise rather than short-circuit: the bots test every card of a hand, and a branch on each
  // card's suit and rank is mispredicted half the time.
  static bool Beats(const Card& card, const Card& attack, int32_t trump) {
    const bool cardTrump = (trump != -1) & (card.suit == trump);
    const bool higher = card.rank > attack.rank;
    if (trump != -1 && attack.suit == trump) return cardTrump & higher;
    return ((card.suit == attack.suit) & higher) | cardTrump;
  }
  // Is some card of `cards` of a rank that lies on the table.
  bool RankOnTable(const std::vector<Card>& cards) const;
  // The ranks that lie on the table, bit `rank` set for each.
  uint32_t RanksOnTable() const;
  // The ranks a thrown card may have: every rank while the attack line is empty, else the ranks
  // on the table.
  uint32_t ThrowRanks() const { return GetThrowline().Empty() ? ~0u : RanksOnTable(); }
  static bool RankIn(uint32_t ranks, int32_t rank) {
    return (static_cast<uint32_t>(rank) < 32) & ((ranks >> (rank & 31) & 1) != 0);
  }
  void SetThrowCardsByTurnType(const Player& player, const std::vector<Card>& combocardslist) {
    PlayOnTable(player, combocardslist);
  }
  // The same for cards held anywhere (a move's one card needs no list).
  void PlayOnTable(const Player& player, std::span<const Card> combocardslist);
  bool CheckCardOfReverce(const std::vector<Card>& cardhands) const;
  // The conditions of the transfer test that do not depend on the cards: nothing covered yet,
  // the defender has not taken, and the next seat can face the attack.
  bool ReverceOpen() const;
  bool CheckCardOfReverceTrump(const std::vector<Card>& cardhands) const;
  void ThrowAnyCard();
  void SetCardsToPlayerTrickOrBeatoffFromFieldList();
  // CardsOnField::AddFieldlistLine, on the storage of the last round's cover line.
  void AddFieldlistLine();
  bool CheckEpaulettes() const;
  void NetDroptRobotCardsToBeatoff();

private:
  // A deck's cards by cardindex, top first.
  using DeckOrder = std::array<uint8_t, 52>;
  // One pass of the game's shuffle: `draws` holds a draw from 0 to 17 for each card.
  static void ShuffleDeck(std::span<uint8_t> cards, std::span<const int32_t> draws);
  void ShuffleDeckUniform(std::span<uint8_t> cards);
  // Serves the seats of one role from the deck's card `top` on; the deck's next card after.
  size_t GiveCardsToAllByType(int32_t maxcardsdistribution, int32_t turntype, size_t top);
  void FindTrump();
  void CheckTrump();
  // `from` is where the cards normally lie (the player's hand); a card found there moves
  // straight from it.
  void ThrowCardByIndexLine(std::span<const Card> combocardslist, int32_t indexline,
                            Cards* from = nullptr);
  struct CardsOnField& Field() const;
  // What a line the table does not have reads as: empty.
  static inline const Cards kNoLine{};
  // Storage of emptied hands and cover lines, kept for the next deal and round so that a game
  // once warmed up allocates no card lists. Never part of the game state.
  void Spare(CardList& cards);
  std::vector<Card> Reuse();
  std::vector<std::vector<Card>> spare_;
};

} // namespace durak
