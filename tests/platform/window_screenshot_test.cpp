// The real window on an X server: a scene drawn by the window's own renderer (whatever SDL picks
// there, usually OpenGL) and read back from it matches the headless software rendering of the
// same scene, up to small differences along edges. The test starts its own Xvfb and falls back
// to the session's display; with neither it is skipped.

#include "platform/canvas.h"
#include "platform/controls/scroll_view.h"
#include "platform/image.h"
#include "platform/loop.h"
#include "platform/sdl/fonts.h"
#include "platform/sdl/picture_store.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/window.h"
#include "platform/text.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

// The GL driver behind the window keeps a few allocations and is unloaded before the leak check
// runs, so its frames cannot even be named in a suppression. Leak checking is off for this binary
// alone; every other test binary draws without a window and is checked.
extern "C" int __lsan_is_turned_off() {
  return 1;
}

namespace durak {
namespace {

// An Xvfb of our own, told to pick a free display and report it on a pipe.
class VirtualDisplay {
public:
  VirtualDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb",        "-displayfd", fd.c_str(), "-screen", "0",
                          "800x1000x24", "-nolisten",  "tcp",      nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const bool spawned =
        posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (!spawned) {
      pid_ = -1;
      close(fds[0]);
      return;
    }
    // The display number comes once the server listens; the pipe closes if it dies first.
    std::string number;
    pollfd wait{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&wait, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
      number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~VirtualDisplay() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  const std::string& display() const { return display_; }

private:
  pid_t pid_ = -1;
  std::string display_;
};

struct Rgba {
  int r, g, b, a;
};

// RGBA32 pixels of a width x height picture.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> data;

