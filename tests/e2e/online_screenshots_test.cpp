// Pictures of the online screens as a player meets them, in Russian and in English, drawn by the
// software renderer from the build's own art into <build>/screenshots: the lobby with an open
// game, the login dialog, the waiting dialog with its seats, and the online table. Look at them.

#include "online_phone.h"

#include "platform/sdl/fonts.h"
#include "platform/sdl/picture_store.h"
#include "platform/sdl/renderer.h"

#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>

namespace durak::e2e {
namespace {

struct Language {
  const char* locale;
  const char* suffix;
};

class OnlinePictures : public ::testing::TestWithParam<Language> {
protected:
  OnlinePictures() { setenv("SDL_VIDEODRIVER", "dummy", 1); }

  void Render(OnlinePhone& phone, const std::string& name) {
    ASSERT_TRUE(fonts.ok()) << "DejaVu Sans not found";
    std::filesystem::create_directories(DURAK_SCREENSHOT_DIR);
    const std::string path =
        std::string(DURAK_SCREENSHOT_DIR) + "/" + name + "_" + GetParam().suffix + ".png";
    ASSERT_TRUE(sdl::RenderToPng(phone.canvas, pictures, 720, 1280, path, &fonts));
    sdl::SurfacePtr png(IMG_Load(path.c_str()));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->w, 720);
  }

  sdl::PictureStore pictures{DURAK_ASSETS_DIR};
  sdl::FontSet fonts;
};

TEST_P(OnlinePictures, LobbyLoginWaitingAndTable) {
  ServerProcess server;
  ASSERT_TRUE(server.Start(
      {"--rate-connection=0", "--rate-address=0", "--rate-account=0", "--lobby-wait=3"}));
  OnlinePhone host(server.Port(), "Pixel 8 Pro", 3, &pictures, GetParam().locale);
  OnlinePhone guest(server.Port(), "Galaxy S24", 4, &pictures, GetParam().locale);
  std::vector<OnlinePhone*> both{&host, &guest};
  host.StoreOnlineSettings(4, true);
  host.OpenOnline();
  guest.OpenOnline();
  ASSERT_TRUE(PumpPhones(both, [&] { return host.InLobby() && guest.InLobby(); }));
  host.Press(*host.online->ButMakeGame);
  host.loop.RunFor(AppTable::kPanelFade, OnlinePhone::kFrame);
  host.Press(*host.menu().PanelStartSetting->Find("Card/ButStartGame"));
  ASSERT_TRUE(PumpPhones(both, [&] { return !guest.online->plsgamelist.empty(); }));
  guest.loop.RunFor(0.5, OnlinePhone::kFrame);
  Render(guest, "online_lobby");

  guest.Press(*guest.online->ButLogin);
  guest.loop.RunFor(0.4, OnlinePhone::kFrame);
  Render(guest, "online_login");
  guest.online->ActionHidePanelLogin();

  guest.Press(guest.online->plsgamelist[0]->element());
  const std::string guestId = guest.model().localplayer.netdatalogin.netindex;
  ASSERT_TRUE(
      PumpPhones(both, [&] { return guest.online->waitingStrip->ShownPlayer(1) == guestId; }));
  guest.loop.RunFor(0.4, OnlinePhone::kFrame);
  Render(guest, "online_waiting");

  ASSERT_TRUE(PumpPhones(
      both, [&] { return guest.TableUp() && guest.state().gameTurn.gameturnindex > 6; }, 60, true));
  guest.loop.RunFor(0.5, OnlinePhone::kFrame);
  Render(guest, "online_table");
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, OnlinePictures,
                         ::testing::Values(Language{"ru_RU.UTF-8", "ru"},
                                           Language{"en_US.UTF-8", "en"}),
                         [](const auto& info) { return std::string(info.param.suffix); });

} // namespace
} // namespace durak::e2e
