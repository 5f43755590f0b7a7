// The table's layout in the portrait frame: for every number of players, with hands as dealt and
// with a crowded hand, every card lies inside the frame, and no card covers a badge's picture or
// its name.

#include "app_table.h"

#include <array>
#include <cmath>

namespace durak::e2e {
namespace {

// A card's rectangle as drawn: its centre, half extents and turn.
struct CardBox {
  Vec2 center;
  Vec2 half;
  float radians = 0;

  // The point in the card's own axes, origin at its centre.
  Vec2 Local(Vec2 p) const {
    const Vec2 d = p - center;
    const float c = std::cos(-radians), s = std::sin(-radians);
    return {d.x * c - d.y * s, d.x * s + d.y * c};
  }
  float DistanceTo(Vec2 p) const {
    const Vec2 l = Local(p);
    const float dx = std::max(std::abs(l.x) - half.x, 0.0f);
    const float dy = std::max(std::abs(l.y) - half.y, 0.0f);
    return std::hypot(dx, dy);
  }
  std::array<Vec2, 4> Corners() const {
    const float c = std::cos(radians), s = std::sin(radians);
    std::array<Vec2, 4> corners;
    const Vec2 signs[] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (size_t k = 0; k < 4; ++k) {
      const Vec2 l{signs[k].x * half.x, signs[k].y * half.y};
      corners[k] = center + Vec2{l.x * c - l.y * s, l.x * s + l.y * c};
    }
    return corners;
  }
};

CardBox BoxOf(const GuiCard& card) {
  const Element& e = card.element();
  return {e.WorldPosition(), e.WorldSize() * 0.5f, e.WorldRotation() * 3.14159265f / 180};
}

// A rotated rectangle against an upright one: apart when some axis of either separates them.
bool Overlap(const CardBox& card, const std::array<Vec2, 4>& upright) {
  const std::array<Vec2, 4> corners = card.Corners();
  const float c = std::cos(card.radians), s = std::sin(card.radians);
  const Vec2 axes[] = {{1, 0}, {0, 1}, {c, s}, {-s, c}};
  for (const Vec2 axis : axes) {
    auto span = [&](const std::array<Vec2, 4>& points) {
      float lo = 1e9f, hi = -1e9f;
      for (const Vec2 p : points) {
        const float d = p.x * axis.x + p.y * axis.y;
        lo = std::min(lo, d);
        hi = std::max(hi, d);
      }
      return std::pair{lo, hi};
    };
    const auto [a0, a1] = span(corners);
    const auto [b0, b1] = span(upright);
    if (a1 <= b0 || b1 <= a0) return false;
  }
  return true;
}

::testing::AssertionResult LaidOutClear(AppTable& table) {
  const Vec2 frame = table.canvas.size();
  std::vector<std::pair<int32_t, CardBox>> cards;
  for (GuiCard* card : table.screen->field->guicardslist)
    cards.emplace_back(card->cardindex, BoxOf(*card));
  for (const auto& [index, box] : cards) {
    for (const Vec2 p : box.Corners()) {
      if (p.x < 0 || p.y < 0 || p.x > frame.x || p.y > frame.y) {
        return ::testing::AssertionFailure()
               << "card " << index << " reaches out of the frame at (" << p.x << ", " << p.y << ")";
      }
    }
  }
  for (int32_t seat = 0; seat < table.state().players.Count(); ++seat) {
    PlayerGUI* badge = table.screen->seats->GetPlayerGui(seat);
    const Element& picture = badge->playerIconGUI->UserImage->element();
    const Vec2 centre = picture.WorldPosition();
    const float radius = picture.WorldSize().x / 2;
    const std::array<Vec2, 4> name = badge->namebg->element().WorldCorners();
    for (const auto& [index, box] : cards) {
      if (box.DistanceTo(centre) < radius) {
        return ::testing::AssertionFailure()
               << "card " << index << " covers the picture of seat " << seat;
      }
      if (Overlap(box, name)) {
        return ::testing::AssertionFailure()
               << "card " << index << " covers the name of seat " << seat;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(TableLayout, CardsStayInTheFrameAndOffEveryBadge) {
  for (int32_t players = 2; players <= 6; ++players) {
    SCOPED_TRACE(::testing::Message() << players << " players");
    AppTable table(30 + static_cast<uint64_t>(players));
    table.StartSingle({players, 2, PlayerTrumpCount::Hide, PlayerTurnCount::All, false});
    table.Run(GUIField::kDealPause + kCardTravel + 0.1);
    EXPECT_TRUE(LaidOutClear(table)) << "as dealt";

    // The person's hand crowded with a dozen cards, a full attack on the table.
    CardsOnField& field = table.state().cardsonfield;
    Cards& mine = field.cardshandlist[0];
    for (Cards* from : {&field.deck, &field.cardshandlist[1]}) {
      while (mine.Count() < 12 && from->Count() > 1) {
        mine.cardslist.push_back(from->cardslist.back());
        from->cardslist.pop_back();
      }
    }
    field.fieldlist.resize(2);
    for (int32_t k = 0; k < 6 && field.cardshandlist[1].Count() > 1; ++k) {
      Cards& line = field.fieldlist[k % 2];
      line.cardslist.push_back(field.cardshandlist[1].cardslist.back());
      field.cardshandlist[1].cardslist.pop_back();
    }
    table.screen->field->UpdateField();
    table.Run(kCardTravel + 0.1);
    EXPECT_TRUE(LaidOutClear(table)) << "crowded";
  }
}

} // namespace
} // namespace durak::e2e
