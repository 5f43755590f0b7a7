#pragma once
// Text on elements: a UTF-8 string in which <color=#RRGGBB> or <color=#RRGGBBAA> ... </color>
// recolours a stretch (tags nest; alpha 00 hides the stretch but keeps its room), laid out in
// the element's rectangle with word wrapping and alignment. Measuring needs the font, which
// the backend provides through FontMetrics; layout itself is backend-free so every backend
// wraps alike.

#include "platform/color.h"
#include "platform/component.h"
#include "platform/geometry.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace durak {

// In design units at the given font size.
class FontMetrics {
public:
  virtual ~FontMetrics() = default;
  virtual float TextWidth(std::string_view utf8, float fontSize, bool bold) = 0;
  // Distance between the tops of consecutive lines.
  virtual float LineHeight(float fontSize, bool bold) = 0;
};

struct TextRun {
  std::string text;
  Color color;
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

// Splits a tagged string into runs of one colour; base colours the untagged parts. A tag that
// does not parse stays in the text as written; a stray </color> is dropped.
std::vector<TextRun> ParseColorTags(std::string_view tagged, Color base);

enum class TextAlignH : int32_t { Left, Center, Right };
enum class TextAlignV : int32_t { Top, Middle, Bottom };

// One stretch of a line in one colour; x from the line's start.
struct TextSpan {
  std::string text;
  Color color;
  float x = 0;
  float width = 0;
};
struct TextLine {
  std::vector<TextSpan> spans;
  float width = 0;
  // Where the line starts and where its top is, in the element's units (origin at the pivot).
  Vec2 origin;
};
struct TextLayout {
  std::vector<TextLine> lines;
  float lineHeight = 0;
  // The size the text is laid out and drawn at: the Text's own, or smaller to fit.
  float fontSize = 0;
  float height() const { return lineHeight * static_cast<float>(lines.size()); }
};

class Text : public Cloneable<Text> {
public:
  Text() = default;
  explicit Text(std::string text, float fontSize = 28, Color color = {})
      : text(std::move(text)), fontSize(fontSize), color(color) {}

  std::string text;
  float fontSize = 28; // design units
  bool bold = false;
  Color color;
  TextAlignH alignH = TextAlignH::Left;
  TextAlignV alignV = TextAlignV::Top;
  // Breaks lines between words to stay within the rectangle's width; explicit "\n" always
  // breaks. Text taller than the rectangle overflows it.
  bool wrap = true;
  // Above 0: the text shrinks, one unit at a time down to this size at the least, until it fits
  // the rectangle, so a longer translation stays inside the room laid out for it.
  float minFontSize = 0;

  // Lines placed within the element's rectangle. Runs of spaces count as one.
  TextLayout Layout(FontMetrics& metrics) const;
  // The height the text needs at the rectangle's current width.
  float PreferredHeight(FontMetrics& metrics) const;

private:
  TextLayout LayoutAt(FontMetrics& metrics, float points) const;
};

} // namespace durak
