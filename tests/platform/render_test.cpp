// Drawing: colour tags and text layout, picture files, and the SDL renderer end to end on a
// small tree rendered to a PNG (render_test_<case>.png in the test's working directory; look at
// it).

#include "platform/canvas.h"
#include "platform/controls/scroll_view.h"
#include "platform/http/net_picture.h"
#include "platform/image.h"
#include "platform/loop.h"
#include "platform/sdl/fonts.h"
#include "platform/sdl/picture_store.h"
#include "platform/sdl/renderer.h"
#include "platform/text.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace durak {
namespace {

using sdl::FontSet;
using sdl::PictureStore;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// A default Color has to equal opaque white: the Runs case that joins "a" and a #FFFFFF "b" into
// one run compares this value with the parsed tag colour.
constexpr Color kWhite{};
constexpr Color kRed = Color::Rgba8(255, 0, 0);
constexpr Color kGreen = Color::Rgba8(0, 255, 0);

// The hash is optional, digits may be of either case, and two extra digits give alpha, which is
// 255 when left out: "#FF000080" ends in 0x80, so alpha is 128. A wrong digit count, a non-hex
// digit or an empty string gives nullopt rather than a partial colour.
TEST(ColorTest, FromHex) {
  struct Case {
    const char* hex;
    std::optional<Color> expected;
  };
  const Case cases[] = {
      {"#FF000080", Color::Rgba8(255, 0, 0, 128)},
      {"00ff00", Color::Rgba8(0, 255, 0, 255)},
      {"#77777700", Color::Rgba8(0x77, 0x77, 0x77, 0)},
      {"#1a2B3c", Color::Rgba8(0x1a, 0x2b, 0x3c)},
      {"#12345", std::nullopt},
      {"#GG0000", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Color::FromHex(c.hex), c.expected) << c.hex;
}

// A closing tag returns to the colour that was in force outside it, so "c" in the nested case is
// red again and not white. An opening tag that can't be read stays in the text as typed, while a
// closing tag is dropped even when nothing was opened.
TEST(ColorTagTest, Runs) {
  const Color hidden = Color::Rgba8(0x77, 0x77, 0x77, 0);
  struct Case {
    const char* tagged;
    std::vector<TextRun> expected;
  };
  const Case cases[] = {
      {"plain", {{"plain", kWhite}}},
      {"a<color=#FF0000>b</color>c", {{"a", kWhite}, {"b", kRed}, {"c", kWhite}}},
      {"<color=#77777700>x</color> y", {{"x", hidden}, {" y", kWhite}}},
      {"<color=#FF0000>a<color=#00FF00>b</color>c</color>",
       {{"a", kRed}, {"b", kGreen}, {"c", kRed}}},
      // Same colour on both sides of a tag joins into one run.
      {"a<color=#FFFFFF>b</color>", {{"ab", kWhite}}},
      {"<color=red>x</color>", {{"<color=red>x", kWhite}}},
      {"<color=#FF0000 x", {{"<color=#FF0000 x", kWhite}}},
      {"</color>x", {{"x", kWhite}}},
      {"", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParseColorTags(c.tagged, kWhite), c.expected) << c.tagged;
}

// Every code point is 10 units wide at any size; lines are 20 apart.
class FixedMetrics : public FontMetrics {
public:
  // UTF-8 continuation bytes have the form 10xxxxxx, so the mask skips them and counts one step
  // per code point. "Привет" is 12 bytes but 6 code points, hence 60 wide. Size and weight are
  // ignored, which keeps the expected numbers below easy to work out by hand.
  float TextWidth(std::string_view utf8, float, bool) override {
    float width = 0;
    for (const char c : utf8)
      if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) width += 10;
    return width;
  }
  float LineHeight(float, bool) override { return 20; }
};

// Joins the spans of each line and drops their colours, so the wrapping cases compare nothing but
// where lines break. A line without text comes out as an empty string, as the middle line of
// "a\n\nb" does.
std::vector<std::string> LineTexts(const TextLayout& layout) {
  std::vector<std::string> lines;
  for (const TextLine& line : layout.lines) {
    std::string text;
    for (const TextSpan& span : line.spans)
      text += span.text;
    lines.push_back(text);
  }
  return lines;
}

// Members are built in the order they are declared, and each needs the one before it: the canvas
// takes the loop, the box is a child of the canvas, and the text is a component on the box. Keep
// that order when adding to it.
class TextLayoutTest : public ::testing::Test {
protected:
  Loop loop;
  Canvas canvas{loop};
  Element& box = canvas.AddChild("box");
  Text& text = box.AddComponent<Text>();
  FixedMetrics metrics;

  // With FixedMetrics this box holds ten code points to a line and five lines.
  void SetUp() override { box.sizeDelta = {100, 100}; }
};

TEST_F(TextLayoutTest, Wrapping) {
  struct Case {
    const char* text;
    float width;
    bool wrap;
    std::vector<std::string> lines;
  };
  // The limit is inclusive: "Привет мир" is exactly 100 wide and stays whole, while the added "!"
  // makes 110 and wraps. "aaaa bbbb" takes 90, and " cccc" would bring it to 140. With its three
  // spaces kept, "aaaa   bbbb" would be 110, so it fits only because the run of spaces collapses
  // to one. Empty text gives no lines at all, not one blank line.
  const Case cases[] = {
      {"aaaa bbbb cccc", 100, true, {"aaaa bbbb", "cccc"}},
      {"aaaa bbbb cccc", 100, false, {"aaaa bbbb cccc"}},
      {"aaaa   bbbb", 100, true, {"aaaa bbbb"}},
      // A word longer than the line gets a line of its own rather than being cut.
      {"a bbbbbbbbbbbb c", 100, true, {"a", "bbbbbbbbbbbb", "c"}},
      {"a\n\nb", 100, true, {"a", "", "b"}},
      // Width counts code points, not bytes: ten Cyrillic letters fit in 100.
      {"Привет мир", 100, true, {"Привет мир"}},
      {"Привет мир!", 100, true, {"Привет", "мир!"}},
      // A colour change inside a word is no place to break.
      {"ab<color=#FF0000>cd</color>", 30, true, {"abcd"}},
      {"", 100, true, {}},
  };
  // One box and one Text serve every case, so each case sets all three inputs again; a field left
  // out would carry over from the case before.
  for (const Case& c : cases) {
    text.text = c.text;
    text.wrap = c.wrap;
    box.sizeDelta.x = c.width;
    EXPECT_THAT(LineTexts(text.Layout(metrics)), ElementsAreArray(c.lines)) << c.text;
  }
}

// A span's x is measured from the start of its line. "ab " is three code points including the
// space, so "cd" starts at 30, "e" at 50, and the line ends at 60.
TEST_F(TextLayoutTest, SpansKeepColourAndPosition) {
  text.text = "ab <color=#FF0000>cd</color>e";
  const TextLayout layout = text.Layout(metrics);
  ASSERT_EQ(layout.lines.size(), 1u);
  const auto& spans = layout.lines[0].spans;
  ASSERT_EQ(spans.size(), 3u);
  EXPECT_EQ(spans[0].text, "ab ");
  EXPECT_EQ(spans[1].text, "cd");
  EXPECT_EQ(spans[1].color, kRed);
  EXPECT_FLOAT_EQ(spans[1].x, 30);
  EXPECT_FLOAT_EQ(spans[2].x, 50);
  EXPECT_FLOAT_EQ(layout.lines[0].width, 60);
}

TEST_F(TextLayoutTest, Alignment) {
  // Two lines, 40 and 20 wide, 40 tall in a 100 x 100 box centred on its pivot.
  text.text = "aaaa\nbb";
  struct Case {
    TextAlignH h;
    TextAlignV v;
    Vec2 firstOrigin;
    float secondX;
  };
  // A line's origin is its top-left corner relative to the pivot, with y up, so the box runs from
  // -50 to 50 both ways. Centred, the 40-wide line starts at -20 and the 20-wide one at -10, and
  // the 40-tall block has its top at 20. Right and bottom give 50 - 40 = 10 and 50 - 20 = 30
  // across, and -50 + 40 = -10 for the top.
  const Case cases[] = {
      {TextAlignH::Left, TextAlignV::Top, {-50, 50}, -50},
      {TextAlignH::Center, TextAlignV::Middle, {-20, 20}, -10},
      {TextAlignH::Right, TextAlignV::Bottom, {10, -10}, 30},
  };
  for (const Case& c : cases) {
    text.alignH = c.h;
    text.alignV = c.v;
    const TextLayout layout = text.Layout(metrics);
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_EQ(layout.lines[0].origin, c.firstOrigin) << static_cast<int>(c.h);
    EXPECT_FLOAT_EQ(layout.lines[1].origin.x, c.secondX) << static_cast<int>(c.h);
    EXPECT_FLOAT_EQ(layout.lines[1].origin.y, c.firstOrigin.y - 20);
  }
}

// At 100 wide the text takes two lines of 20. At 50 no two words fit together, as "aaaa bbbb"
// needs 90, so there are three lines and 60. Empty text has no lines and therefore no height.
TEST_F(TextLayoutTest, PreferredHeightFollowsWidth) {
  text.text = "aaaa bbbb cccc";
  EXPECT_FLOAT_EQ(text.PreferredHeight(metrics), 40);
  box.sizeDelta.x = 50;
  EXPECT_FLOAT_EQ(text.PreferredHeight(metrics), 60);
  text.text = "";
  EXPECT_FLOAT_EQ(text.PreferredHeight(metrics), 0);
}

// The argument is the picture's own size, which matters only once preserveAspect is set. The scale
// is then the smaller of the two ratios: 50 x 50 gets min(4, 2) = 2 and becomes 100 x 100, and 800
// x 100 gets min(0.25, 1) and becomes 200 x 25. A picture of unknown size fills the whole box,
// even with preserveAspect on.
TEST(ImageTest, PreserveAspectFitsAndCentres) {
  Loop loop;
  Canvas canvas{loop};
  Element& box = canvas.AddChild("box");
  box.sizeDelta = {200, 100};
  Image& image = box.AddComponent<Image>();
  EXPECT_EQ(image.DrawRect(Vec2{50, 50}), (Rect{-100, -50, 200, 100}));
  image.preserveAspect = true;
  EXPECT_EQ(image.DrawRect(Vec2{50, 50}), (Rect{-50, -50, 100, 100}));
  EXPECT_EQ(image.DrawRect(Vec2{800, 100}), (Rect{-100, -12.5f, 200, 25}));
  EXPECT_EQ(image.DrawRect(std::nullopt), (Rect{-100, -50, 200, 100}));
}

// SDL from here on: the dummy video driver, pictures written into a fresh directory.
class SdlTest : public ::testing::Test {
protected:
  // SDL picks its video driver during SDL_Init, so the variable has to be set first; the last
  // argument replaces a value already in the environment. SceneTest inherits this pair of
  // functions, so SDL starts and stops once for each of the two suites.
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  static void TearDownTestSuite() { SDL_Quit(); }

  // The process id keeps test processes running side by side out of each other's directory.
  // Clearing it first removes what an earlier process with the same id may have left.
  SdlTest()
      : dir(std::filesystem::temp_directory_path() /
            ("durak_render_test_" + std::to_string(getpid()))) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  // Runs after the members of a derived fixture are destroyed, so SceneTest's picture store is
  // gone before its directory is.
  ~SdlTest() override { std::filesystem::remove_all(dir); }

  // Columns of colours, left to right, each `columnWidth` pixels wide.
  void WritePicture(const std::string& name, std::vector<SDL_Color> columns, int columnWidth = 4,
                    int height = 4) {
    // A name may hold a folder, as "cards/10" does, so the parent directory is created as well.
    const std::filesystem::path path = dir / (name + ".png");
    std::filesystem::create_directories(path.parent_path());
    // RGBA32 means the bytes lie in the order r, g, b, a on any machine. The ASSERT lines need a
    // function returning void, and a failing one leaves this helper only, not the test that called
    // it.
    sdl::SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(
        0, columnWidth * static_cast<int>(columns.size()), height, 32, SDL_PIXELFORMAT_RGBA32));
    ASSERT_TRUE(surface);
    for (size_t i = 0; i < columns.size(); ++i) {
      const SDL_Rect rect{static_cast<int>(i) * columnWidth, 0, columnWidth, height};
      const SDL_Color c = columns[i];
      SDL_FillRect(surface.get(), &rect, SDL_MapRGBA(surface->format, c.r, c.g, c.b, c.a));
    }
    ASSERT_EQ(IMG_SavePNG(surface.get(), path.c_str()), 0) << SDL_GetError();
  }

  std::filesystem::path dir;
};

TEST_F(SdlTest, PictureStoreLoadsByNameAndListsSetsInNumericOrder) {
  // Written out of order on purpose of the check: sorted as plain text, "10" would come before
  // "2". Names that aren't numbers follow the numbers.
  for (const char* n : {"10", "2", "0", "1", "back"})
    WritePicture(std::string("cards/") + n, {{255, 255, 255, 255}});
  // Two columns, each 3 wide and 5 tall, make the 6 x 5 size expected below.
  WritePicture("wide", {{0, 0, 0, 255}, {0, 0, 0, 255}}, 3, 5);
  PictureStore store(dir);

  std::vector<std::string> names;
  for (const Picture& p : store.PictureSet("cards"))
    names.push_back(p.name);
  EXPECT_THAT(names, ElementsAre("cards/0", "cards/1", "cards/2", "cards/10", "cards/back"));
  EXPECT_EQ(store.PictureSet("cards/").size(), 5u);
  EXPECT_TRUE(store.PictureSet("nothing").empty());

  EXPECT_EQ(store.PictureSize({"wide"}), (Vec2{6, 5}));
  EXPECT_EQ(store.PictureSize({"cards/nope"}), std::nullopt);
  // This path leads out of the directory and back to the "wide" picture that does exist, so a null
  // here shows that the name is refused, not that the file is absent.
  EXPECT_EQ(store.Surface({"../" + dir.filename().string() + "/wide"}), nullptr);
  EXPECT_EQ(store.Surface({}), nullptr);
}

TEST_F(SdlTest, FontsAreDejaVuAndMeasure) {
  FontSet fonts;
  ASSERT_TRUE(fonts.ok());
  EXPECT_THAT(fonts.fontFile(false), ::testing::HasSubstr("DejaVuSans"));
  EXPECT_THAT(fonts.fontFile(true), ::testing::HasSubstr("Bold"));
  EXPECT_GT(fonts.TextWidth("Привет ♠", 28, false), 0);
  EXPECT_GT(fonts.TextWidth("WWW", 28, true), fonts.TextWidth("WWW", 28, false));
  EXPECT_GT(fonts.LineHeight(56, false), fonts.LineHeight(28, false));
}

// The scale is the smaller of the two ratios, and what is left over is split evenly. For 540 x
// 1000 it is min(0.75, 0.78125): the frame is 960 tall, and the spare 40 makes 20 above and below.
// For 1920 x 1080 it is 1080 / 1280 = 0.84375: the frame is 607.5 wide, leaving 656.25 on either
// side.
TEST(LetterBoxTest, FitsAndCentres) {
  struct Case {
    Vec2 target;
    float scale;
    Vec2 offset;
  };
  const Case cases[] = {
      {{720, 1280}, 1, {0, 0}},
      {{540, 1000}, 0.75f, {0, 20}},
      {{1920, 1080}, 0.84375f, {656.25f, 0}},
  };
  for (const Case& c : cases) {
    const sdl::LetterBox box = sdl::FitFrame({720, 1280}, c.target);
    EXPECT_FLOAT_EQ(box.scale, c.scale);
    EXPECT_EQ(box.offset, c.offset);
  }
}

// Channels are ints so that the differences taken below can go negative before std::abs.
struct Rgba {
  int r, g, b, a;
};

// The render test's scene, in design units (y up). Rendered at 540 x 1000: scale 0.75 and a
// 20-pixel bar above and below.
class SceneTest : public SdlTest {
protected:
  static constexpr int kWidth = 540;
  static constexpr int kHeight = 1000;
  static constexpr Rgba kBackground{0x20, 0x40, 0x60, 255};

