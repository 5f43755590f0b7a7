#pragma once
// The menu's card show: a gentle fan of face-up cards dealt at random, six to ace, lowest first,
// so that the chosen card faces can be seen.

#include "platform/component.h"
#include "platform/geometry.h"

#include <cstdint>
#include <vector>

namespace durak {

class CoreController;
class Element;
class GuiCard;
class TableFrame;

class RandomCardsMenu : public Component {
public:
  struct RandCard {
    int32_t rank = 0; // position of the rank, 0 = two
    int32_t suit = 0;
    int32_t index = 0; // 13 * suit + rank
  };

  // The lowest rank position dealt (a six) and one past the highest (past the ace).
  static constexpr int32_t kLowestRank = 4;
  static constexpr int32_t kRankEnd = 13;

  std::vector<GuiCard*> CardsList;
  std::vector<RandCard> randCards;
  // Deals draw from its random source in force, which the game may replace at any time.
  CoreController* coreController = nullptr;
  // The current card faces.
  const TableFrame* faces = nullptr;

  // A new deal onto CardsList. Cards beyond the 36 that can be dealt keep what they show.
  void ActionRandom();
};

// The show under `host`: `count` cards fanned around a point `offset` from the host's centre.
RandomCardsMenu& BuildRandomCardsMenu(Element& host, CoreController& core, const TableFrame* faces,
                                      int32_t count = 6, Vec2 offset = {});

} // namespace durak
