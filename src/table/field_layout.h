#pragma once
// Where every card of a game state lies on the table: the deck with the trump under it, the
// discard pile, the attack and cover lines, and the hands as fans. Pure geometry; the card
// objects travel to these targets with their tweens.

#include <cstdint>
#include <vector>

#include "model/cards.h"
#include "platform/geometry.h"

namespace durak::table {

// The two drawing layers of the field: the deck, the discard pile and the hands; the table lines
// (and the hands while they are being dealt).
enum class Layer { Deck, Center };

// How the card's object is ordered among its layer's children when it gets its target.
enum class Sibling { Keep, First, Last, Index };

struct CardTarget {
  int32_t cardindex = -1;
  Layer layer = Layer::Deck;
  Vec2 position;
  float angle = 0; // degrees about z
  float scale = 1; // times the card's base scale
  bool faceUp = false;
  Sibling sibling = Sibling::Keep;
  int32_t siblingIndex = 0; // for Sibling::Index
};

struct FieldGeometry {
  float fieldWidth = 720;       // width of the field's own area
  Vec2 centerArea = {620, 420}; // size of the table lines' layer
  Vec2 cardSize = {110, 154};   // a card's displayed size at base scale
  Vec2 DeckPoint() const { return {-fieldWidth / 2, 0}; }
  Vec2 BeatoffPoint() const { return {fieldWidth / 2, 0}; }
};

// Every card of `cards` onto one place, face down, upright, at base scale.
void Pile(const Cards& cards, Vec2 place, Vec2 offset, Layer layer, std::vector<CardTarget>& out);

// The deck as a stack rising half a unit left and up per card, its top card (index 0) on top.
void Deck(const Cards& deck, const FieldGeometry& geometry, std::vector<CardTarget>& out);

// The turned-up trump across the deck and the hidden second trump below it, while the deck holds
// cards. Cards that are not given (absent or blank) are left out.
void Trump(const CardsOnField& field, const FieldGeometry& geometry, std::vector<CardTarget>& out);

// The table lines in the middle, as pairs: columns follow the attack line, each covering card a
// third of a card below the card it covers. Pairs that do not fit side by side go on in rows
// below, so that no pair overlaps another; only a table too full for the area's rows overlaps
// the pairs of a row evenly to fill its width.
inline constexpr float kPairGap = 5;
void Lines(const std::vector<Cards>& fieldlist, const FieldGeometry& geometry,
           std::vector<CardTarget>& out);

struct FanShape {
  float offset; // O: how far above (negative) or below the seat the fan stands
  float radius; // R
  float chord;  // S
  float scale;  // k
};
// The person's wide fan of faces, and the small bunch shown for the other seats.
FanShape LargeFan(int32_t cards, const FieldGeometry& geometry);
inline constexpr FanShape kSmallFan{50, 200, 10, 0.5f};

// A hand on an arc of `shape.radius` whose chord is `shape.chord`, centred over `seat`; card 0
// leans left. In a crowded hand (9 cards or more) the selected card is lifted, unless it is the
// rightmost one, which lies on top anyway. `selected` -1 selects none.
void Fan(const Cards& hand, Vec2 seat, const FanShape& shape, bool faceUp, int32_t selected,
         std::vector<CardTarget>& out);

} // namespace durak::table