  // With both anchors at the parent's lower-left corner, the position is simply a point in design
  // units counted from there, and the size is taken as given. Callers that want another anchor set
  // it afterwards.
  Element& Add(const char* name, Vec2 position, Vec2 size, Element* parent = nullptr) {
    Element& e = (parent ? *parent : static_cast<Element&>(canvas)).AddChild(name);
    e.anchorMin = e.anchorMax = {0, 0};
    e.anchoredPosition = position;
    e.sizeDelta = size;
    return e;
  }
  // The anchors span the whole parent and sizeDelta adds to that span, so zero makes the element
  // exactly as large as its parent.
  static void Stretch(Element& e) {
    e.SetAnchors({0, 0}, {1, 1});
    e.sizeDelta = {};
    e.anchoredPosition = {};
  }

  // Later children are drawn over earlier ones, so the background has to be added first. The
  // positions here and the probe points in DrawsTheTree belong together: move an element and its
  // probes must move too.
  void BuildScene() {
    WritePicture("solid/white", {{255, 255, 255, 255}});
    WritePicture("split", {{255, 0, 0, 255}, {0, 0, 255, 255}});

    Element& background = canvas.AddChild("background");
    Stretch(background);
    background.AddComponent<Image>(Picture{}, Color::Rgba8(0x20, 0x40, 0x60));

    Element& rotated = Add("rotated", {200, 1000}, {300, 60});
    rotated.localRotationZ = 45;
    rotated.AddComponent<Image>(Picture{"solid/white"}, Color::Rgba8(255, 128, 0));

    Element& faded = Add("faded", {560, 1000}, {200, 200});
    // White at half strength over the background gives the probe's colour: (0x20 + 255) / 2 is
    // 143.5, about 0x90, and the other two channels come to 0xA0 and 0xB0 the same way.
    faded.AddComponent<FadeGroup>(0.5f);
    Element& inner = faded.AddChild("inner");
    Stretch(inner);
    inner.AddComponent<Image>(Picture{"solid/white"});

    // The bar runs from 160 to 560, so half of it ends at 360, which is also where the picture
    // turns from red to blue. A fill that crops the picture is red at 340; one that squeezed the
    // whole picture into the filled half would be blue there.
    Element& bar = Add("bar", {360, 760}, {400, 60});
    Image& barImage = bar.AddComponent<Image>(Picture{"split"});
    barImage.fillMethod = FillMethod::Horizontal;
    barImage.fillAmount = 0.5f;

    Element& radial = Add("radial", {360, 500}, {240, 240});
    Image& ring = radial.AddComponent<Image>(Picture{}, Color::Rgba8(0, 200, 0));
    ring.fillMethod = FillMethod::Radial360;
    ring.fillAmount = 0.75f;
    // Over the radial's empty quarter, but inactive.
    Element& off = Add("off", {300, 560}, {60, 60});
    off.AddComponent<Image>(Picture{}, kRed);
    off.SetActive(false);

    // No file has this name; the probe expects magenta in its place.
    Add("missing", {620, 500}, {80, 80}).AddComponent<Image>(Picture{"no/such"});

    Element& label = Add("label", {360, 250}, {700, 120});
    // The hidden word has zero alpha: it takes up room in the line but must leave no ink. The last
    // word's red, E5 39 35, has r = 229 and g = 57, which passes the redOnly filter in
    // InkedPixels.
    label.AddComponent<Text>(
        "Привет, world ♠♥♦♣ <color=#77777700>hidden</color> <color=#E53935>красный</color>", 30);
    label.GetComponent<Text>()->alignH = TextAlignH::Center;
    label.GetComponent<Text>()->alignV = TextAlignV::Middle;
  }

