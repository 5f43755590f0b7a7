#pragma once
// Pictures on elements. A picture is named by its path under the picture directory without the
// extension ("ImageCards/cardsfullhdeng/12"); a backend's picture source turns names into pixels
// and knows their sizes, so nothing here depends on how pictures are stored or drawn.

#include "platform/color.h"
#include "platform/component.h"
#include "platform/geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace durak {

struct Picture {
  std::string name;

  bool empty() const { return name.empty(); }
  friend bool operator==(const Picture&, const Picture&) = default;
};

class PictureSource {
public:
  virtual ~PictureSource() = default;
  // In pixels; nothing for a picture that cannot be had.
  virtual std::optional<Vec2> PictureSize(const Picture& picture) = 0;
  // Every picture of a directory, in the numeric order of the file names (2 before 10).
  virtual std::vector<Picture> PictureSet(std::string_view directory) = 0;
};

enum class FillMethod : int32_t {
  None,
  Horizontal, // from the left edge
  Radial360,  // clockwise from the top
};

// Without a picture the rectangle is filled with the colour alone.
class Image : public Cloneable<Image> {
public:
  Image() = default;
  explicit Image(Picture picture, Color color = {}) : picture(std::move(picture)), color(color) {}

  Picture picture;
  Color color;
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1; // 0..1, used by the fill methods
  // Draw the picture at its own aspect ratio, as large as fits, centred in the rectangle.
  bool preserveAspect = false;
  // Takes pointer hits (see platform/input.h); off for decoration that presses should pass.
  bool raycastTarget = true;

  // The part of the element's rectangle (its own units, origin at the pivot) that the picture
  // covers, given the picture's pixel size when known.
  Rect DrawRect(std::optional<Vec2> pictureSize) const;
};

// Multiplies the opacity of its element's subtree; nested groups multiply. blocksRaycasts false
// lets pointer input through to what lies below.
class FadeGroup : public Cloneable<FadeGroup> {
public:
  FadeGroup() = default;
  explicit FadeGroup(float alpha) : alpha(alpha) {}

  float alpha = 1;
  bool blocksRaycasts = true;
};

} // namespace durak