  Rgba At(int x, int y) const {
    const uint8_t* p = &data[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
};

class WindowScreenshotTest : public ::testing::Test {
protected:
  static constexpr int kWidth = 360;
  static constexpr int kHeight = 640;

  void SetUp() override {
    xvfb.emplace();
    if (!xvfb->display().empty()) {
      setenv("DISPLAY", xvfb->display().c_str(), 1);
    } else if (!std::getenv("DISPLAY")) {
      GTEST_SKIP() << "no Xvfb and no X display";
    }
    setenv("SDL_VIDEODRIVER", "x11", 1);
    std::filesystem::create_directories(dir);
    WritePicture("quarters", 64);
    WritePicture("large", 320);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    // The server goes after everything that talked to it.
    xvfb.reset();
  }

  // Four quarters, red, green, blue and white, which show a picture turned or mirrored.
  void WritePicture(const std::string& name, int size) {
    sdl::SurfacePtr surface(
        SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32));
    ASSERT_TRUE(surface);
    const SDL_Color colours[] = {
        {220, 40, 40, 255}, {40, 200, 60, 255}, {40, 60, 220, 255}, {255, 255, 255, 255}};
    for (int i = 0; i < 4; ++i) {
      const int half = size / 2;
      const SDL_Rect quarter{(i % 2) * half, (i / 2) * half, half, half};
      const SDL_Color c = colours[i];
      SDL_FillRect(surface.get(), &quarter, SDL_MapRGBA(surface->format, c.r, c.g, c.b, c.a));
    }
    ASSERT_EQ(IMG_SavePNG(surface.get(), (dir / (name + ".png")).c_str()), 0) << SDL_GetError();
  }

  Element& Add(Element& parent, const char* name, Vec2 position, Vec2 size) {
    Element& e = parent.AddChild(name);
    e.anchorMin = e.anchorMax = {0, 0};
    e.anchoredPosition = position;
    e.sizeDelta = size;
    return e;
  }

  // Felt, a turned and tinted picture, a faded one, a scroll view clipping a large picture,
  // and a line of text with a coloured word. The pictures that are not turned are drawn texel
  // for texel (the scale is 0.5), where no filtering can tell the renderers apart.
  void BuildScene() {
    Element& felt = canvas.AddChild("felt");
    felt.SetAnchors({0, 0}, {1, 1});
    felt.sizeDelta = {};
    felt.AddComponent<Image>(Picture{}, Color::Rgba8(0x1E, 0x6B, 0x45));

    Element& turned = Add(canvas, "turned", {220, 1000}, {240, 240});
    turned.localRotationZ = 20;
    turned.AddComponent<Image>(Picture{"quarters"}, Color::Rgba8(255, 230, 200));

    Element& faded = Add(canvas, "faded", {540, 1000}, {128, 128});
    faded.AddComponent<FadeGroup>(0.5f);
    Add(faded, "inner", {64, 64}, {128, 128}).AddComponent<Image>(Picture{"quarters"});

    Element& viewport = Add(canvas, "viewport", {360, 620}, {400, 200});
    viewport.AddComponent<ScrollView>();
    Element& content = viewport.AddChild("Content");
    content.sizeDelta = {640, 640};
    content.AddComponent<Image>(Picture{"large"});

    Element& label = Add(canvas, "label", {360, 300}, {680, 100});
    Text& text = label.AddComponent<Text>("Дурак — <color=#FFD54F>козырь</color> trump", 44);
    text.bold = true;
    text.alignH = TextAlignH::Center;
    text.alignV = TextAlignV::Middle;
  }

  static Pixels FromSurface(SDL_Surface* surface) {
    Pixels pixels;
    sdl::SurfacePtr rgba(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) return pixels;
    pixels.width = rgba->w;
    pixels.height = rgba->h;
    pixels.data.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    for (int y = 0; y < rgba->h; ++y) {
      const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
      std::copy(row, row + rgba->w * 4,
                pixels.data.begin() + static_cast<ptrdiff_t>(y) * rgba->w * 4);
    }
    return pixels;
  }

  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("durak_window_screenshot_" + std::to_string(getpid()));
  std::optional<VirtualDisplay> xvfb;
  Loop loop;
  Canvas canvas{loop};
};

TEST_F(WindowScreenshotTest, TheWindowShowsWhatTheHeadlessRendererDraws) {
  BuildScene();
  sdl::PictureStore pictures(dir);
  sdl::FontSet fonts;
  ASSERT_TRUE(fonts.ok());

  Pixels shown;
  {
    sdl::Window window("Durak", pictures, fonts, kWidth, kHeight);
    ASSERT_TRUE(window.ok()) << SDL_GetError();
    int outputWidth = 0;
    int outputHeight = 0;
    SDL_GetRendererOutputSize(window.renderer(), &outputWidth, &outputHeight);
    ASSERT_EQ(outputWidth, kWidth);
    ASSERT_EQ(outputHeight, kHeight);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(window.renderer(), &info);
    RecordProperty("renderer", info.name);
    // The back buffer is read before it is shown; after presenting it is undefined.
    sdl::Renderer drawing(window.renderer(), pictures, fonts);
    drawing.Draw(canvas);
    shown.width = kWidth;
    shown.height = kHeight;
    shown.data.resize(static_cast<size_t>(kWidth) * kHeight * 4);
    ASSERT_EQ(SDL_RenderReadPixels(window.renderer(), nullptr, SDL_PIXELFORMAT_RGBA32,
                                   shown.data.data(), kWidth * 4),
              0)
        << SDL_GetError();
    SDL_RenderPresent(window.renderer());
  }

  sdl::SurfacePtr headless = sdl::RenderToSurface(canvas, pictures, fonts, kWidth, kHeight);
  ASSERT_TRUE(headless);
  const Pixels expected = FromSurface(headless.get());
  ASSERT_EQ(expected.width, kWidth);

  // Both, and their difference (darker is further apart), are left in the working directory
  // for a look.
  sdl::SurfacePtr window(SDL_CreateRGBSurfaceWithFormatFrom(shown.data.data(), kWidth, kHeight, 32,
                                                            kWidth * 4, SDL_PIXELFORMAT_RGBA32));
  ASSERT_TRUE(window);
  IMG_SavePNG(window.get(), "window_screenshot.png");
  IMG_SavePNG(headless.get(), "window_screenshot_headless.png");

  // Rasterisers differ in which pixels an edge covers and in rounding a blend; within a shape
  // they agree. So most pixels are nearly equal, and only a thin fringe differs much.
  int far = 0;
  long total = 0;
  std::vector<uint8_t> differences(static_cast<size_t>(kWidth) * kHeight * 4, 255);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const Rgba a = shown.At(x, y);
      const Rgba b = expected.At(x, y);
      const int diff = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      total += diff;
      if (diff > 40) ++far;
      uint8_t* d = &differences[(static_cast<size_t>(y) * kWidth + x) * 4];
      d[0] = d[1] = d[2] = static_cast<uint8_t>(255 - std::min(diff * 4, 255));
    }
  }
  sdl::SurfacePtr diffSurface(SDL_CreateRGBSurfaceWithFormatFrom(
      differences.data(), kWidth, kHeight, 32, kWidth * 4, SDL_PIXELFORMAT_RGBA32));
  IMG_SavePNG(diffSurface.get(), "window_screenshot_diff.png");
  const double pixels = static_cast<double>(kWidth) * kHeight;
  EXPECT_LT(far, pixels * 0.01) << "pixels that differ by more than 40";
  EXPECT_LT(static_cast<double>(total) / pixels, 3.0) << "mean difference per pixel";

  // And in the middle of each part they agree closely (canvas units to pixels at scale 0.5).
  struct Probe {
    const char* what;
    Vec2 design;
  };
  const Probe probes[] = {
      {"felt", {40, 1240}},
      {"turned picture", {260, 1040}},
      {"faded picture", {570, 970}},
      {"scroll content inside the viewport", {260, 600}},
      {"scroll content clipped off above the viewport", {360, 760}},
  };
  for (const Probe& p : probes) {
    const Vec2 px = canvas.ToPixels(p.design);
    const Rgba a = shown.At(static_cast<int>(px.x), static_cast<int>(px.y));
    const Rgba b = expected.At(static_cast<int>(px.x), static_cast<int>(px.y));
    EXPECT_NEAR(a.r, b.r, 6) << p.what;
    EXPECT_NEAR(a.g, b.g, 6) << p.what;
    EXPECT_NEAR(a.b, b.b, 6) << p.what;
  }
}

} // namespace
} // namespace durak
