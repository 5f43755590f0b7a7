/*
 * Turns a tagged string into lines of coloured spans placed in an element's rectangle.
 * ParseColorTags makes one-colour runs, SplitWords regroups them into words that may hold several
 * colours, and LayoutAt packs the words into lines at one font size and aligns them. Layout
 * repeats that at smaller sizes while the result does not fit.
 */
#include "platform/text.h"

#include "platform/element.h"

#include <algorithm>

namespace durak {

std::vector<TextRun> ParseColorTags(std::string_view tagged, Color base) {
  constexpr std::string_view open = "<color=";
  constexpr std::string_view close = "</color>";
  std::vector<TextRun> runs;
  // The bottom entry is base and is never popped, so stack.back() stays valid however many closing
  // tags come.
  std::vector<Color> stack{base};
  std::string current;
  const auto flush = [&] {
    if (current.empty()) return;
    if (!runs.empty() && runs.back().color == stack.back())
      runs.back().text += current;
    else
      runs.push_back({std::move(current), stack.back()});
    current.clear();
  };
  size_t i = 0;
  while (i < tagged.size()) {
    const std::string_view rest = tagged.substr(i);
    if (rest.starts_with(close)) {
      flush();
      if (stack.size() > 1) stack.pop_back();
      i += close.size();
      continue;
    }
    if (rest.starts_with(open)) {
      const size_t end = rest.find('>');
      if (end != std::string_view::npos) {
        if (auto color = Color::FromHex(rest.substr(open.size(), end - open.size()))) {
          flush();
          stack.push_back(*color);
          i += end + 1;
          continue;
        }
      }
    }
    // An opening tag with no '>' or with an unreadable colour also lands here: its '<' is copied
    // as text and scanning resumes one byte on.
    current += tagged[i++];
  }
  flush();
  return runs;
}

namespace {

struct Word {
  std::vector<TextRun> pieces;
  float width = 0;
  bool lineBreakBefore = false;
  bool spaceBefore = false;
  Color spaceColor;
};

std::vector<Word> SplitWords(const std::vector<TextRun>& runs) {
  std::vector<Word> words;
  Word word;
  bool pendingBreak = false;
  bool pendingSpace = false;
  Color spaceColor;
  const auto finish = [&] {
    // Between words this returns early, so the pending flags survive and a run of spaces counts as
    // one. A break outranks a space, so the space is dropped there.
    if (word.pieces.empty()) return;
    word.lineBreakBefore = pendingBreak;
    word.spaceBefore = pendingSpace && !pendingBreak;
    word.spaceColor = spaceColor;
    words.push_back(std::move(word));
    word = {};
    pendingBreak = pendingSpace = false;
  };
  for (const TextRun& run : runs) {
    for (const char c : run.text) {
      if (c == '\n' || c == ' ' || c == '\t') {
        finish();
        // In "a\n\nb" the second newline adds an empty word with its own break, and b then breaks
        // again, giving three lines.
        if (c == '\n') {
          // An empty line still takes its place.
          if (pendingBreak) words.push_back({{}, 0, true, false, {}});
          pendingBreak = true;
        } else {
          pendingSpace = true;
          spaceColor = run.color;
        }
        continue;
      }
      if (word.pieces.empty() || !(word.pieces.back().color == run.color))
        word.pieces.push_back({{}, run.color});
      word.pieces.back().text += c;
    }
  }
  finish();
  if (pendingBreak) words.push_back({{}, 0, true, false, {}});
  return words;
}

void Append(TextLine& line, const std::string& text, Color color, float width) {
  if (!line.spans.empty() && line.spans.back().color == color) {
    line.spans.back().text += text;
    line.spans.back().width += width;
  } else {
    line.spans.push_back({text, color, line.width, width});
  }
  line.width += width;
}

bool Fits(const TextLayout& layout, Vec2 size) {
  constexpr float kSlack = 0.01f;
  if (layout.height() > size.y + kSlack) return false;
  for (const TextLine& line : layout.lines) {
    if (line.width > size.x + kSlack) return false;
  }
  return true;
}

} // namespace

TextLayout Text::Layout(FontMetrics& metrics) const {
  TextLayout layout = LayoutAt(metrics, fontSize);
  const Vec2 size = element().RectSize();
  // From 28 with minFontSize 24 this tries 28, 27, 26, 25 and 24. The last is returned without a
  // fit test, so it may still overflow.
  for (float smaller = fontSize - 1; smaller >= minFontSize && minFontSize > 0; smaller -= 1) {
    if (Fits(layout, size)) break;
    layout = LayoutAt(metrics, smaller);
  }
  return layout;
}

TextLayout Text::LayoutAt(FontMetrics& metrics, float points) const {
  TextLayout layout;
  layout.fontSize = points;
  layout.lineHeight = metrics.LineHeight(points, bold);
  const Vec2 size = element().RectSize();
  const float maxWidth = size.x;
  std::vector<Word> words = SplitWords(ParseColorTags(text, color));
  const float spaceWidth = metrics.TextWidth(" ", points, bold);

  layout.lines.emplace_back();
  for (Word& word : words) {
    for (TextRun& piece : word.pieces)
      word.width += metrics.TextWidth(piece.text, points, bold);
    TextLine* line = &layout.lines.back();
    // A word wider than the rectangle still goes on an empty line whole. With maxWidth 100, a line
    // of 60, a space of 5 and a word of 40 need 105, so the word wraps.
    const bool overflows =
        wrap && !line->spans.empty() && line->width + spaceWidth + word.width > maxWidth;
    if (word.lineBreakBefore || overflows) line = &layout.lines.emplace_back();
    if (word.spaceBefore && !line->spans.empty()) Append(*line, " ", word.spaceColor, spaceWidth);
    for (const TextRun& piece : word.pieces)
      Append(*line, piece.text, piece.color, metrics.TextWidth(piece.text, points, bold));
  }

  // Empty or blank text then has height 0 instead of one line's.
  if (words.empty()) layout.lines.clear();

  const Vec2 min = -(size * element().pivot);
  const float blockHeight = layout.height();
  float top = min.y + size.y; // y up: the rectangle's top edge
  // With height 100 and pivot 0.5, top starts at 50, and centring a 60-high block lowers it to 30.
  // A block taller than the rectangle raises top instead, overflowing equally above and below.
  if (alignV == TextAlignV::Middle)
    top -= (size.y - blockHeight) / 2;
  else if (alignV == TextAlignV::Bottom)
    top -= size.y - blockHeight;
  for (TextLine& line : layout.lines) {
    float x = min.x;
    if (alignH == TextAlignH::Center)
      x += (size.x - line.width) / 2;
    else if (alignH == TextAlignH::Right)
      x += size.x - line.width;
    line.origin = {x, top};
    top -= layout.lineHeight;
  }
  return layout;
}

float Text::PreferredHeight(FontMetrics& metrics) const {
  // Any shrinking is included, so with minFontSize set this can be the height at a smaller size.
  return Layout(metrics).height();
}

} // namespace durak
