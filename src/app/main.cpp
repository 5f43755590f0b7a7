// durak: the card game in a portrait, phone-shaped window. It opens into the menu with the stored
// settings applied: a single game against bots with the options of the setup panel, an
// interrupted game offered for resuming, online games on the deployment's server (see
// online/deployment_settings.h), the settings, the best players, help, coins and the language.
// The pictures and sounds come from the assets the build draws, found beside the
// executable, in its install's share/durak or in the build tree above it.
//
// DURAK_SNAPSHOT=<file.png> (with DURAK_SNAPSHOT_AFTER=<seconds>, 3 by default) writes what the
// window shows at that moment to the file and ends the app: for looking at the app where no one
// can, under a virtual display.

#include "app/app_paths.h"
#include "app/app_setup.h"
#include "model/core_controller.h"
#include "online/net_controller.h"
#include "platform/canvas.h"
#include "platform/http/curl_http_client.h"
#include "platform/loop.h"
#include "platform/sdl/fonts.h"
#include "platform/sdl/picture_store.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/window.h"
#include "sound/sdl_audio_device.h"
#include "text/localization.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#ifndef DURAK_BUILD_ASSETS
#define DURAK_BUILD_ASSETS ""
#endif

namespace fs = std::filesystem;
using namespace durak;

namespace {

bool SaveWindowPicture(SDL_Renderer* renderer, const std::string& path) {
  int width = 0;
  int height = 0;
  if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0) return false;
  sdl::SurfacePtr surface(
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!surface) return false;
  if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, surface->pixels,
                           surface->pitch) != 0) {
    return false;
  }
  return IMG_SavePNG(surface.get(), path.c_str()) == 0;
}

// The frame loop of sdl::RunApp, drawing the frame due at `after` seconds into `path` before it
// is shown, then ending.
int RunToSnapshot(sdl::Window& window, Loop& loop, Canvas& canvas, sdl::PictureStore& pictures,
                  sdl::FontSet& fonts, const std::string& path, double after) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  Clock::time_point previous = start;
  sdl::Renderer drawing(window.renderer(), pictures, fonts);
  while (window.PumpEvents(canvas)) {
    const Clock::time_point now = Clock::now();
    const double step = std::min(std::chrono::duration<double>(now - previous).count(), 0.25);
    previous = now;
    loop.SetAppTime(std::chrono::duration<double>(now - start).count() - step);
    loop.Step(step);
    drawing.Draw(canvas);
    if (loop.Time() >= after) {
      const bool saved = SaveWindowPicture(window.renderer(), path);
      std::fprintf(stderr, saved ? "durak: the window is in %s\n" : "durak: cannot write %s\n",
                   path.c_str());
      return saved ? 0 : 1;
    }
    SDL_RenderPresent(window.renderer());
    SDL_Delay(16);
  }
  return 0;
}

} // namespace

int main() {
  const std::optional<fs::path> assets =
      app::FindAssets(app::ExecutableDirectory(), DURAK_BUILD_ASSETS);
  if (!assets) {
    std::fprintf(stderr, "durak: the game's pictures (assets/manifest.txt) are not beside the "
                         "executable nor in share/durak; build the durak_assets target\n");
    return 1;
  }

  CoreController& core = CoreController::CoreBuild();
  core.log().SetSink([](std::string_view line) {
    std::fprintf(stderr, "durak: %.*s\n", static_cast<int>(line.size()), line.data());
  });
  app::OpenStores(core);

  sdl::PictureStore pictures(*assets);
  sdl::FontSet fonts;
  if (!fonts.ok()) std::fprintf(stderr, "durak: DejaVu Sans not found, texts are not drawn\n");
  sdl::Window window("Durak", pictures, fonts);
  if (!window.ok()) {
    std::fprintf(stderr, "durak: no window: %s\n", SDL_GetError());
    return 1;
  }
  sdl::SdlAudioDevice sound(*assets / "sounds");
  Localization localization;
  Loop loop;
  // Declared before the canvas, whose online client sends through it.
  CurlHttpClient curl(loop);
  Canvas canvas(loop);

  app::WindowDisplay display(window);
  TableScreen& screen =
      app::BuildAppScreen(canvas, core, localization, pictures, fonts, sound, curl, display);

  int result = 0;
  if (const char* snapshot = std::getenv("DURAK_SNAPSHOT"); snapshot && *snapshot) {
    const char* after = std::getenv("DURAK_SNAPSHOT_AFTER");
    const double seconds = after ? std::max(0.0, std::atof(after)) : 3.0;
    result = RunToSnapshot(window, loop, canvas, pictures, fonts, snapshot, seconds);
  } else {
    sdl::RunApp(window, loop, canvas);
  }
  // The server learns that the player has gone; the last posts get a moment to leave.
  screen.net->ButtonLoginClose();
  curl.Drain(500);
  return result;
}
