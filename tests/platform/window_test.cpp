// The SDL window under the dummy video driver: events pushed into SDL's queue reach the controls
// through the letter box, and the main loop ends on SDL_QUIT.

#include "platform/canvas.h"
#include "platform/controls/button.h"
#include "platform/controls/input_field.h"
#include "platform/controls/scroll_view.h"
#include "platform/element.h"
#include "platform/image.h"
#include "platform/input.h"
#include "platform/loop.h"
#include "platform/sdl/fonts.h"
#include "platform/sdl/picture_store.h"
#include "platform/sdl/window.h"
#include "platform/text.h"

#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace durak {
namespace {

using sdl::Window;

// Asks SDL to quit from the given frame's update.
class QuitAfter : public Component {
public:
  QuitAfter(int frames, const int& clicks) : frames_(frames), clicks_(&clicks) {}
  int clicksSeenFirst = -1;

protected:
  void Update() override {
    // Frames come only when wanted; this one wants each next frame until it quits.
    loop().RequestFrame();
    if (clicksSeenFirst < 0) clicksSeenFirst = *clicks_;
    if (--frames_ != 0) return;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  }

private:
  int frames_;
  const int* clicks_;
};

class WindowTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "dummy", 1); }

  WindowTest() {
    // A 450 x 1000 window: the 720 x 1280 frame at 0.625, 450 x 800, with bars of 100 above and
    // below.
    window.emplace("Durak", pictures, fonts, 450, 1000);
    Element& back = canvas.AddChild("back");
    back.SetAnchors({0, 0}, {1, 1});
    back.sizeDelta = {};
    back.AddComponent<Image>();
    Element& box = canvas.AddChild("button");
    box.SetAnchors({0, 0}, {0, 0});
    box.pivot = {0, 0};
    box.anchoredPosition = {80, 160}; // window x 50..175, y 737.5..800
    box.sizeDelta = {200, 100};
    box.AddComponent<Image>();
    button = &box.AddComponent<Button>();
    button->onClick.Add([this] { ++clicks; });
  }

  static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
  static void Mouse(Uint32 type, int x, int y) {
    SDL_Event event{};
    event.type = type;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.which = 0;
    event.button.x = x;
    event.button.y = y;
    Push(event);
  }
  static void Motion(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.state = SDL_BUTTON_LMASK;
    event.motion.x = x;
    event.motion.y = y;
    Push(event);
  }

  Loop loop;
  Canvas canvas{loop};
  sdl::PictureStore pictures{std::filesystem::temp_directory_path()};
  sdl::FontSet fonts;
  std::optional<Window> window;
  Button* button;
  int clicks = 0;
};

TEST_F(WindowTest, ClicksGoThroughTheLetterBox) {
  ASSERT_TRUE(window->ok()) << SDL_GetError();
  struct Case {
    int x, y;
    bool clicked;
  };
  const Case cases[] = {
      {60, 790, true},   {170, 745, true},
      {60, 680, false},  // on the button if the bar were not taken off
      {200, 770, false}, // right of the button
      {60, 950, false},  // in the bottom bar
  };
  for (const Case& c : cases) {
    clicks = 0;
    Mouse(SDL_MOUSEBUTTONDOWN, c.x, c.y);
    Mouse(SDL_MOUSEBUTTONUP, c.x, c.y);
    EXPECT_TRUE(window->PumpEvents(canvas));
    EXPECT_EQ(clicks, c.clicked ? 1 : 0) << c.x << "," << c.y;
  }
  // A drag off the button before the release is no click; touch copies of mouse events are
  // left to the finger events.
  clicks = 0;
  Mouse(SDL_MOUSEBUTTONDOWN, 60, 790);
  Motion(300, 300);
  Mouse(SDL_MOUSEBUTTONUP, 300, 300);
  SDL_Event touchCopy{};
  touchCopy.type = SDL_MOUSEBUTTONDOWN;
  touchCopy.button.which = SDL_TOUCH_MOUSEID;
  touchCopy.button.button = SDL_BUTTON_LEFT;
  touchCopy.button.x = 60;
  touchCopy.button.y = 790;
  Push(touchCopy);
  touchCopy.type = SDL_MOUSEBUTTONUP;
  Push(touchCopy);
  window->PumpEvents(canvas);
  EXPECT_EQ(clicks, 0);
}

