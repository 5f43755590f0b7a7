#pragma once
// What the desktop app and the browser app set up alike: the stores in the data directory, and
// the table screen with its sound sources and services.

#include "app/table_screen.h"
#include "effects/text_effects.h"

namespace durak {
class AudioDevice;
class Canvas;
class CoreController;
class HttpClient;
class Localization;
namespace sdl {
class FontSet;
class PictureStore;
class Window;
} // namespace sdl
} // namespace durak

namespace durak::app {

// The preference store and the credential store in DataDirectory(); without one the app keeps
// its settings until it ends, and says so on the log.
void OpenStores(CoreController& core);

// The window as FPSAction sets it up.
class WindowDisplay : public DisplaySettings {
public:
  explicit WindowDisplay(sdl::Window& window) : window_(window) {}
  void SetMultiTouch(bool enabled) override;
  void SetVSync(bool enabled) override;
  void SetKeepScreenOn(bool keepOn) override;
  // The app never asks for a frame rate of its own: the main loop keeps its 60 a second.
  void SetTargetFrameRate(int) override {}

private:
  sdl::Window& window_;
};

// The sound sources, the deployment's services and the table screen on `canvas`. `display` must
// outlive the canvas.
TableScreen& BuildAppScreen(Canvas& canvas, CoreController& core, Localization& localization,
                            sdl::PictureStore& pictures, sdl::FontSet& fonts, AudioDevice& sound,
                            HttpClient& http, DisplaySettings& display);

} // namespace durak::app
