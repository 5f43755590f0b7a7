/*
 * Turns lists of cards into targets for their objects. The layout functions append to the caller's
 * vector without clearing it, so a caller that applies layouts separately has to empty it in
 * between. Entries marked First or Last take effect one after another, which makes the order of
 * appending part of the stacking. Fan needs a shape, which LargeFan works out from the number of
 * cards, while Lines derives its spacing from the field geometry.
 */
#include "table/field_layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace durak::table {

namespace {
constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;
}

void Pile(const Cards& cards, Vec2 place, Vec2 offset, Layer layer, std::vector<CardTarget>& out) {
  for (const Card& card : cards.cardslist) {
    out.push_back({card.cardindex, layer, place + offset, 0, 1, false, Sibling::Keep, 0});
  }
}

void Deck(const Cards& deck, const FieldGeometry& geometry, std::vector<CardTarget>& out) {
  const auto n = static_cast<int32_t>(deck.cardslist.size());
  const float w = geometry.cardSize.x;
  // Runs from the bottom card up, because each entry is put on top of the ones before it and card
  // 0 has to end highest. In a deck of 5, card 4 has a = 0 and card 0 has a = 2.
  for (int32_t k = n - 1; k >= 0; --k) {
    const float a = static_cast<float>(n - 1 - k) / 2;
    out.push_back({deck.cardslist[k].cardindex, Layer::Deck,
                   geometry.DeckPoint() + Vec2{-w / 4 - a, a}, 0, 1, false, Sibling::Last, 0});
  }
}

void Trump(const CardsOnField& field, const FieldGeometry& geometry, std::vector<CardTarget>& out) {
  if (field.deck.Empty()) return;
  if (field.trump && !field.trump->IsBlank()) {
    out.push_back({field.trump->cardindex, Layer::Deck, geometry.DeckPoint(), 90, 1, true,
                   Sibling::First, 0});
  }
  // Appended after the trump and also sent to the first place, so it slips beneath the trump.
  if (field.secondtrump && !field.secondtrump->IsBlank()) {
    out.push_back({field.secondtrump->cardindex, Layer::Deck, geometry.DeckPoint(), 115, 1, false,
                   Sibling::First, 0});
  }
}

void Lines(const std::vector<Cards>& fieldlist, const FieldGeometry& geometry,
           std::vector<CardTarget>& out) {
  if (fieldlist.empty()) return;
  const auto lines = static_cast<int32_t>(fieldlist.size());
  const float w = geometry.cardSize.x;
  const float h = geometry.cardSize.y;
  const float areaW = geometry.centerArea.x;
  const float areaH = geometry.centerArea.y;
  const auto pairs = static_cast<int32_t>(fieldlist.front().cardslist.size());
  // A fresh, still empty cover line takes no room in the vertical centring.
  const auto e = static_cast<float>(lines - (fieldlist.back().Empty() ? 1 : 0));

  float row = h / 3;
  // Squeezes the lines until a pair is exactly as high as the area; e > 1 also keeps the divisor
  // above zero.
  if (h + h * (e - 1) / 3 > areaH && e > 1) row = (areaH - h) / (e - 1);
  const float pairHeight = h + row * (e - 1);
  // As many pairs side by side as fit with the gap between them, the others in rows below, as
  // many rows as fit; only a table too full for that overlaps the pairs of a row evenly.
  const float column = w + kPairGap;
  // The last pair needs no gap after it, hence the gap added to the width: by default (620 + 5) /
  // 115 gives 5 pairs.
  const int32_t fit = std::max(1, static_cast<int32_t>((areaW + kPairGap) / column));
  const int32_t rowsFit =
      std::max(1, static_cast<int32_t>((areaH + kPairGap) / (pairHeight + kPairGap)));
  // Rounds up, then shares the pairs out over the rows: 6 pairs at 5 to a row make 2 rows of 3. If
  // 2 rows are the limit, 12 pairs make 6 to a row and the step shrinks to (620 - 110) / 5 = 102.
  const int32_t rows = std::clamp((pairs + fit - 1) / fit, 1, rowsFit);
  const int32_t perRow = std::max(1, (pairs + rows - 1) / rows);
  float step = column;
  if (step * static_cast<float>(perRow) > areaW && perRow > 1)
    step = (areaW - w) / static_cast<float>(perRow - 1);
  const float block =
      static_cast<float>(rows) * pairHeight + static_cast<float>(rows - 1) * kPairGap;

  for (int32_t i = 0; i < lines; ++i) {
    const Cards& line = fieldlist[i];
    for (int32_t j = 0; j < line.Count(); ++j) {
      const int32_t k = j / perRow;
      // A shorter last row is centred by its own count: 7 pairs at 4 to a row leave 3.
      const auto inRow = static_cast<float>(std::min(perRow, pairs - k * perRow));
      const float x = step * static_cast<float>(j % perRow) - (step * inRow - 1) / 2 + step / 2;
      const float y = (block - 1) / 2 - h / 2 - static_cast<float>(k) * (pairHeight + kPairGap) -
                      row * static_cast<float>(i);
      // The index keeps a pair's cards together with the cover above: with two lines, pair 1 takes
      // places 2 and 3.
      out.push_back({line.cardslist[j].cardindex,
                     Layer::Center,
                     {x, y},
                     0,
                     1,
                     line.flag == 0,
                     Sibling::Index,
                     i + j * lines});
    }
  }
}

FanShape LargeFan(int32_t cards, const FieldGeometry& geometry) {
  const float w = geometry.cardSize.x;
  // By default 6 cards give a chord of about 458; from 7 cards on it stays at 470 and the cards
  // crowd closer.
  const float chord = std::min((w / 1.2f) * static_cast<float>(std::max(0, cards - 1)),
                               geometry.fieldWidth - w - 140);
  return {-50, 500, chord, 1.3f};
}

void Fan(const Cards& hand, Vec2 seat, const FanShape& shape, bool faceUp, int32_t selected,
         std::vector<CardTarget>& out) {
  const auto n = static_cast<int32_t>(hand.cardslist.size());
  if (n == 0) return;
  const float half = shape.chord / 2;
  const float r = shape.radius;
  // Half the angle the chord spans. The maximum keeps the root real for a chord longer than the
  // diameter.
  const float theta = std::atan(half / std::sqrt(std::max(0.0f, r * r - half * half)));
  float total = -2 * theta * kDegrees;
  float step = n >= 2 ? total / static_cast<float>(n - 1) : 0;
  // A lone card stands upright; otherwise the small fan's fixed chord would tilt it.
  if (n < 2) total = 0;
  for (int32_t i = 0; i < n; ++i) {
    const float angle = step * static_cast<float>(i) - total / 2;
    const bool lifted = n >= 9 && selected == i && selected != n - 1;
    const float radius = lifted ? r + 60 : r;
    const float radians = angle / kDegrees;
    // The arc's centre lies r below its top, so an upright card that is not lifted stands at
    // seat.y - offset. The longer radius pushes a lifted card outwards along its own tilt.
    const Vec2 target{seat.x - std::sin(radians) * radius,
                      seat.y + std::cos(radians) * radius - r - shape.offset};
    out.push_back({hand.cardslist[i].cardindex, Layer::Deck, target, angle, shape.scale, faceUp,
                   Sibling::Last, 0});
  }
}

} // namespace durak::table