  // Renders, saves the PNG and reads it back, so the checks see what the file holds.
  void Render() {
    // One file per case: ctest runs the cases side by side.
    const std::string path = std::string("render_test_") +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                             ".png";
    // A failed ASSERT returns from Render alone and leaves png null, and the pixel readers below
    // need it filled.
    ASSERT_TRUE(sdl::RenderToPng(canvas, pictures, kWidth, kHeight, path, &fonts));
    sdl::SurfacePtr loaded(IMG_Load(path.c_str()));
    ASSERT_TRUE(loaded) << SDL_GetError();
    // IMG_Load may return another pixel format; converting fixes the four-byte r, g, b, a layout
    // that PixelAt relies on.
    png.reset(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    ASSERT_TRUE(png);
  }

  // Rows are pitch bytes apart, which can be more than 4 * width, so the row offset must use
  // pitch. The coordinates aren't checked and have to lie inside the picture.
  Rgba PixelAt(int x, int y) const {
    const auto* row = static_cast<const uint8_t*>(png->pixels) + y * png->pitch;
    const uint8_t* p = row + x * 4;
    return {p[0], p[1], p[2], p[3]};
  }
  // The pixel under a design point.
  Rgba At(Vec2 design) const {
    // ToPixels scales by 0.75 and turns y downwards but leaves out the letter box, so its 20-pixel
    // bar is added here. Design point (200, 1000) becomes (150, 210) and is read at (150, 230).
    const Vec2 px = canvas.ToPixels(design) + Vec2{0, 20};
    return PixelAt(static_cast<int>(px.x), static_cast<int>(px.y));
  }

  // Pixels of a text span's box that differ from the background by more than a little.
  int InkedPixels(const TextLine& line, const TextSpan& span, float lineHeight,
                  Vec2 elementPosition, bool redOnly) const {
    // The line's origin is its top, so a is the span's bottom-left corner and b its top-right.
    // Pixel rows count downwards, which is why the loop runs from b.y to a.y. Trimming two pixels
    // at the sides and one at top and bottom keeps ink from neighbouring spans out of the count.
    const Vec2 a = canvas.ToPixels(elementPosition + line.origin + Vec2{span.x, -lineHeight});
    const Vec2 b = canvas.ToPixels(elementPosition + line.origin + Vec2{span.x + span.width, 0});
    int inked = 0;
    for (int y = static_cast<int>(b.y) + 20 + 1; y < static_cast<int>(a.y) + 20 - 1; ++y) {
      for (int x = static_cast<int>(a.x) + 2; x < static_cast<int>(b.x) - 2; ++x) {
        const Rgba p = PixelAt(x, y);
        const int diff = std::abs(p.r - kBackground.r) + std::abs(p.g - kBackground.g) +
                         std::abs(p.b - kBackground.b);
        // The threshold applies to the sum over the three channels, so faint differences don't
        // count as ink.
        if (diff > 24 && (!redOnly || (p.r > 120 && p.g < 100))) ++inked;
      }
    }
    return inked;
  }

  // The loop must come before the canvas that takes it. The picture store reads dir, which the
  // base class has already set by the time these members are built.
  Loop loop;
  Canvas canvas{loop};
  FontSet fonts;
  PictureStore pictures{dir};
  sdl::SurfacePtr png;
};

// The tolerance holds for each channel separately and includes its end value, so 0 asks for an
// exact match. Alpha isn't compared.
MATCHER_P2(NearColor, expected, tolerance, "") {
  return std::abs(arg.r - expected.r) <= tolerance && std::abs(arg.g - expected.g) <= tolerance &&
         std::abs(arg.b - expected.b) <= tolerance;
}

TEST_F(SceneTest, DrawsTheTree) {
  BuildScene();
  Render();
  ASSERT_EQ(png->w, kWidth);
  ASSERT_EQ(png->h, kHeight);

  struct Probe {
    const char* what;
    Vec2 point;
    Rgba expected;
  };
  const Rgba orange{255, 128, 0, 255};
  const Rgba green{0, 200, 0, 255};
  // The point (300, 1100) lies about 141 from the centre along the tilted axis, within the half
  // length of 150, yet outside the unrotated rectangle, which ends at y 1030. The point (330,
  // 1000) is the reverse: inside the unrotated rectangle, but about 92 off the tilted axis, where
  // the half height is 30.
  const Probe probes[] = {
      {"background", {40, 1240}, kBackground},
      {"rotated: along its tilted axis", {200 + 100, 1000 + 100}, orange},
      {"rotated: centre", {200, 1000}, orange},
      {"rotated: in the unrotated rectangle only", {330, 1000}, kBackground},
      {"fade group at half", {560, 1000}, {0x90, 0xA0, 0xB0, 255}},
      {"bar: left of the cut, left of the picture", {200, 760}, {255, 0, 0, 255}},
      {"bar: just left of the cut shows the picture's left half", {340, 760}, {255, 0, 0, 255}},
      {"bar: beyond the cut", {400, 760}, kBackground},
      {"radial: top-right quarter", {420, 560}, green},
      {"radial: bottom-right quarter", {420, 440}, green},
      {"radial: bottom-left quarter", {300, 440}, green},
      {"radial: top-left quarter is the unfilled one", {300, 560}, kBackground},
      {"missing picture", {620, 500}, {255, 0, 255, 255}},
  };
  for (const Probe& p : probes)
    EXPECT_THAT(At(p.point), NearColor(p.expected, 3)) << p.what;
  // The bars of the letter box.
  EXPECT_THAT(PixelAt(270, 5), NearColor(Rgba{0, 0, 0, 255}, 0));
  EXPECT_THAT(PixelAt(270, kHeight - 5), NearColor(Rgba{0, 0, 0, 255}, 0));

  const Element& label = *canvas.Find("label");
  // Laid out with the same fonts Render drew with, so the spans' positions match the pixels in the
  // picture.
  const TextLayout layout = label.GetComponent<Text>()->Layout(fonts);
  ASSERT_EQ(layout.lines.size(), 1u);
  const TextLine& line = layout.lines[0];
  // Searches for part of a span, since a span also holds the text around the word: the first one
  // goes on to the card suits. The reference points into layout, which must outlive it. When
  // nothing matches, the failure is recorded and the first span stands in so that the test can go
  // on.
  const auto span = [&](std::string_view text) -> const TextSpan& {
    for (const TextSpan& s : line.spans)
      if (s.text.find(text) != std::string::npos) return s;
    ADD_FAILURE() << "no span with " << text;
    return line.spans.front();
  };
  const Vec2 position = label.WorldPosition();
  EXPECT_GT(InkedPixels(line, span("Привет"), layout.lineHeight, position, false), 200);
  EXPECT_EQ(InkedPixels(line, span("hidden"), layout.lineHeight, position, false), 0);
  EXPECT_GT(InkedPixels(line, span("красный"), layout.lineHeight, position, true), 100);
}

// A scroll view draws its content inside its viewport only, within any viewport around it, and
// a rotated viewport clips to its upright bounds.
TEST_F(SceneTest, ScrollViewsClipTheirContent) {
  Element& background = canvas.AddChild("background");
  Stretch(background);
  background.AddComponent<Image>(Picture{}, Color::Rgba8(0x20, 0x40, 0x60));

  // Viewport 200 x 200 at 100..300; its content 600 x 600 reaches far beyond it on all sides.
  Element& outer = Add("outer", {200, 1000}, {200, 200});
  outer.AddComponent<ScrollView>();
  Element& content = Add("Content", {0, 0}, {600, 600}, &outer);
  content.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  content.AddComponent<Image>(Picture{}, Color::Rgba8(255, 0, 0));
  // A viewport inside it that overhangs its right edge by 100: only 250..300 stays.
  Element& nested = Add("nested", {100, 100}, {100, 60}, &content);
  // Replaces the corner anchors set by Add, so the position on the next line counts from the
  // content's centre at (200, 1000). The nested viewport is then centred on (300, 1000) and covers
  // 250..350 by 970..1030.
  nested.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  nested.anchoredPosition = {100, 0};
  nested.AddComponent<ScrollView>();
  Element& inner = Add("Content", {0, 0}, {400, 400}, &nested);
  inner.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  inner.AddComponent<Image>(Picture{}, Color::Rgba8(0, 255, 0));
  // Drawn after the viewports, outside them: no clip left behind.
  Add("after", {200, 760}, {100, 100}).AddComponent<Image>(Picture{}, Color::Rgba8(0, 0, 255));

  // Turned 45 degrees: its upright bounds are a square of 200 * sqrt 2 about its centre.
  Element& turned = Add("turned", {500, 500}, {200, 200});
  turned.localRotationZ = 45;
  turned.AddComponent<ScrollView>();
  Add("Content", {0, 0}, {800, 800}, &turned)
      .AddComponent<Image>(Picture{}, Color::Rgba8(255, 255, 0));
  Render();

  const Rgba red{255, 0, 0, 255};
  const Rgba green{0, 255, 0, 255};
  const Rgba blue{0, 0, 255, 255};
  const Rgba yellow{255, 255, 0, 255};
  struct Probe {
    const char* what;
    Vec2 point;
    Rgba expected;
  };
  // For the turned viewport the upright bounds reach 100 * sqrt 2, about 141, from the centre. An
  // offset of (130, 130) is inside them but about 184 out along the square's own axis, past its
  // edge at 100, and is still drawn; an offset of 150 to the right is beyond both.
  const Probe probes[] = {
      {"content inside the viewport", {120, 1080}, red},
      {"content left of the viewport", {80, 1000}, kBackground},
      {"content right of the viewport", {320, 1000}, kBackground},
      {"content above the viewport", {200, 1120}, kBackground},
      {"content below the viewport", {200, 880}, kBackground},
      {"nested content inside both viewports", {290, 1000}, green},
      {"nested content inside its own viewport only", {320, 1000}, kBackground},
      {"nested content outside its own viewport", {290, 1050}, red},
      {"what follows the viewports", {200, 760}, blue},
      {"rotated: inside the viewport", {500, 500}, yellow},
      {"rotated: outside it, within its upright bounds", {500 + 130, 500 + 130}, yellow},
      {"rotated: beyond its upright bounds", {500 + 150, 500}, kBackground},
  };
  for (const Probe& p : probes)
    EXPECT_THAT(At(p.point), NearColor(p.expected, 3)) << p.what;
  // The edges fall on whole pixels (scale 0.75: x 100..300 is 75..225, on row 180 above the
  // nested viewport): the last pixel inside is drawn and the first outside is not.
  EXPECT_THAT(PixelAt(75, 180), NearColor(red, 3));
  EXPECT_THAT(PixelAt(74, 180), NearColor(kBackground, 3));
  EXPECT_THAT(PixelAt(224, 180), NearColor(red, 3));
  EXPECT_THAT(PixelAt(225, 180), NearColor(kBackground, 3));
}

TEST_F(SdlTest, PicturesFetchedOverTheNetworkAreFoundByTheirNames) {
  NetPictures net;
  PixelPicture pixels;
  pixels.width = 2;
  pixels.height = 1;
  // One opaque red pixel and one blue at alpha 128. The half-transparent one matters: the byte
  // comparison at the end fails if colours are multiplied by alpha or channels swapped on the way
  // to the surface.
  pixels.rgba = {255, 0, 0, 255, 0, 0, 255, 128};
  const Picture avatar = net.Put("https://example.org/image/users/av7.png", pixels);
  PictureStore pictures(dir);
  EXPECT_EQ(pictures.Surface(avatar), nullptr) << "not known without the network store";
  PictureStore linked(dir);
  // The store is given a pointer, and net is declared before it and so destroyed after it.
  linked.SetNetPictures(&net);
  SDL_Surface* surface = linked.Surface(avatar);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(linked.PictureSize(avatar), (Vec2{2, 1}));
  const auto* p = static_cast<const uint8_t*>(surface->pixels);
  EXPECT_EQ((std::vector<uint8_t>(p, p + 8)), pixels.rgba);
}

// Screen-sized pictures drawn over the whole frame, as backgrounds are: SDL's software triangle
// filler has crashed on such quads, so axis-aligned pictures must draw without it.
TEST_F(SdlTest, ScreenSizedPicturesDrawOverTheWholeFrame) {
  WritePicture("backdrop", {{200, 30, 30, 255}, {30, 30, 200, 255}}, 360, 1280);
  PictureStore pictures(dir);
  Loop loop;
  Canvas canvas(loop);
  canvas.SetSize({720, 1280});
  // The three sizes match the frame, overhang it and sit inside it, and they pile up in that
  // order. The probes near the corners therefore see the second picture, and those at 0.45 and
  // 0.55 see the third, which covers the middle half. All three change colour at the frame's
  // middle.
  for (const Vec2 size : {Vec2{720, 1280}, Vec2{1440, 2560}, Vec2{360, 640}}) {
    Element& back = canvas.AddChild("back");
    back.sizeDelta = size;
    back.AddComponent<Image>(Picture{"backdrop"});
  }
  FontSet fonts;
  // Whatever the element's size, its picture's left half is red and its right half blue, and
  // the frame is red left of its middle and blue right of it, edge to edge.
  const Rgba red{200, 30, 30, 255}, blue{30, 30, 200, 255};
  struct Probe {
    float x, y; // in shares of the frame
    Rgba expected;
  };
  const Probe probes[] = {{0.005f, 0.003f, red},  {0.995f, 0.003f, blue}, {0.005f, 0.997f, red},
                          {0.995f, 0.997f, blue}, {0.45f, 0.5f, red},     {0.55f, 0.5f, blue}};
  // Both targets have the frame's 9:16 shape, so there are no letter box bars and the corner
  // probes must hit the picture. The same canvas is drawn twice, the second time at double scale.
  for (const Vec2 target : {Vec2{720, 1280}, Vec2{1440, 2560}}) {
    SCOPED_TRACE(target.x);
    sdl::SurfacePtr surface = sdl::RenderToSurface(
        canvas, pictures, fonts, static_cast<int>(target.x), static_cast<int>(target.y));
    ASSERT_TRUE(surface);
    // The probes read raw bytes, so the surface is first brought to a known r, g, b, a order.
    sdl::SurfacePtr rgba(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_RGBA32, 0));
    ASSERT_TRUE(rgba);
    for (const Probe& probe : probes) {
      const int x = static_cast<int>(probe.x * target.x);
      const int y = static_cast<int>(probe.y * target.y);
      const uint8_t* p = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
      EXPECT_THAT((Rgba{p[0], p[1], p[2], p[3]}), NearColor(probe.expected, 3)) << x << "," << y;
    }
  }
}

} // namespace
} // namespace durak
