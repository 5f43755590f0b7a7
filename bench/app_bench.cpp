// The whole app, headless: the resident memory once a whole single game has been played on the
// table (the card objects, the pictures and texts drawn, the results shown), and the cold start
// from nothing to the first drawn frame of the menu, each in a new process: the preference store
// opened on a new file, the model, the pictures and fonts, every screen built, the first frame
// run and drawn.

#include "app/table_screen.h"
#include "base/preference_store.h"
#include "base/random.h"
#include "flow/game_controller.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "platform/canvas.h"
#include "platform/element.h"
#include "platform/loop.h"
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

#include <chrono>
#include <cstdio>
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

// One start in this process, from nothing to the first menu frame; its milliseconds, or a
// negative number when no menu was drawn.
double OneStart(const fs::path& store) {
  const auto begin = std::chrono::steady_clock::now();
  auto app = std::make_unique<App>(store, 1);
  app->loop.Step(0);
  sdl::SurfacePtr frame = sdl::RenderToSurface(app->canvas, app->pictures, app->fonts, 720, 1280);
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
  return frame && app->screen->menu->PanelMenu->ActiveInHierarchy() ? ms : -1;
}

constexpr const char* kStartChild = "--one-cold-start";

// Each start in a process of its own, so that every one is cold: nothing of SDL, the fonts or
// the pictures is loaded before it. The time is the child's own, from nothing to the frame.
void BM_ColdStartToTheFirstMenuFrame(benchmark::State& bench) {
  uint64_t run = 0;
  for (auto _ : bench) {
    const fs::path store = FreshDirectory("start" + std::to_string(run++));
    const std::string command = "'" + fs::read_symlink("/proc/self/exe").string() + "' " +
                                kStartChild + " '" + store.string() + "'";
    FILE* child = popen(command.c_str(), "r");
    double ms = -1;
    if (child) {
      if (std::fscanf(child, "%lf", &ms) != 1) ms = -1;
      if (pclose(child) != 0) ms = -1;
    }
    if (ms < 0) {
      bench.SkipWithError("no menu frame");
      break;
    }
    bench.SetIterationTime(ms / 1000);
  }
  fs::remove_all(BenchDirectory());
}
BENCHMARK(BM_ColdStartToTheFirstMenuFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

} // namespace
} // namespace durak

int main(int argc, char** argv) {
  using namespace durak;
  if (argc == 3 && std::string(argv[1]) == kStartChild) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const double ms = OneStart(argv[2]);
    std::printf("%.3f\n", ms);
    return ms < 0 ? 1 : 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
