// Pictures of the dialogs and pop-ups over a table, drawn by the SDL renderer into the test's
// working directory (dialogs_ask_panel.png, dialogs_popups.png): look at them. And the texts of
// the questions and messages, in both languages, measured with the real fonts in their rooms.

#include "effects/look.h"
#include "model/core_controller.h"
#include "platform/controls/button.h"
#include "platform/image.h"
#include "platform/sdl/fonts.h"
#include "platform/sdl/picture_store.h"
#include "platform/sdl/renderer.h"
#include "platform/text.h"
#include "screens/dialogs/ask_panel.h"
#include "screens/dialogs/popup_message.h"
#include "screens/kit/rounded_image.h"
#include "screens_fixture.h"
#include "text/localization_text.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace durak {
namespace {

constexpr Color kFelt = Color::Rgba8(0x1E, 0x6B, 0x45);

class DialogsRenderTest : public ScreensTest {
protected:
  DialogsRenderTest() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Element& table = canvas.AddChild("Table");
    table.SetAnchors({0, 0}, {1, 1});
    table.sizeDelta = {};
    table.AddComponent<Image>(Picture{}, kFelt);
    // Stand-ins for the opponents' badges along the top edge.
    for (int i = 0; i < 3; ++i) {
      Element& badge = table.AddChild("Badge" + std::to_string(i));
      badge.SetAnchors({0, 1}, {0, 1});
      badge.sizeDelta = {96, 96};
      badge.anchoredPosition = {130.0f + 230.0f * static_cast<float>(i) + 20, -330};
      RoundedImage::Build(badge, Color::Rgba8(0xEE, 0xEE, 0xEE), 48);
    }
  }

  // Draws the canvas into the PNG and reads it back, for the checks to see what the file holds.
  void Render(const std::string& path) {
    ASSERT_TRUE(fonts.ok()) << "DejaVu Sans not found";
    sdl::PictureStore pictures(std::filesystem::temp_directory_path());
    ASSERT_TRUE(sdl::RenderToPng(canvas, pictures, 720, 1280, path, &fonts));
    sdl::SurfacePtr image(IMG_Load(path.c_str()));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->w, 720);
    EXPECT_EQ(image->h, 1280);
    png.reset(SDL_ConvertSurfaceFormat(image.get(), SDL_PIXELFORMAT_RGBA32, 0));
    ASSERT_TRUE(png);
  }

  // The picture's colour at a design point.
  Color Drawn(Vec2 point) const {
    const Vec2 px = canvas.ToPixels(point);
    const int x = std::clamp(static_cast<int>(px.x), 0, png->w - 1);
    const int y = std::clamp(static_cast<int>(px.y), 0, png->h - 1);
    const uint8_t* p = static_cast<const uint8_t*>(png->pixels) + y * png->pitch + x * 4;
    return Color::Rgba8(p[0], p[1], p[2]);
  }
  // ...a little inside the left edge of an element, halfway up: clear of its centred text.
  Color DrawnInside(const Element& element) const {
    float left = 1e9f, bottom = 1e9f, top = -1e9f;
    for (const Vec2 corner : element.WorldCorners()) {
      left = std::min(left, corner.x);
      bottom = std::min(bottom, corner.y);
      top = std::max(top, corner.y);
    }
    return Drawn({left + 24, (bottom + top) / 2});
  }
  static ::testing::AssertionResult Near(Color drawn, Color expected) {
    const float d = std::max({std::abs(drawn.r - expected.r), std::abs(drawn.g - expected.g),
                              std::abs(drawn.b - expected.b)});
    if (d <= 4 / 255.0f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "drawn (" << drawn.r * 255 << ", " << drawn.g * 255 << ", " << drawn.b * 255
           << ") instead of (" << expected.r * 255 << ", " << expected.g * 255 << ", "
           << expected.b * 255 << ")";
  }
  // `over` seen through a layer of `layer`.
  static Color Over(Color under, Color layer) {
    auto mix = [&](float a, float b) { return a + (b - a) * layer.a; };
    return {mix(under.r, layer.r), mix(under.g, layer.g), mix(under.b, layer.b), 1};
  }

  // The text lies within its element at a size no smaller than `least`.
  void ExpectFits(const Text& text, float least) {
    SCOPED_TRACE(text.text);
    const TextLayout layout = text.Layout(fonts);
    const Vec2 room = text.element().RectSize();
    EXPECT_LE(layout.height(), room.y + 0.01f);
    for (const TextLine& line : layout.lines)
      EXPECT_LE(line.width, room.x + 0.01f);
    EXPECT_GE(layout.fontSize, least);
  }

  sdl::FontSet fonts;
  sdl::SurfacePtr png;
};

