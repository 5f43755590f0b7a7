// The whole app, headless: the resident memory once a whole single game has been played on the
// table (the card objects, the pictures and texts drawn, the results shown), and the cold start
// from nothing to the first drawn frame of the menu: the preference store opened on a new file,
// the model, the pictures and fonts, every screen built, the first frame run and drawn.

#include "app/table_screen.h"
#include "flow/game_controller.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "platform/canvas.h"
#include "platform/element.h"
#include "platform/loop.h"
#include "platform/preference_store.h"
#include "platform/random.h"
#include "platform/sdl/fonts.h"
#include "platform/sdl/picture_store.h"
#include "platform/sdl/renderer.h"
#include "screens/menu/menu_controller.h"
#include "sound/audio_controller.h"
#include "sound/audio_source.h"
#include "sound/recording_audio_device.h"
#include "text/localization.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#ifndef DURAK_BENCH_ASSETS
#define DURAK_BENCH_ASSETS "assets"
#endif

namespace durak {
namespace {

namespace fs = std::filesystem;

constexpr double kFrame = 1.0 / 60;

// Kilobytes of a field of /proc/self/status ("VmRSS", "VmHWM").
double StatusKilobytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::atof(line.c_str() + field.size() + 1);
  }
  return 0;
}

fs::path BenchDirectory() {
  return fs::temp_directory_path() / ("durak-bench-" + std::to_string(::getpid()));
}

fs::path FreshDirectory(const std::string& name) {
  const fs::path dir = BenchDirectory() / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// One app as main() makes it, on the software renderer instead of a window.
struct App {
  App(const fs::path& store, uint64_t seed) {
    core.SetRandom(std::make_unique<SeededRandom>(seed));
    std::string error;
    if (auto prefs = SqlitePreferenceStore::Open((store / "preferences.sqlite").string(), &error))
      core.SetPreferences(std::move(prefs));
    Element& audio = canvas.AddChild("Audio");
    for (int i = 0; i < 3; ++i)
      audio.AddComponent<AudioSource>(sound);
    audio.AddComponent<AudioController>(sound).AssignGeneratedClips();
    AppServices services;
    services.metrics = &fonts;
    screen = &TableScreen::Build(canvas, core, localization, &pictures, services);
  }

  CoreController core;
  RecordingAudioDevice sound;
  Localization localization;
  sdl::PictureStore pictures{DURAK_BENCH_ASSETS};
  sdl::FontSet fonts;
  Loop loop;
  Canvas canvas{loop};
  TableScreen* screen = nullptr;
};

void BM_ResidentMemoryAfterAFullGame(benchmark::State& bench) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  for (auto _ : bench) {
    auto app = std::make_unique<App>(FreshDirectory("memory"), 3);
    app->loop.Step(0);
    sdl::RenderToSurface(app->canvas, app->pictures, app->fonts, 720, 1280);
    MenuController& menu = *app->screen->menu;
    menu.ActionPreparePanelStartSetting(GameType::Single);
    menu.ActionDropPlayersCount(4);
    menu.ActionStartSettingGame();
    // Bots in every seat: the game plays itself through the same table and flow.
    for (Player& player : app->core.gameState.players.playerslist)
      player.dataplayer.playertype = PlayerType::CPU;
    GameController& game = *app->screen->game;
    int frames = 0;
    while (!game.GameOver() && app->loop.Time() < 3600) {
      app->loop.Step(kFrame);
      // A frame drawn now and then, as the window would draw them all.
      if (++frames % 30 == 0)
        sdl::RenderToSurface(app->canvas, app->pictures, app->fonts, 720, 1280);
    }
    app->loop.RunFor(2, kFrame);
    sdl::RenderToSurface(app->canvas, app->pictures, app->fonts, 720, 1280);
    if (!game.GameOver()) bench.SkipWithError("the game did not end");
    bench.counters["rss_mb"] = StatusKilobytes("VmRSS") / 1024;
    bench.counters["peak_rss_mb"] = StatusKilobytes("VmHWM") / 1024;
    bench.counters["turns"] = app->core.gameState.gameTurn.gameturnindex;
  }
  fs::remove_all(BenchDirectory());
}
// Measured first, in a process that has done nothing else yet.
BENCHMARK(BM_ResidentMemoryAfterAFullGame)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ColdStartToTheFirstMenuFrame(benchmark::State& bench) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  uint64_t run = 0;
  for (auto _ : bench) {
    auto app = std::make_unique<App>(FreshDirectory("start" + std::to_string(run)), run);
    ++run;
    app->loop.Step(0);
    sdl::SurfacePtr frame = sdl::RenderToSurface(app->canvas, app->pictures, app->fonts, 720, 1280);
    if (!frame || !app->screen->menu->PanelMenu->ActiveInHierarchy())
      bench.SkipWithError("no menu frame");
    benchmark::DoNotOptimize(frame.get());
    bench.PauseTiming();
    app.reset();
    bench.ResumeTiming();
  }
  fs::remove_all(BenchDirectory());
}
BENCHMARK(BM_ColdStartToTheFirstMenuFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
} // namespace durak
