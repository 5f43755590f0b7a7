#include "table/field_layout.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

namespace durak::table {
namespace {

Cards Hand(int32_t count) {
  Cards cards;
  for (int32_t i = 0; i < count; ++i)
    cards.cardslist.push_back(Card::Make(2 + i % 13, i / 13));
  return cards;
}

std::vector<CardTarget> LargeFanOf(int32_t count, int32_t selected, const FieldGeometry& g = {}) {
  std::vector<CardTarget> out;
  Fan(Hand(count), {0, -500}, LargeFan(count, g), true, selected, out);
  return out;
}

float Distance(Vec2 a, Vec2 b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

TEST(FieldLayoutFan, PickedCardRisesOnlyInACrowdedHandAndNeverTheRightmost) {
  struct Case {
    int32_t cards, selected;
    bool lifted;
  };
  for (const Case& c : {Case{8, 3, false}, Case{9, 3, true}, Case{9, 8, false}, Case{12, 0, true},
                        Case{12, -1, false}}) {
    const auto plain = LargeFanOf(c.cards, -1);
    const auto picked = LargeFanOf(c.cards, c.selected);
    for (int32_t i = 0; i < c.cards; ++i) {
      const float rise = Distance(plain[i].position, picked[i].position);
      const bool expected = c.lifted && i == c.selected;
      EXPECT_NEAR(rise, expected ? 60.0f : 0.0f, 1e-3) << c.cards << " cards, card " << i;
    }
  }
}

TEST(FieldLayoutFan, SingleCardStandsUprightAtTheCentre) {
  std::vector<CardTarget> out;
  Fan(Hand(1), {10, -400}, LargeFan(1, {}), true, -1, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_FLOAT_EQ(out[0].angle, 0);
  EXPECT_FLOAT_EQ(out[0].position.x, 10);
  EXPECT_FLOAT_EQ(out[0].position.y, -400 + 50); // the large fan stands 50 above the seat
  EXPECT_FLOAT_EQ(out[0].scale, 1.3f);
}

TEST(FieldLayoutFan, CardsLeanOutwardsSymmetricallyAndStackLeftToRight) {
  const auto out = LargeFanOf(6, -1);
  ASSERT_EQ(out.size(), 6u);
  EXPECT_GT(out.front().angle, 0); // card 0 leans left
  EXPECT_LT(out.back().angle, 0);  // the last leans right
  EXPECT_NEAR(out.front().angle, -out.back().angle, 1e-4);
  for (size_t i = 1; i < out.size(); ++i) {
    EXPECT_GT(out[i].position.x, out[i - 1].position.x);
    EXPECT_EQ(out[i].sibling, Sibling::Last);
  }
  // The chord is 5 card steps of w / 1.2: the outer cards' arc ends are that far apart.
  EXPECT_NEAR(LargeFan(6, {}).chord, 5 * 110 / 1.2f, 1e-3);
  // A huge hand is held to the field's width less a card and a margin.
  EXPECT_NEAR(LargeFan(30, {}).chord, 720 - 110 - 140, 1e-3);
  EXPECT_TRUE(LargeFanOf(0, -1).empty());
}

TEST(FieldLayoutLines, CoverCardsSitAThirdLowerUnderTheCardTheyCover) {
  std::vector<Cards> lines(2);
  lines[0].cardslist = {Card::Make(6, 0), Card::Make(7, 1)};
  lines[1].cardslist = {Card::Make(9, 0)};
  std::vector<CardTarget> out;
  const FieldGeometry g;
  Lines(lines, g, out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_FLOAT_EQ(out[2].position.x, out[0].position.x);
  EXPECT_NEAR(out[0].position.y - out[2].position.y, g.cardSize.y / 3, 1e-4);
  EXPECT_NEAR(out[1].position.x - out[0].position.x, g.cardSize.x + 5, 1e-4);
  // Cover card j is drawn just over attack card j.
  EXPECT_EQ(out[0].siblingIndex, 0);
  EXPECT_EQ(out[1].siblingIndex, 2);
  EXPECT_EQ(out[2].siblingIndex, 1);
}

// Up to six pairs, covered or not, in the table's area and in a wider one: pairs that do not fit
// side by side go on in a row below; no card of one pair overlaps a card of another, and all lie
// inside the area.
TEST(FieldLayoutLines, PairsNeverOverlapEachOtherUpToSixPairs) {
  for (const Vec2 area : {Vec2{380, 420}, Vec2{620, 420}}) {
    for (int32_t pairs = 1; pairs <= 6; ++pairs) {
      for (const int32_t covered : {0, pairs / 2, pairs}) {
        SCOPED_TRACE(std::to_string(pairs) + " pairs, " + std::to_string(covered) +
                     " covered, area " + std::to_string(area.x));
        std::vector<Cards> lines(2);
        lines[0] = Hand(pairs);
        for (int32_t k = 0; k < covered; ++k)
          lines[1].cardslist.push_back(Card::Make(2 + k, 3));
        FieldGeometry g;
        g.centerArea = area;
        std::vector<CardTarget> out;
        Lines(lines, g, out);
        ASSERT_EQ(out.size(), static_cast<size_t>(pairs + covered));
        // The pair of every target: attack cards come first, then their covers in order.
        auto pairOf = [&](size_t t) {
          return static_cast<int32_t>(t < static_cast<size_t>(pairs) ? t : t - pairs);
        };
        const Vec2 half = g.cardSize * 0.5f;
        for (size_t a = 0; a < out.size(); ++a) {
          EXPECT_LE(std::abs(out[a].position.x) + half.x, area.x / 2 + 0.5f) << a;
          EXPECT_LE(std::abs(out[a].position.y) + half.y, area.y / 2 + 0.5f) << a;
          for (size_t b = a + 1; b < out.size(); ++b) {
            if (pairOf(a) == pairOf(b)) continue;
            const bool apart = std::abs(out[a].position.x - out[b].position.x) >= g.cardSize.x ||
                               std::abs(out[a].position.y - out[b].position.y) >= g.cardSize.y;
            EXPECT_TRUE(apart) << "pairs " << pairOf(a) << " and " << pairOf(b);
          }
        }
      }
    }
  }
}

TEST(FieldLayoutLines, ATableTooFullForItsRowsOverlapsEachRowEvenlyToFillTheWidth) {
  std::vector<Cards> lines(1);
  lines[0] = Hand(12);
  FieldGeometry g;
  g.centerArea = {500, 400};
  std::vector<CardTarget> out;
  Lines(lines, g, out);
  ASSERT_EQ(out.size(), 12u);
  // Two rows of six fit the height; each row spans the width less a card, in equal steps.
  for (size_t start : {0u, 6u}) {
    EXPECT_NEAR(out[start + 5].position.x - out[start].position.x, 500 - 110, 1e-3);
    for (size_t i = start + 1; i < start + 6; ++i) {
      EXPECT_NEAR(out[i].position.x - out[i - 1].position.x, (500 - 110) / 5.0f, 1e-3);
      EXPECT_FLOAT_EQ(out[i].position.y, out[start].position.y);
    }
  }
  EXPECT_GE(out[0].position.y - out[6].position.y, g.cardSize.y);
}

TEST(FieldLayoutLines, AnEmptyCoverLineTakesNoRoomInTheCentring) {
  std::vector<Cards> withCover(2), without(1);
  withCover[0].cardslist = {Card::Make(6, 0)};
  without[0].cardslist = {Card::Make(6, 0)};
  std::vector<CardTarget> a, b;
  Lines(withCover, {}, a);
  Lines(without, {}, b);
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_FLOAT_EQ(a[0].position.y, b[0].position.y);
}

TEST(FieldLayoutDeck, TopCardIsPlacedLastAndTheStackRisesLeftAndUp) {
  Cards deck = Hand(5);
  std::vector<CardTarget> out;
  const FieldGeometry g;
  Deck(deck, g, out);
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out.back().cardindex, deck.cardslist[0].cardindex);
  const Vec2 bottom = g.DeckPoint() + Vec2{-g.cardSize.x / 4, 0};
  EXPECT_FLOAT_EQ(out.front().position.x, bottom.x);
  EXPECT_FLOAT_EQ(out.back().position.x, bottom.x - 2);
  EXPECT_FLOAT_EQ(out.back().position.y, 2);
}

TEST(FieldLayoutTrump, LiesAcrossTheDeckOnlyWhileTheDeckHoldsCards) {
  CardsOnField field;
  field.deck = Hand(3);
  field.trump = Card::Make(9, 2);
  field.secondtrump = Card::Make(10, 3);
  std::vector<CardTarget> out;
  Trump(field, {}, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_FLOAT_EQ(out[0].angle, 90);
  EXPECT_TRUE(out[0].faceUp);
  EXPECT_FLOAT_EQ(out[1].angle, 115);
  EXPECT_FALSE(out[1].faceUp);
  field.deck.cardslist.clear();
  out.clear();
  Trump(field, {}, out);
  EXPECT_TRUE(out.empty());
}

} // namespace
} // namespace durak::table
