/*
 * Prepares the core and the screen before the main loop runs. OpenStores hands the core whichever
 * stores could be opened, and BuildAppScreen adds the audio element to the canvas, fills in the
 * services and builds the table on top of them. WindowDisplay passes display settings on to the
 * window.
 */
#include "app/app_setup.h"

#include "app/app_paths.h"
#include "base/credential_store.h"
#include "base/preference_store.h"
#include "model/core_controller.h"
#include "online/deployment_settings.h"
#include "online/net_controller.h"
#include "platform/canvas.h"
#include "platform/sdl/fonts.h"
#include "platform/sdl/picture_store.h"
#include "platform/sdl/window.h"
#include "sound/audio_controller.h"
#include "sound/audio_source.h"

#include <filesystem>
#include <string>

namespace durak::app {

void OpenStores(CoreController& core) {
  const std::filesystem::path data = DataDirectory();
  if (data.empty()) {
    core.log().Write("no data directory: settings and saved games are kept until the app ends");
    return;
  }
  std::string error;
  // The two stores are opened independently: if one fails, its reason is logged and the other is
  // still tried.
  if (auto prefs = SqlitePreferenceStore::Open((data / "preferences.sqlite").string(), &error)) {
    core.SetPreferences(std::move(prefs));
  } else {
    core.log().Write("preference store not opened: " + error);
  }
  if (auto secrets = OpenCredentialStore(data.string(), &error)) {
    core.SetCredentials(std::move(secrets));
  } else {
    core.log().Write("credential store not opened: " + error);
  }
}

void WindowDisplay::SetMultiTouch(bool enabled) {
  window_.SetMultiTouch(enabled);
}

void WindowDisplay::SetVSync(bool enabled) {
  window_.SetVSync(enabled);
}

void WindowDisplay::SetKeepScreenOn(bool keepOn) {
  window_.SetKeepScreenOn(keepOn);
}

TableScreen& BuildAppScreen(Canvas& canvas, CoreController& core, Localization& localization,
                            sdl::PictureStore& pictures, sdl::FontSet& fonts, AudioDevice& sound,
                            HttpClient& http, DisplaySettings& display) {
  Element& audio = canvas.AddChild("Audio");
  for (int i = 0; i < 3; ++i)
    audio.AddComponent<AudioSource>(sound);
  audio.AddComponent<AudioController>(sound).AssignGeneratedClips();
  // The services carry plain addresses of the fonts, the HTTP client and the display, so these
  // must live as long as the screen uses them.
  AppServices services;
  services.metrics = &fonts;
  services.deployment = LoadDeploymentSettings(core.log());
  // An empty unit in the deployment settings leaves the default of AppServices in place.
  if (!services.deployment.advert_unit.empty())
    services.advertUnit = services.deployment.advert_unit;
  services.http = &http;
  services.display = &display;
  TableScreen& screen = TableScreen::Build(canvas, core, localization, &pictures, services);
  // Only possible after Build, because the net pictures belong to the screen's net controller.
  pictures.SetNetPictures(&screen.net->netpictures);
  return screen;
}

} // namespace durak::app