TEST_F(DialogsRenderTest, QuestionWithThreeButtons) {
  BuildAskPanelTemplate(canvas);
  auto* panel = canvas.Instantiate("prefAskPanel", canvas)->GetComponent<AskPanel>();
  panel->SetAskPanel([](int32_t) {}, [] {}, "Do you want to continue the game?", "Cancel",
                     {"Continue", "Start new"}, true);
  panel->Show();
  Run(0.5);
  // The title wraps to two lines and still fits above the buttons.
  const Element& title = panel->title->element();
  EXPECT_LE(panel->title->Layout(fonts).height(), title.RectSize().y);
  Render("dialogs_ask_panel.png");
  // The answers in the primary colour and the cancel button white, stacked on the panel; the
  // backdrop dims the table around it.
  std::vector<const Element*> buttons;
  for (size_t i = 0; i < panel->content->ChildCount(); ++i) {
    const Element& child = panel->content->Child(i);
    if (child.ActiveInHierarchy() && child.GetComponent<Button>()) buttons.push_back(&child);
  }
  ASSERT_EQ(buttons.size(), 3u);
  EXPECT_TRUE(Near(DrawnInside(*buttons[0]), look::kPrimary));
  EXPECT_TRUE(Near(DrawnInside(*buttons[1]), look::kPrimary));
  EXPECT_TRUE(Near(DrawnInside(*buttons[2]), look::kSecondary));
  EXPECT_TRUE(Near(Drawn({360, 100}), Over(kFelt, look::kBackdrop)));
}

TEST_F(DialogsRenderTest, StackedPopupsAndABubble) {
  CoreController core;
  PopupMessage& popup = AddPopupMessage(*canvas.Find("Table"), core);
  Element& seat = canvas.Find("Table")->AddChild("Seat");
  seat.SetAnchors({1, 1}, {1, 1});
  seat.anchoredPosition = {-110, -390}; // under the right-hand badge
  popup.panelPlayersIcons = canvas.Find("Table");
  popup.netmesspoint = [&](int32_t) { return &seat; };
  Run(kFrame);
  popup.SetTextFast("Here we go", 2);
  popup.SetTextFast("Move under the durak", 0);
  popup.SetOnceFastText("Time is over", 0);
  popup.SetNetMessage("Well played!", 1, 3);
  Run(0.5);
  Render("dialogs_popups.png");
  // Every chip in its colour where it stands, the bubble under its seat, the table between.
  ASSERT_EQ(popup.messagelist.size(), 2u);
  EXPECT_TRUE(Near(DrawnInside(*popup.messagelist[0]), PopupMessage::TransColor(2)));
  EXPECT_TRUE(Near(DrawnInside(*popup.messagelist[1]), PopupMessage::TransColor(0)));
  ASSERT_NE(popup.Once, nullptr);
  EXPECT_TRUE(Near(DrawnInside(*popup.Once), PopupMessage::TransColor(0)));
  EXPECT_TRUE(Near(Drawn(seat.WorldPosition() + Vec2{80, -40}), PopupMessage::TransColor(3)));
  EXPECT_TRUE(Near(Drawn({360, 300}), kFelt));
}

TEST_F(DialogsRenderTest, QuestionsAndMessagesFitTheirRoomsInBothLanguages) {
  namespace LT = LocalizationText;
  ASSERT_TRUE(fonts.ok()) << "DejaVu Sans not found";
  struct Question {
    TextPair title;
    std::vector<TextPair> answers;
    TextPair cancel;
  };
  const Question questions[] = {
      {LT::index25, {LT::index26, LT::index37}, LT::index1},
      {LT::index69, {LT::index2}, LT::index1},
      {LT::index65, {LT::index66}, LT::index1},
      {LT::index68, {LT::index2}, LT::index1},
      {LT::index24, {LT::index2}, LT::index1},
      {LT::index98_0, {LT::index98_1, LT::index98_2}, {}},
      {LT::index21, {}, LT::index1},
      {LT::index92,
       {LT::index54, LT::index55, LT::index56, LT::index57, LT::index58, LT::index76},
       LT::index1},
  };
  const TextPair messages[] = {LT::index41, LT::index45, LT::index16,   LT::index46, LT::index48,
                               LT::index69, LT::index70, LT::index50_5, LT::index17, LT::index12};

  BuildAskPanelTemplate(canvas);
  auto* panel = canvas.Instantiate("prefAskPanel", canvas)->GetComponent<AskPanel>();
  CoreController core;
  PopupMessage& popup = AddPopupMessage(*canvas.Find("Table"), core);
  Run(kFrame);
  for (const int32_t language : {0, 1}) {
    SCOPED_TRACE(language);
    for (const Question& q : questions) {
      std::vector<std::string> answers;
      for (const TextPair& answer : q.answers)
        answers.emplace_back(answer.In(language));
      panel->SetAskPanel({}, {}, std::string(q.title.In(language)),
                         std::string(q.cancel.In(language)), answers, true);
      panel->Show();
      ExpectFits(*panel->title, 26);
      for (const Element* button : panel->buttons)
        ExpectFits(*button->Find("Label")->GetComponent<Text>(), 26);
    }
    for (const TextPair& message : messages) {
      popup.SetOnceFastText(std::string(message.In(language)), 0);
      ExpectFits(*popup.Once->GetComponent<prefsettext>()->text, 20);
    }
    popup.SetOnceFastText(LT::index42("10.12.3", language), 0);
    ExpectFits(*popup.Once->GetComponent<prefsettext>()->text, 20);
  }
}

} // namespace
} // namespace durak
