// Pictures of the online screens as a player meets them, in Russian and in English, drawn by the
// software renderer from the build's own art into <build>/screenshots: the online panel waiting
// for the server, the lobby with an open game, the login dialog, the waiting dialog with its seats,
// and the online table. Look at them.

#include "online/online_rig.h"
#include "online_phone.h"
#include "online_social.h"

#include "platform/sdl/fonts.h"
#include "platform/sdl/picture_store.h"
#include "platform/sdl/renderer.h"
#include "screens/results/net_score_gui.h"
#include "screens/results/score_board.h"
#include "server/games/score_credit.h"
#include "server/store/secrets.h"
#include "server/store/sqlite_store.h"
#include "table/player_icon_gui.h"
#include "test_png.h"

#include <SDL_image.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>

namespace durak::e2e {
namespace {

// Each test runs once per language, starts a server process of its own and drives one or two
// phones against it until the wanted screen is up. Render then writes that phone's canvas to a
// PNG. PumpPhones runs the phones it is given until a condition holds, while loop.RunFor moves a
// single phone on by a fixed time, to let fades and movements finish. The steps depend on their
// order, since each press needs the screen that the wait before it brought up. The checks cover
// the way to each screen and that the file loads, not what the picture looks like.
struct Language {
  const char* locale;
  // Ends both the file name and the test name, so it must differ between languages, or one run
  // would overwrite the other's pictures.
  const char* suffix;
};

class OnlinePictures : public ::testing::TestWithParam<Language> {
protected:
  // The dummy driver lets SDL work without a display; the last argument, 1, replaces a value
  // already set in the environment.
  OnlinePictures() { setenv("SDL_VIDEODRIVER", "dummy", 1); }

  // A failed ASSERT here returns from Render only, so the calling test is marked failed but goes
  // on to its next picture. Render(guest, "online_lobby") in the Russian run writes
  // online_lobby_ru.png.
  void Render(OnlinePhone& phone, const std::string& name) {
    ASSERT_TRUE(fonts.ok()) << "DejaVu Sans not found";
    std::filesystem::create_directories(DURAK_SCREENSHOT_DIR);
    const std::string path =
        std::string(DURAK_SCREENSHOT_DIR) + "/" + name + "_" + GetParam().suffix + ".png";
    ASSERT_TRUE(sdl::RenderToPng(phone.canvas, pictures, 720, 1280, path, &fonts));
    // The file is read back from disk, so one that was not written or cannot be decoded fails
    // here.
    sdl::SurfacePtr png(IMG_Load(path.c_str()));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->w, 720);
  }

  // The phones hold a pointer to this store. As a fixture member it outlives them, since they are
  // locals of the test body.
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
  // The online panel as it opens, waiting for the server's first answer.
  host.loop.RunFor(AppTable::kPanelFade, OnlinePhone::kFrame);
  // Ties the picture to its subject: if the panel is no longer waiting, the test stops instead of
  // saving another state under this name.
  ASSERT_TRUE(host.Shown(host.online->blockcontent));
  Render(host, "menu_online_waiting");
  guest.OpenOnline();
  ASSERT_TRUE(PumpPhones(both, [&] { return host.InLobby() && guest.InLobby(); }));
  host.Press(*host.online->ButMakeGame);
  host.loop.RunFor(AppTable::kPanelFade, OnlinePhone::kFrame);
  Render(host, "online_setup");
  host.Press(*host.menu().PanelStartSetting->Find("Card/ButStartGame"));
  // The new game reaches the guest through the server, so its list fills some time after the
  // host's press; row 0 is pressed further down.
  ASSERT_TRUE(PumpPhones(both, [&] { return !guest.online->plsgamelist.empty(); }));
  guest.loop.RunFor(0.5, OnlinePhone::kFrame);
  Render(guest, "online_lobby");

  guest.Press(*guest.online->ButLogin);
  guest.loop.RunFor(0.4, OnlinePhone::kFrame);
  Render(guest, "online_login");
  guest.online->ActionHidePanelLogin();

