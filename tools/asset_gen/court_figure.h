#pragma once
// The pictures of the court cards and the aces: a double-ended half-figure in a framed panel for
// the jack, the queen and the king, told apart by what they wear on the head (a feathered cap, a
// small crown over long hair, a tall crown with a beard), robed in the suit's colours and holding
// its emblem; an ornamented large suit for the ace. Bold shapes with dark outlines, so a card
// the size of the table's still reads at a glance.

#include "tools/asset_gen/canvas.h"

namespace durak::assets {

// In card design units on a canvas already scaled to the card; rank 11 jack, 12 queen, 13 king.
void DrawCourtFigure(const Canvas& canvas, int suit, int rank);
void DrawAceOrnament(const Canvas& canvas, int suit);

} // namespace durak::assets
