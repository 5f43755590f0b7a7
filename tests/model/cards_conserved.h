#pragma once
// A check for the tests that play whole games: every card of the deck lies in exactly one place.

#include <gtest/gtest.h>

#include <bitset>
#include <cstdint>
#include <string>

#include "model/game_state.h"

namespace durak::test {

// Every card of the deck lies in exactly one place, and no other card: a deck of N cards is the
// N / 4 highest ranks of each suit.
inline ::testing::AssertionResult CardsConserved(const GameState& state) {
  const CardsOnField& field = state.cardsonfield;
  std::bitset<52> seen;
  int32_t count = 0;
  std::string fault;
  auto visit = [&](const Cards& cards) {
    for (const Card& card : cards.cardslist) {
      if (card.cardindex < 0 || card.cardindex >= 52 || seen.test(card.cardindex)) {
        fault = "card " + std::to_string(card.cardindex) + " out of range or twice";
        return;
      }
      seen.set(card.cardindex);
      ++count;
    }
  };
  visit(field.deck);
  visit(field.beatoff);
  for (const Cards& hand : field.cardshandlist)
    visit(hand);
  for (const Cards& line : field.fieldlist)
    visit(line);
  if (!fault.empty()) return ::testing::AssertionFailure() << fault;
  const int32_t size = state.gameSettings.MaxCardsDeck();
  if (count != size) return ::testing::AssertionFailure() << count << " cards instead of " << size;
  const int32_t lowest = 2 + (52 - size) / 4;
  for (int32_t i = 0; i < 52; ++i) {
    if (seen.test(i) != (i % 13 + 2 >= lowest))
      return ::testing::AssertionFailure() << "card " << i << " in a deck of " << size;
  }
  return ::testing::AssertionSuccess();
}

} // namespace durak::test