  guest.Press(guest.online->plsgamelist[0]->element());
  const std::string guestId = guest.model().localplayer.netdatalogin.netindex;
  // Index 1 is the second seat; the guest's own id there shows that the join has come back from
  // the server.
  ASSERT_TRUE(
      PumpPhones(both, [&] { return guest.online->waitingStrip->ShownPlayer(1) == guestId; }));
  guest.loop.RunFor(0.4, OnlinePhone::kFrame);
  Render(guest, "online_waiting");

  // Waits at most 60 real seconds, with the phones playing their own moves (the final true), until
  // turn 7 or later, so that the table is no longer freshly dealt.
  ASSERT_TRUE(PumpPhones(
      both, [&] { return guest.TableUp() && guest.state().gameTurn.gameturnindex > 6; }, 60, true));
  guest.loop.RunFor(0.5, OnlinePhone::kFrame);
  Render(guest, "online_table");

  // Cards on their way, a moment after the next turn came in: the hidden cards of the other
  // seats travel as backs like every other card.
  const int32_t shown = guest.state().gameTurn.gameturnindex;
  ASSERT_TRUE(PumpPhones(
      both, [&] { return guest.state().gameTurn.gameturnindex > shown; }, 30, true));
  // Kept much shorter than the 0.5 used for the table at rest; a longer run would let the cards
  // arrive before the picture.
  guest.loop.RunFor(0.1, OnlinePhone::kFrame);
  Render(guest, "online_table_moving");
}

// A table of two confirmed accounts: the host's phrase as a bubble at his seat on the guest's
// phone, and the guest's player menu open on the host's badge over it.
TEST_P(OnlinePictures, ChatBubbleAndPlayerMenu) {
  ServerProcess server;
  ASSERT_TRUE(server.Start(
      {"--rate-connection=0", "--rate-address=0", "--rate-account=0", "--lobby-wait=3"}));
  OnlinePhone host(server.Port(), "Pixel 8 Pro", 7, &pictures, GetParam().locale);
  OnlinePhone guest(server.Port(), "Galaxy S24", 8, &pictures, GetParam().locale);
  std::vector<OnlinePhone*> both{&host, &guest};
  // The helper's own ASSERTs leave only the helper, hence the wrapper. It also opens the online
  // panel and ends in the lobby, so OpenOnline is not called again here.
  ASSERT_NO_FATAL_FAILURE(ConfirmedAccount(host, server, "pixel@mail.ru"));
  ASSERT_NO_FATAL_FAILURE(ConfirmedAccount(guest, server, "galaxy@mail.ru"));
  host.StoreOnlineSettings(3, true);
  host.Press(*host.online->ButMakeGame);
  host.loop.RunFor(AppTable::kPanelFade, OnlinePhone::kFrame);
  host.Press(*host.menu().PanelStartSetting->Find("Card/ButStartGame"));
  ASSERT_TRUE(PumpPhones(both, [&] { return !guest.online->plsgamelist.empty(); }));
  guest.Press(guest.online->plsgamelist[0]->element());
  ASSERT_TRUE(PumpPhones(
      both, [&] { return guest.TableUp() && guest.state().gameTurn.gameturnindex > 6; }, 60, true));

  const int32_t hostSeat = host.model().localplayer.dataplayer.playerindex;
  const int32_t guestSeat = guest.model().localplayer.dataplayer.playerindex;
  // Each phone opens the menu on the other's seat. With a label the button is pressed too, which
  // leaves the phrase dialog open for PickPhrase.
  ASSERT_TRUE(OpenPlayerMenu(host, guestSeat, &LocalizationText::index54));
  ASSERT_TRUE(PickPhrase(host, LocalizationText::chatphrases[12]));
  ASSERT_TRUE(PumpPhones(both, [&] { return !Bubble(guest).empty(); }));
  guest.loop.RunFor(0.3, OnlinePhone::kFrame);
  Render(guest, "online_chat_bubble");
  ASSERT_TRUE(OpenPlayerMenu(guest, hostSeat));
  // Opening the menu takes a fade, and several when it has to be tried again, so the bubble may
  // have gone by now; the picture needs both.
  ASSERT_FALSE(Bubble(guest).empty());
  Render(guest, "online_player_menu");
}

// A player's picture as people upload them: a head and shoulders on a coloured ground.
std::string AvatarPng(Color ground, Color figure) {
  constexpr int kSide = 96;
  std::vector<uint8_t> pixels(kSide * kSide * 4);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      // The head is a circle of radius 18 around (48, 38). The body is an ellipse around (48,
      // 100), below the last row, 95, so only its top shows, from about y = 68. At x = 48, y = 60
      // is ground, while y = 80 gives 400 / 1024, under 1, and is figure.
      const float dx = static_cast<float>(x) - 48, headY = static_cast<float>(y) - 38;
      const float bodyY = static_cast<float>(y) - 100;
      const bool inside = dx * dx + headY * headY < 18 * 18 ||
                          dx * dx / (34.0f * 34) + bodyY * bodyY / (32.0f * 32) < 1;
      const Color c = inside ? figure : ground;
      // Four bytes a pixel, row by row: (48, 38) starts at (38 * 96 + 48) * 4 = 14784.
      uint8_t* p = &pixels[static_cast<size_t>((y * kSide + x) * 4)];
      p[0] = static_cast<uint8_t>(c.r * 255);
      p[1] = static_cast<uint8_t>(c.g * 255);
      p[2] = static_cast<uint8_t>(c.b * 255);
      p[3] = 255;
    }
  }
  return test::EncodePng(kSide, kSide, pixels);
}

