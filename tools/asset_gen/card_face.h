#pragma once
// Card faces of both printed sets, and the blank card every face and back starts from.

#include <string>

#include "tools/asset_gen/canvas.h"

namespace durak::assets {

// The card in design units; pictures are drawn at kCardScale for crisp downscaling.
inline constexpr double kCardWidth = 110;
inline constexpr double kCardHeight = 154;
inline constexpr double kCardRadius = 10;
inline constexpr int kCardScale = 2;
inline constexpr int kCardPixelWidth = static_cast<int>(kCardWidth) * kCardScale;
inline constexpr int kCardPixelHeight = static_cast<int>(kCardHeight) * kCardScale;

struct CardSetStyle {
  const char* folder;
  const char* courtletters[4]; // jack, queen, king, ace
};

inline constexpr CardSetStyle kCardSets[2] = {
    {"cardsfullhdrus", {"\u0412", "\u0414", "\u041A", "\u0422"}}, // В Д К Т
    {"cardsfullhdeng", {"J", "Q", "K", "A"}},
};

std::string RankLabel(int cardset, int rank);

// The white card with its grey edge, in design units on a canvas already scaled to the card.
void DrawBlankCard(const Canvas& canvas);

// One face, rank 2..14, on a kCardPixelWidth x kCardPixelHeight canvas.
void DrawCardFace(const Canvas& canvas, int cardset, int suit, int rank);

} // namespace durak::assets