// A tap on the button with a second finger while the first rests elsewhere: a click with
// multi-touch, nothing without, where only the first finger counts until it lifts.
TEST_F(WindowTest, WithoutMultiTouchOnlyTheFirstFingerActs) {
  ASSERT_TRUE(window->ok()) << SDL_GetError();
  const auto finger = [](Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.fingerId = id;
    event.tfinger.x = x / 450;
    event.tfinger.y = y / 1000;
    Push(event);
  };
  for (const bool multiTouch : {true, false}) {
    SCOPED_TRACE(multiTouch);
    window->SetMultiTouch(multiTouch);
    clicks = 0;
    finger(SDL_FINGERDOWN, 1, 300, 300);
    finger(SDL_FINGERDOWN, 2, 60, 790);
    finger(SDL_FINGERUP, 2, 60, 790);
    finger(SDL_FINGERUP, 1, 300, 300);
    window->PumpEvents(canvas);
    EXPECT_EQ(clicks, multiTouch ? 1 : 0);
    // Once the first has lifted, the next finger is the one.
    finger(SDL_FINGERDOWN, 3, 60, 790);
    finger(SDL_FINGERUP, 3, 60, 790);
    window->PumpEvents(canvas);
    EXPECT_EQ(clicks, multiTouch ? 2 : 1);
  }
}

TEST_F(WindowTest, TextWheelAndTheMainLoop) {
  ASSERT_TRUE(window->ok()) << SDL_GetError();
  auto& field = button->element().AddComponent<InputField>();
  Mouse(SDL_MOUSEBUTTONDOWN, 60, 790);
  Mouse(SDL_MOUSEBUTTONUP, 60, 790);
  window->PumpEvents(canvas);
  ASSERT_TRUE(field.isFocused());
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::strcpy(text.text.text, "ok");
  Push(text);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_BACKSPACE;
  Push(key);
  window->PumpEvents(canvas);
  EXPECT_EQ(field.text(), "o");

  // Scroll content under the mouse: a viewport over the top half.
  Element& viewport = canvas.AddChild("viewport");
  viewport.SetAnchors({0, 0.5f}, {1, 1});
  viewport.sizeDelta = {};
  Element& content = viewport.AddChild("Content");
  content.SetAnchors({0, 1}, {1, 1});
  content.pivot = {0.5f, 1};
  content.sizeDelta = {0, 2000};
  auto& scroll = viewport.AddComponent<ScrollView>();
  Motion(200, 300);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = -2;
  wheel.wheel.preciseY = -2;
  Push(wheel);
  window->PumpEvents(canvas);
  EXPECT_FLOAT_EQ(scroll.ContentPosition().y, 2 * scroll.scrollSensitivity);

  // The main loop: a click waiting in the queue is handled before the first frame, frames follow
  // by the real clock while they are asked for, until a quit arrives.
  Mouse(SDL_MOUSEBUTTONDOWN, 60, 790);
  Mouse(SDL_MOUSEBUTTONUP, 60, 790);
  auto& quitter = canvas.AddComponent<QuitAfter>(3, clicks);
  const int64_t before = loop.FrameCount();
  sdl::RunApp(*window, loop, canvas);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(loop.FrameCount(), before + 3);
  EXPECT_EQ(quitter.clicksSeenFirst, 2);
  EXPECT_GT(loop.Time(), 0);
  EXPECT_NEAR(loop.AppTime(), loop.Time(), 1e-9);
}

} // namespace
} // namespace durak