// The online top table on the score board, opened from the online panel by a confirmed account
// with a score of its own, and the statistics of the table's best player opened over it.
TEST_P(OnlinePictures, OnlineTopTableAndPlayerStatistics) {
  ServerProcess server;
  ASSERT_TRUE(server.Start({"--rate-connection=0", "--rate-address=0", "--rate-account=0"}));
  ASSERT_TRUE(server::SecretsInit());
  std::string error;
  // Opens the database in the running server's own directory, so that the accounts and scores
  // written here are the ones the server answers with.
  auto store = server::SqliteStore::Open((server.Dir() / "db.sqlite").string(), error);
  ASSERT_TRUE(store) << error;
  const std::filesystem::path avatars = server.Dir() / "avatars";
  std::filesystem::create_directories(avatars);
  // Credits one win at a time, each on top of the statistics stored by the one before.
  const auto credit = [&](int64_t id, int32_t exp, int32_t wins) {
    for (int32_t k = 0; k < wins; ++k) {
      // The first win carries the remainder so that the sum is exact: 2480 over 41 wins is 80 once
      // and 60 forty times. With no wins the loop is not entered, so nothing is divided by zero.
      const int32_t points = exp / wins + (k == 0 ? exp % wins : 0);
      ASSERT_TRUE(
          store->PutStatistics(id, "durak",
                               server::CreditedStatistics(store->Statistics(id, "durak"), 0, points,
                                                          true, "2025/03/08 19:30:00")));
    }
  };
  const auto picture = [&](int64_t id, Color ground, Color figure) {
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anyone asks for it.
    std::ofstream(avatars / ("av" + std::to_string(id) + ".png"), std::ios::binary)
        << AvatarPng(ground, figure);
  };

  const struct {
    const char* name;
    int32_t exp, wins, likes;
    Color ground;
  } rivals[] = {
      {"Ekaterina", 2480, 41, 3, Color::Rgba8(0x5C, 0x6B, 0xC0)},
      {"Dmitry", 1975, 33, 1, Color::Rgba8(0x26, 0xA6, 0x9A)},
      {"Olga", 1630, 27, 0, Color::Rgba8(0xEF, 0x6C, 0x00)},
      {"Sergey", 1210, 19, 2, Color::Rgba8(0x8D, 0x6E, 0x63)},
      {"Alyona", 860, 14, 0, Color::Rgba8(0xAD, 0x14, 0x57)},
      {"Nikita", 315, 6, 0, Color::Rgba8(0x43, 0xA0, 0x47)},
  };
  std::vector<int64_t> ids;
  for (const auto& rival : rivals) {
    server::NewAccount account;
    account.name = rival.name;
    account.email = std::string(rival.name) + "@mail.ru";
    account.activation = static_cast<int32_t>(server::Activation::Confirmed);
    account.gametoken = server::RandomToken();
    account.regtoken = server::RandomToken();
    // A failed creation becomes 0, which the next check rejects.
    const int64_t id = store->CreateAccount(account).value_or(0);
    ASSERT_GT(id, 0);
    ASSERT_NO_FATAL_FAILURE(credit(id, rival.exp, rival.wins));
    picture(id, rival.ground, Color::Rgba8(0xF5, 0xE6, 0xD3));
    ids.push_back(id);
  }
  // A second pass, because likes need the ids of players created later. Rival 0 with 3 likes is
  // paired with rivals 1, 2 and 3; the modulo wraps at the end of the list, and no rival meets
  // himself with fewer than six likes.
  for (size_t k = 0; k < ids.size(); ++k) {
    for (int32_t like = 0; like < rivals[k].likes; ++like)
      store->AddLike(ids[k], ids[(k + 1 + static_cast<size_t>(like)) % ids.size()], 1);
  }

  OnlinePhone phone(server.Port(), "Pixel 8 Pro", 9, &pictures, GetParam().locale);
  ASSERT_NO_FATAL_FAILURE(ConfirmedAccount(phone, server, "pixel@mail.ru"));
  const int64_t me = std::stoll(phone.model().localplayer.netdatalogin.netindex);
  ASSERT_NO_FATAL_FAILURE(credit(me, 1405, 22));
  picture(me, Color::Rgba8(0x1E, 0x6B, 0x45), Color::Rgba8(0xFF, 0xD5, 0x4F));
  // The next login brings the account's statistics to the phone.
  phone.codes.clear();
  // ConfirmedAccount has already left a "reg_2" among the codes; without clearing them the wait
  // below could accept the old login.
  phone.net->ActionTryEnter();
  ASSERT_TRUE(PumpPhones({&phone}, [&] {
    return phone.Saw("reg_2") && phone.InLobby() &&
           !phone.model().localplayer.datatopscore.datalist.empty();
  }));

  // The renderer finds the fetched pictures where the app's does.
  pictures.SetNetPictures(&phone.net->netpictures);
  phone.loop.RunFor(0.5, OnlinePhone::kFrame);
  phone.Press(*phone.online->PanelOnline->Find("Card/ButTopOnline"));
  ScoreBoard& board = *phone.menu().scoreBoard;
  ASSERT_TRUE(PumpPhones({&phone}, [&] {
    if (phone.Shown(board.blockcontentresscore) || board.plscorelist.empty()) return false;
    // Each row must have its pixels, which is why every account above was given a picture file; a
    // row without one would hold the wait until it times out.
    for (const PlayerGUITable* row : board.plscorelist) {
      if (!phone.net->netpictures.Pixels(row->playerIconGUI->UserImage->picture)) return false;
    }
    return true;
  }));
  phone.loop.RunFor(0.5, OnlinePhone::kFrame);
  Render(phone, "online_top_table");

  phone.Press(board.plscorelist.at(1)->playerIconGUI->UserImage->element());
  ASSERT_TRUE(phone.menu().netScoreGUI->IsShown());
  ASSERT_TRUE(PumpPhones({&phone}, [&] {
    const PlayerIconGUI* icon = phone.menu().netScoreGUI->playerIconGUI;
    return phone.net->netpictures.Pixels(icon->UserImage->picture) != nullptr;
  }));
  phone.loop.RunFor(0.6, OnlinePhone::kFrame);
  Render(phone, "online_player_statistics");
  // The fixture's store outlives the phone, so it must let go of the phone's pictures before the
  // phone is destroyed.
  pictures.SetNetPictures(nullptr);
}

// The suffix serves as the test name because GoogleTest allows only letters, digits and
// underscores there, which "ru_RU.UTF-8" would break.
INSTANTIATE_TEST_SUITE_P(BothLanguages, OnlinePictures,
                         ::testing::Values(Language{"ru_RU.UTF-8", "ru"},
                                           Language{"en_US.UTF-8", "en"}),
                         [](const auto& info) { return std::string(info.param.suffix); });

} // namespace
} // namespace durak::e2e
