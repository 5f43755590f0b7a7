// durak in the browser: the same app as main.cpp over the browser's platform layers. The page's
// canvas fills the window (web/shell.html) and is drawn at the device's pixel ratio; the frames
// run on the browser's animation frames; the settings, the saved game and the secrets live in the
// page's IndexedDB, loaded before the app starts (platform/web/browser_storage.js). The deployment
// settings are the deployment.json beside the page when the server has one, and the game's
// server is by default the one that served the page (web/deployment.js).

#include "app/app_setup.h"
#include "app/idle_warm_up.h"
#include "model/core_controller.h"
#include "platform/canvas.h"
#include "platform/frame_loop.h"
#include "platform/loop.h"
#include "platform/sdl/fonts.h"
#include "platform/sdl/picture_store.h"
#include "platform/sdl/window.h"
#include "platform/web/browser_loop.h"
#include "platform/web/browser_storage.h"
#include "platform/web/fetch_http_client.h"
#include "platform/web/packaged_files.h"
#include "screens/dialogs/ask_panel.h"
#include "screens/menu/menu_controller.h"
#include "sound/sdl_audio_device.h"
#include "table/tap_controller.h"
#include "text/localization.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

using namespace durak;

namespace {

// The window as FPSAction sets it up, but always paced by the display: in the browser a frame
// without vsync would move emscripten's main loop from animation frames onto timers, which run
// frames faster than the page can show them and starve the browser's own drawing.
class BrowserDisplay final : public app::WindowDisplay {
public:
  using WindowDisplay::WindowDisplay;
  void SetVSync(bool) override {}
};

// A named moment in the page's performance timeline, for whoever measures the start.
void Mark(const char* name) {
  EM_ASM(performance.mark(UTF8ToString($0)), name);
}

// The canvas's size in CSS pixels, which the window takes on.
std::pair<int, int> PageSize() {
  double width = 0;
  double height = 0;
  emscripten_get_element_css_size("#canvas", &width, &height);
  return {std::max(1, static_cast<int>(width)), std::max(1, static_cast<int>(height))};
}

// How long a frame with nothing to draw spends making the deal's pictures and sounds ready.
constexpr std::chrono::milliseconds kWarmUpBudget{4};

class BrowserApp {
public:
  BrowserApp()
      : core_(CoreController::CoreBuild()), pictures_(web::kAssetDirectory),
        window_("Durak", pictures_, fonts_, PageSize().first, PageSize().second,
                SDL_WINDOW_ALLOW_HIGHDPI),
        sound_(std::filesystem::path(web::kAssetDirectory) / "sounds"), http_(loop_),
        canvas_(loop_), screen_(app::BuildAppScreen(canvas_, core_, localization_, pictures_,
                                                    fonts_, sound_, http_, display_)) {}

  // An animation frame: a frame of the app when input came or the loop wants one, as on the
  // desktop (platform/frame_loop.cpp); otherwise nothing is drawn, and a few of the pictures and
  // sounds of the coming deal are made ready.
  void Frame(double seconds) {
    bool input = false;
    window_.PumpEvents(canvas_, input);
    elapsed_ += seconds;
    sinceStep_ += seconds;
    if (loop_.FrameCount() > 0 && !input && sinceStep_ < loop_.NextFrameIn()) {
      idle_ += seconds;
      warmUp_.Step(kWarmUpBudget);
      return;
    }
    const double began = emscripten_get_now();
    StepFrame(loop_, elapsed_, sinceStep_, idle_, input);
    sinceStep_ = 0;
    idle_ = 0;
    window_.Present(canvas_);
    // For measuring and for whoever drives the page (the browser tests): when the first frame
    // was drawn (in the page's clock, from navigation), how long each of the last frames took to
    // run and draw, what the page shows and in which language.
    EM_ASM(
        {
          if (!Module.durakFirstFrameMs) {
            Module.durakFirstFrameMs = performance.now();
            performance.mark('durak-first-frame');
          }
          const times = Module.durakFrameMs || (Module.durakFrameMs = []);
          times.push($0);
          if (times.length > 1000) times.shift();
          Module.durakShowing = ([ "menu", "table", "move", "question", "results" ])[$1];
          Module.durakLanguage = $2 ? "en" : "ru";
        },
        emscripten_get_now() - began, static_cast<int>(Showing()),
        localization_.selectlang() == Localization::kEnglish);
  }

private:
  enum class Shown { kMenu, kTable, kMove, kQuestion, kResults };
  Shown Showing() const {
    if (screen_.menu->PanelResult->ActiveInHierarchy()) return Shown::kResults;
    if (screen_.ask->IsShown()) return Shown::kQuestion;
    if (screen_.menu->PanelGUIMenu->ActiveInHierarchy()) return Shown::kMenu;
    return screen_.tap->tapActive ? Shown::kMove : Shown::kTable;
  }

  CoreController& core_;
  sdl::PictureStore pictures_;
  sdl::FontSet fonts_;
  sdl::Window window_;
  BrowserDisplay display_{window_};
  sdl::SdlAudioDevice sound_;
  Localization localization_;
  Loop loop_;
  // Declared before the canvas, whose online client sends through it.
  FetchHttpClient http_;
  Canvas canvas_;
  TableScreen& screen_;
  app::IdleWarmUp warmUp_{window_, sound_, *screen_.gui};
  double elapsed_ = 0;
  double sinceStep_ = 0;
  // Of sinceStep_, the frames skipped because nothing moved: that much time is no stall.
  double idle_ = 0;
};

} // namespace

int main() {
  Mark("durak-main");
  CoreController& core = CoreController::CoreBuild();
  core.log().SetSink([](std::string_view line) {
    std::fprintf(stderr, "durak: %.*s\n", static_cast<int>(line.size()), line.data());
  });
  // The app's data directory, XDG_DATA_HOME/durak, lies in the browser's storage, which
  // browser_storage.js has loaded by now, as deployment.js has the deployment settings.
  setenv("XDG_DATA_HOME", web::kStorageDirectory, 1);
  app::OpenStores(core);
  static web::BrowserStorage storage;
  static BrowserApp* app = new BrowserApp();
  Mark("durak-app");
  web::RunOnAnimationFrames([](double seconds) {
    app->Frame(seconds);
    storage.PersistChanges();
  });
}
