// Building and shuffling the deck, dealing and refilling, choosing the trump, the card order.

#include <set>

#include <gtest/gtest.h>

#include "fixture.h"

namespace durak {
namespace {

using test::C;
using test::Position;

// Distinct cards, numbered top first, for decks whose order is what a test looks at.
std::vector<Card> Numbered(int32_t count) {
  // With 13 ranks to a suit, entry i gets rank 2 + i % 13 and suit i / 13, so entry 14 is rank 3
  // of suit 1. The cards stay distinct up to a count of 52; beyond that the suit would leave 0 to
  // 3.
  std::vector<Card> cards;
  for (int32_t i = 0; i < count; ++i)
    cards.push_back(Card::Make(2 + i % 13, i / 13));
  return cards;
}
// Copies the cards at `positions` in the order given, so expected hands can be written as deck
// positions. A position outside `from` makes at() throw instead of reading past the end.
std::vector<Card> Pick(const std::vector<Card>& from, std::vector<int32_t> positions) {
  std::vector<Card> cards;
  for (int32_t i : positions)
    cards.push_back(from.at(static_cast<size_t>(i)));
  return cards;
}

// The hand, the attack and the beaten card laid out first are leftovers of an earlier round;
// PrepareDeck has to clear them as well as build the new deck.
TEST(PrepareDeckTest, BuildsEachDeckSize) {
  for (int32_t index = 0; index < static_cast<int32_t>(tables::arraycountcards.size()); ++index) {
    Position p(2);
    p.settings().indexmaxcardsindeck = index;
    p.Hand(0, {C(9, 0)}).Attack({C(10, 0)});
    p.field().beatoff.cardslist = {C(11, 0)};
    p.core.cardsController.PrepareDeck();

    const int32_t n = tables::arraycountcards[index];
    // Each rank takes four cards, so the deck loses its lowest (52 - n) / 4 ranks: 36 cards start
    // at 2 + 16 / 4 = 6, and 52 cards at 2.
    const int32_t lowest = 2 + (52 - n) / 4;
    std::set<int32_t> expected;
    for (int32_t suit = 0; suit < 4; ++suit) {
      for (int32_t rank = lowest; rank <= 14; ++rank)
        expected.insert(suit * 13 + rank - 2);
    }
    std::set<int32_t> got;
    for (const Card& card : p.field().deck.cardslist) {
      // The set keeps only indexes, so rank and suit are checked here by building the card again
      // from them.
      EXPECT_EQ(card, C(card.rank, card.suit)) << "deck of " << n;
      got.insert(card.cardindex);
    }
    // The set would hide a card that occurs twice; the count and the set together prove that each
    // expected card is there once.
    EXPECT_EQ(p.field().deck.Count(), n);
    EXPECT_EQ(got, expected) << "deck of " << n;
    EXPECT_TRUE(p.field().beatoff.Empty());
    EXPECT_TRUE(p.field().cardshandlist.empty());
    // The field is not left without lines: one empty line remains, while the hands are gone until
    // PrepareCardsPlayers makes them.
    ASSERT_EQ(p.field().fieldlist.size(), 1u);
    EXPECT_TRUE(p.field().fieldlist[0].Empty());
    EXPECT_EQ(p.field().trump, Card::Blank());
    EXPECT_EQ(p.field().secondtrump, Card::Blank());
  }
}

// An index is suit * 13 + rank - 2 whatever the deck size. With 24 cards the lowest rank is 9, so
// suit 0 covers 7 to 12 and suit 1 goes on at 20; code that walks the indexes must not expect them
// to be contiguous.
TEST(PrepareDeckTest, ShortDeckHasGapsInCardIndexes) {
  Position p(2);
  p.settings().indexmaxcardsindeck = 0;
  p.core.cardsController.PrepareDeck();
  std::set<int32_t> got;
  for (const Card& card : p.field().deck.cardslist)
    got.insert(card.cardindex);
  EXPECT_EQ(got, (std::set<int32_t>{7,  8,  9,  10, 11, 12, 20, 21, 22, 23, 24, 25,
                                    33, 34, 35, 36, 37, 38, 46, 47, 48, 49, 50, 51}));
}

TEST(ShuffleTest, EveryPickDrawsFromEighteenValues) {
  Position p(2);
  // The draws are scripted before PrepareDeck because the shuffle runs inside it. `asked` records
  // the range of each draw.
  test::ScriptedRandom& random = p.Draws({0});
  p.core.cardsController.PrepareDeck();
  // Three passes of one draw per card, each from 0 to 17 whatever the number of cards left.
  ASSERT_EQ(random.asked.size(), 3u * 36u);
  for (const auto& range : random.asked)
    EXPECT_EQ(range, std::make_pair(0, 18));
  // Drawing 0 always takes the top card, so the deck keeps its building order.
  std::vector<Card> unshuffled;
  for (int32_t suit = 0; suit < 4; ++suit) {
    for (int32_t rank = 6; rank <= 14; ++rank)
      unshuffled.push_back(C(rank, suit));
  }
  // A draw of 0 takes the first card left in all three passes, so the deck comes out by suit and,
  // within a suit, by rising rank.
  EXPECT_EQ(p.field().deck.cardslist, unshuffled);
}

TEST(ShuffleTest, PickIsTheDrawModuloTheCardsLeft) {
  Position p(2);
  p.settings().indexmaxcardsindeck = 0;
  // Three passes over 24 cards need 72 draws. The 17s fill the first 24, and the zeros after them
  // leave the order of the first pass untouched, so only that pass shows in the result.
  std::vector<int32_t> draws(24, 17); // the first pass; the other two keep the order
  draws.resize(72, 0);
  p.Draws(draws);
  p.core.cardsController.PrepareDeck();
  // While more than 18 remain the 18th card is taken; then 17 mod a of those left.
  const std::vector<int32_t> order = {17, 18, 19, 20, 21, 22, 23, 0, 2, 4,  6,  8,
                                      10, 12, 14, 16, 3,  9,  15, 7, 5, 13, 11, 1};
  std::vector<Card> expected;
  for (int32_t position : order)
    expected.push_back(C(9 + position % 6, position / 6));
  EXPECT_EQ(p.field().deck.cardslist, expected);
}

// The hand list is rebuilt to the number of seats, not merely emptied: six hands, one of them
// filled, become five empty ones.
TEST(PrepareCardsPlayersTest, OneEmptyHandPerSeat) {
  Position p(5);
  p.Hand(2, {C(9, 0)});
  p.field().cardshandlist.emplace_back(); // a stale extra hand goes too
  p.core.cardsController.PrepareCardsPlayers();
  ASSERT_EQ(p.field().cardshandlist.size(), 5u);
  for (const Cards& hand : p.field().cardshandlist)
    EXPECT_TRUE(hand.Empty());
}

TEST(GetCardTest, FindsACardWhereverItLies) {
  Position p(2);
  p.Deck({C(6, 0)}).Hand(1, {C(7, 1)}).Attack({C(8, 2)}).Cover({C(9, 2)});
  EXPECT_EQ(p.core.cardsController.GetCard(C(7, 1).cardindex), C(7, 1));
  EXPECT_EQ(p.core.cardsController.GetCard(C(9, 2).cardindex), C(9, 2));
  EXPECT_EQ(p.core.cardsController.GetCard(C(6, 0).cardindex), C(6, 0));
  // A card that lies nowhere gives an empty optional, so callers must test the result before using
  // it.
  EXPECT_FALSE(p.core.cardsController.GetCard(C(14, 3).cardindex).has_value());
}

// The first deal: nobody has a role, so everybody is served from the opener on, in passes.
TEST(DealTest, FirstDealGoesRoundFromTheOpener) {
  // `per` is the most cards a seat takes in one visit and `maxhand` the limit for the whole hand;
  // `left` is what stays in the deck.
  struct Case {
    const char* name;
    int32_t seats, maxhand, per, opener, deck;
    std::vector<std::vector<int32_t>> hands; // deck positions, per seat
    int32_t left;
  };
  // In the last case seats 0, 1 and 2 take four cards each, 12 of the 14. The second pass starts
  // at seat 0 again, which takes the last two to reach its limit of six, and the others stay at
  // four.
  for (const Case& c : std::vector<Case>{
           {"one at a time", 3, 2, 1, 1, 8, {{2, 5}, {0, 3}, {1, 4}}, 2},
           {"two at a time", 3, 2, 2, 1, 8, {{4, 5}, {0, 1}, {2, 3}}, 2},
           {"more per visit than fit", 3, 2, 3, 1, 8, {{4, 5}, {0, 1}, {2, 3}}, 2},
           {"unset opener is seat 0", 3, 2, 1, -1, 8, {{0, 3}, {1, 4}, {2, 5}}, 2},
           {"deck runs out", 3, 6, 1, 0, 7, {{0, 3, 6}, {1, 4}, {2, 5}}, 0},
           {"later pass tops up",
            3,
            6,
            4,
            0,
            14,
            {{0, 1, 2, 3, 12, 13}, {4, 5, 6, 7}, {8, 9, 10, 11}},
            0},
       }) {
    Position p(c.seats);
    p.settings().maxcardsinhand = c.maxhand;
    const std::vector<Card> deck = Numbered(c.deck);
    p.Deck(deck).Opener(c.opener);
    p.core.cardsController.GiveCardsToAll(c.per);
    for (int32_t seat = 0; seat < c.seats; ++seat) {
      EXPECT_EQ(p.HandOf(seat), Pick(deck, c.hands[static_cast<size_t>(seat)]))
          << c.name << ", seat " << seat;
    }
    EXPECT_EQ(p.field().deck.Count(), c.left) << c.name;
  }
}

// The refill: attackers first, from the opener on, each filling up in one visit; the defender
// last; seats that are out get nothing.
TEST(DealTest, RefillServesAttackersFromTheOpenerThenTheDefender) {
  // Seats 3, 0, 1 and 2 are served in that order and lack 1, 2, 0 and 3 cards, so a deck of six is
  // just enough. With three cards the defender, seat 2, gets none although it has the fewest.
  struct Case {
    const char* name;
    int32_t deck;
    bool seat1Out;
    std::vector<std::vector<int32_t>> drawn; // deck positions drawn, per seat
  };
  for (const Case& c : std::vector<Case>{
           {"enough for all", 6, false, {{1, 2}, {}, {3, 4, 5}, {0}}},
           {"short: defender draws nothing", 3, false, {{1, 2}, {}, {}, {0}}},
           {"short: nearest after the opener first", 2, false, {{1}, {}, {}, {0}}},
           {"seat that is out is skipped", 6, true, {{1, 2}, {}, {3, 4, 5}, {0}}},
       }) {
    Position p(4);
    const std::vector<Card> hands = Numbered(52);
    // Cards 30 to 35 of the numbered pack occur in no hand below, so a drawn card can't be
    // mistaken for one already held.
    std::vector<Card> deck(hands.begin() + 30, hands.begin() + 30 + c.deck);
    // Seat 2 defended; seat 3 opened the round; seat 1 is full, or out with an empty hand.
    p.Defender(2).Opener(3).Deck(deck);
    p.Hand(0, Pick(hands, {0, 1, 2, 3}));
    p.Hand(1, c.seat1Out ? std::vector<Card>{} : Pick(hands, {4, 5, 6, 7, 8, 9}));
    p.Hand(2, Pick(hands, {10, 11, 12}));
    p.Hand(3, Pick(hands, {13, 14, 15, 16, 17}));
    // Seat 1 has room for six cards in this case, so only its being out can keep it from drawing.
    if (c.seat1Out) p.Out(1);
    const std::vector<std::vector<Card>> before = {p.HandOf(0), p.HandOf(1), p.HandOf(2),
                                                   p.HandOf(3)};
    p.core.cardsController.GiveCardsToAll(p.settings().maxcardsinhand);
    for (int32_t seat = 0; seat < 4; ++seat) {
      // Drawn cards go to the end of the hand in the order of the deck, and the cards already held
      // keep their places.
      std::vector<Card> expected = before[static_cast<size_t>(seat)];
      for (const Card& card : Pick(deck, c.drawn[static_cast<size_t>(seat)])) {
        expected.push_back(card);
      }
      EXPECT_EQ(p.HandOf(seat), expected) << c.name << ", seat " << seat;
    }
  }
}

// Both seats have room, but there is nothing to draw; the trump must survive such a refill.
TEST(DealTest, EmptyDeckChangesNothing) {
  Position p(2);
  p.Hand(0, {C(9, 0)});
  p.Trump(C(10, 1));
  p.core.cardsController.GiveCardsToAll(6);
  EXPECT_EQ(p.HandOf(0), (std::vector<Card>{C(9, 0)}));
  EXPECT_TRUE(p.HandOf(1).empty());
  EXPECT_EQ(p.field().trump, C(10, 1));
}

// Six seats of six cards empty the 36-card deck: the trump is the last card dealt, and stays in
// the hand of the last seat.
TEST(TrumpTest, FullFirstDealTakesTheTrumpFromTheLastHand) {
  for (int32_t mode : {PlayerTrumpCount::One, PlayerTrumpCount::Hide}) {
    Position p(6);
    p.settings().trumpcount = mode;
    p.core.cardsController.PrepareDeck();
    // PrepareDeck leaves the hand list empty, so the hands have to be made between building the
    // deck and dealing.
    p.core.cardsController.PrepareCardsPlayers();
    p.core.cardsController.GiveCardsToAll(p.settings().maxcardsdistribution);
    p.core.cardsController.SetTrump();
    ASSERT_TRUE(p.field().deck.Empty());
    ASSERT_EQ(p.HandOf(5).size(), 6u);
    // With no deck left to turn a card from, the trump is read from the hand and not removed: seat
    // 5 still holds six cards. Mode Hide gets no second trump here either.
    EXPECT_EQ(p.field().trump, p.HandOf(5).back()) << "mode " << mode;
    EXPECT_EQ(p.field().secondtrump, Card::Blank()) << "mode " << mode;
  }
}

TEST(TrumpTest, TurnedUpTrumpIsNotAnAceWhileANonAceRemains) {
  struct Case {
    const char* name;
    std::vector<Card> deck, after;
    Card trump;
  };
  const Card a0 = C(14, 0), a1 = C(14, 1), a2 = C(14, 2);
  // The results are those of moving the top card to the bottom until a non-ace has gone there. In
  // the second case both aces move first, then the 7, which leaves the 8 on top. With only aces a
  // full round restores the order, and the last one is the trump.
  for (const Case& c : std::vector<Case>{
           {"top card", {C(7, 0), C(8, 1), C(9, 2)}, {C(8, 1), C(9, 2), C(7, 0)}, C(7, 0)},
           {"aces passed over", {a0, a1, C(7, 2), C(8, 3)}, {C(8, 3), a0, a1, C(7, 2)}, C(7, 2)},
           {"only aces", {a0, a1, a2}, {a0, a1, a2}, a2},
           {"a single ace", {a0}, {a0}, a0},
       }) {
    Position p(2);
    p.settings().trumpcount = PlayerTrumpCount::One;
    p.Deck(c.deck);
    p.core.cardsController.SetTrump();
    EXPECT_EQ(p.field().trump, c.trump) << c.name;
    EXPECT_EQ(p.field().deck.cardslist, c.after) << c.name;
    EXPECT_EQ(p.field().secondtrump, Card::Blank()) << c.name;
  }
}

TEST(TrumpTest, ShuffledDealsNeverTurnUpAnAceBesideANonAce) {
  for (uint64_t seed = 1; seed <= 300; ++seed) {
    Position p(2);
    p.core.SetRandom(std::make_unique<SeededRandom>(seed));
    p.settings().indexmaxcardsindeck = 0;
    p.core.cardsController.PrepareDeck();
    p.core.cardsController.PrepareCardsPlayers();
    p.core.cardsController.GiveCardsToAll(1);
    p.core.cardsController.SetTrump();
    const auto& deck = p.field().deck.cardslist;
    // Two hands of six out of 24 cards leave 12.
    ASSERT_EQ(deck.size(), 12u);
    EXPECT_EQ(*p.field().trump, deck.back()) << "seed " << seed;
    // At most four of the twelve cards can be aces, so an ace as trump fails the loop below.
    if (p.field().trump->rank == 14) {
      for (const Card& card : deck)
        EXPECT_EQ(card.rank, 14) << "seed " << seed;
    }
  }
}

// The trump set beforehand stands for one left from an earlier game: SetTrump has to blank it, and
// the deck keeps its order because no card is turned up.
TEST(TrumpTest, ModeNoneHasNoTrump) {
  Position p(2);
  p.settings().trumpcount = PlayerTrumpCount::None;
  p.Deck({C(7, 0), C(8, 1)}).Trump(C(9, 2));
  p.core.cardsController.SetTrump();
  EXPECT_EQ(p.field().trump, Card::Blank());
  EXPECT_EQ(p.field().secondtrump, Card::Blank());
  EXPECT_EQ(p.field().deck.cardslist, (std::vector<Card>{C(7, 0), C(8, 1)}));
  EXPECT_FALSE(p.field().IsTrump(C(7, 0)));
}

// The ace goes to the bottom first, then the 7, then the 8. The second trump thus ends as the very
// last card, and the first trump is drawn just before it.
TEST(TrumpTest, HideModeLaysTheSecondTrumpBelowTheFirst) {
  Position p(2);
  p.settings().trumpcount = PlayerTrumpCount::Hide;
  p.Deck({C(14, 3), C(7, 0), C(8, 1), C(9, 2)});
  p.core.cardsController.SetTrump();
  EXPECT_EQ(p.field().trump, C(7, 0));
  EXPECT_EQ(p.field().secondtrump, C(8, 1));
  EXPECT_EQ(p.field().deck.cardslist, (std::vector<Card>{C(9, 2), C(14, 3), C(7, 0), C(8, 1)}));
}

// In mode Hide the second trump takes over at the refill that leaves at most one card.
TEST(TrumpTest, HideModeRevealsTheSecondTrumpWhenTheDeckRunsOut) {
  struct Case {
    int32_t drawn;
    bool revealed;
  };
  // Drawing two leaves both trumps in the deck and changes nothing. The third card drawn is the
  // first trump itself, which leaves only the second.
  for (const Case& c :
       std::vector<Case>{{0, false}, {1, false}, {2, false}, {3, true}, {4, true}}) {
    Position p(2);
    p.settings().trumpcount = PlayerTrumpCount::Hide;
    p.Deck({C(10, 3), C(11, 3), C(7, 0), C(8, 1)}).Trump(C(7, 0));
    p.field().secondtrump = C(8, 1);
    p.Defender(1).Opener(0);
    std::vector<Card> short_hand = {C(2, 2), C(3, 2), C(4, 2), C(5, 2), C(6, 2), C(7, 2)};
    // Seat 0 lacks exactly `drawn` cards and seat 1 is full, so the refill takes that many from
    // the deck.
    short_hand.resize(static_cast<size_t>(6 - c.drawn));
    p.Hand(0, short_hand);
    p.Hand(1, {C(2, 3), C(3, 3), C(4, 3), C(5, 3), C(6, 3), C(7, 3)});
    p.core.cardsController.GiveCardsToAll(6);
    EXPECT_EQ(p.field().deck.Count(), 4 - c.drawn);
    EXPECT_EQ(p.field().trump, c.revealed ? C(8, 1) : C(7, 0)) << c.drawn << " drawn";
    // Once it has taken over, the second trump is blanked, so it can't take over again at a later
    // refill.
    EXPECT_EQ(p.field().secondtrump, c.revealed ? Card::Blank() : C(8, 1)) << c.drawn << " drawn";
  }
}

// The deck is empty from the start, so the takeover depends on the cards left after the refill and
// not on a card having been drawn.
TEST(TrumpTest, HideModeRevealsEvenWhenNothingIsDrawn) {
  Position p(2);
  p.settings().trumpcount = PlayerTrumpCount::Hide;
  p.Trump(C(7, 0));
  p.field().secondtrump = C(8, 1);
  p.core.cardsController.GiveCardsToAll(6);
  EXPECT_EQ(p.field().trump, C(8, 1));
  EXPECT_EQ(p.field().secondtrump, Card::Blank());
}

TEST(TrumpTest, HideModeWithOneCardLeftHasNoSecondTrump) {
  Position p(2);
  p.settings().trumpcount = PlayerTrumpCount::Hide;
  std::vector<Card> deck = Numbered(12);
  deck.push_back(C(9, 1));
  // Two hands of six use up the twelve numbered cards, so the added 9 of suit 1 is the one card
  // left when the trump is chosen.
  p.Deck(deck);
  p.core.cardsController.GiveCardsToAll(1);
  p.core.cardsController.SetTrump();
  ASSERT_EQ(p.field().deck.Count(), 1);
  const Card trump = *p.field().trump;
  EXPECT_EQ(trump, C(9, 1));
  EXPECT_EQ(p.field().secondtrump, Card::Blank());
  // The refill that takes the last card leaves the trump as it was.
  p.Defender(1).Opener(0);
  // Makes room for one card in the opener's hand, so that the refill draws the trump; seat 1 is
  // still full.
  p.field().cardshandlist[0].cardslist.pop_back();
  p.core.cardsController.GiveCardsToAll(6);
  EXPECT_TRUE(p.field().deck.Empty());
  EXPECT_EQ(p.field().trump, trump);
}

TEST(SortCardsTest, NonTrumpsByRankThenTrumps) {
  const std::vector<Card> hand = {C(10, 2), C(10, 1), C(6, 0), C(7, 1)};
  struct Case {
    std::optional<Card> trump;
    std::vector<Card> sorted;
  };
  // A blank trump and no trump at all sort alike, by rank alone. The two tens keep the order they
  // had in the hand unless one of them is a trump: with suit 1 as trump, the 10 of suit 2 comes
  // before the 7 of suit 1.
  for (const Case& c : std::vector<Case>{
           {C(12, 0), {C(7, 1), C(10, 2), C(10, 1), C(6, 0)}},
           {Card::Blank(), {C(6, 0), C(7, 1), C(10, 2), C(10, 1)}},
           {std::nullopt, {C(6, 0), C(7, 1), C(10, 2), C(10, 1)}},
           {C(12, 1), {C(6, 0), C(10, 2), C(7, 1), C(10, 1)}},
       }) {
    // The sort works in place, so each case starts from a fresh copy of the hand.
    std::vector<Card> cards = hand;
    CardsController::SortCardsRank(cards, c.trump);
    EXPECT_EQ(cards, c.sorted) << "trump suit " << (c.trump ? c.trump->suit : -1);
  }
  // A low trump still comes after a non-trump ace.
  const CardsController::SortCards order(C(9, 3));
  EXPECT_LT(order.Compare(C(14, 0), C(6, 3)), 0);
  EXPECT_GT(order.Compare(C(6, 3), C(14, 0)), 0);
  // A card compares equal to itself, as an ordering used for sorting must have it.
  EXPECT_EQ(order.Compare(C(6, 3), C(6, 3)), 0);
}

} // namespace
} // namespace durak
