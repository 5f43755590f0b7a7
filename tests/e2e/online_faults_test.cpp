// An online game on the app's own screen when the real durak-server fails it: the server stops
// in the middle of a game, every poll after that fails and shows the disconnection sign, and the
// eleventh failure gives the game up with "Game abandoned"; the server comes back on its port
// and the next game made plays out. A game the server no longer has ("1001": the host has left
// it; "1002": the server was brought back from a copy of its database without it) is abandoned
// the same way. An app version the server no longer takes is told so.

#include "online/online_rig.h"
#include "online_phone.h"

#include "base/app_version.h"

#include <filesystem>
#include <thread>

namespace durak::e2e {
namespace {

namespace fs = std::filesystem;
namespace text = LocalizationText;

const std::vector<std::string> kFlags = {"--rate-connection=0", "--rate-address=0",
                                         "--rate-account=0", "--lobby-wait=1"};

class OnlineFaultsTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(server_.Start(kFlags)); }

  std::unique_ptr<OnlinePhone> NewPhone(const std::string& model, uint64_t seed) {
    return std::make_unique<OnlinePhone>(port_ ? port_ : server_.Port(), model, seed);
  }

  // The server started again on the port the phones know, with its database as it was left. The
  // port was free a moment ago; should something else have taken it meanwhile, try again.
  bool Restart(std::vector<std::string> extra = {}) {
    port_ = server_.Port();
    std::vector<std::string> flags = kFlags;
    flags.insert(flags.end(), extra.begin(), extra.end());
    flags.push_back("--listen=127.0.0.1:" + std::to_string(port_));
    for (int attempt = 0; attempt < 20; ++attempt) {
      if (server_.Start(flags)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // The database files, copied to or from `dir`, while the server is stopped.
  void CopyDatabase(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const char* suffix : {"", "-wal", "-shm"}) {
      const std::string file = std::string("db.sqlite") + suffix;
      fs::remove(to / file);
      if (fs::exists(from / file)) fs::copy_file(from / file, to / file);
    }
  }

  // In the lobby, a game made on the setup panel with the settings stored; the waiting dialog.
  static void MakeGame(OnlinePhone& phone, int32_t players, bool bots) {
    phone.StoreOnlineSettings(players, bots);
    ASSERT_TRUE(PumpPhones({&phone}, [&] { return phone.InLobby(); }));
    phone.Press(*phone.online->ButMakeGame);
    phone.loop.RunFor(AppTable::kPanelFade, OnlinePhone::kFrame);
    phone.Press(*phone.menu().PanelStartSetting->Find("Card/ButStartGame"));
    ASSERT_TRUE(phone.ask().IsShown());
    ASSERT_TRUE(PumpPhones({&phone}, [&] { return phone.net->repeatTikOntable; }));
  }

  // The phone has left the online panel for the main menu with "Game abandoned".
  static void Abandoned(OnlinePhone& phone) {
    EXPECT_FALSE(phone.Shown(phone.online->PanelOnline));
    EXPECT_TRUE(phone.Shown(phone.menu().PanelMenu));
    EXPECT_TRUE(phone.Told(text::index43));
    EXPECT_FALSE(phone.net->repeatTikOntable);
    EXPECT_FALSE(phone.net->repeatTikList);
  }

  static std::vector<std::string> Since(const OnlinePhone& phone, size_t mark,
                                        const std::vector<std::string>& wanted) {
    std::vector<std::string> codes;
    for (size_t i = mark; i < phone.codes.size(); ++i) {
      if (std::find(wanted.begin(), wanted.end(), phone.codes[i]) != wanted.end())
        codes.push_back(phone.codes[i]);
    }
    return codes;
  }

  ServerProcess server_;
  uint16_t port_ = 0;
};

TEST_F(OnlineFaultsTest, AServerThatStopsMidGameIsGivenUpAfterElevenPollsAndTheNextGamePlays) {
  auto phone = NewPhone("Lonely phone", 41);
  phone->OpenOnline();
  ASSERT_NO_FATAL_FAILURE(MakeGame(*phone, 2, true));
  ASSERT_TRUE(PumpPhones({phone.get()}, [&] { return phone->TableUp(); }));
  // A few moves, then the server goes while the game is on.
  ASSERT_TRUE(PumpPhones(
      {phone.get()}, [&] { return phone->state().gameTurn.gameturnindex >= 3; }, 30, true));
  ASSERT_FALSE(phone->game().GameOver());
  ASSERT_FALSE(phone->screen->gui->Disconnectimage->activeSelf());
  const size_t mark = phone->codes.size();
  ASSERT_TRUE(server_.Stop(SIGKILL).has_value());

  ASSERT_TRUE(PumpPhones({phone.get()}, [&] { return phone->Saw("1100"); }));
  EXPECT_TRUE(phone->screen->gui->Disconnectimage->activeSelf());
  EXPECT_TRUE(phone->Shown(phone->screen->gui->Disconnectimage));
  ASSERT_TRUE(PumpPhones({phone.get()}, [&] { return !Since(*phone, mark, {"1001"}).empty(); }));
  std::vector<std::string> expected(11, "1100");
  expected.push_back("1001");
  EXPECT_EQ(Since(*phone, mark, {"1100", "1001"}), expected) << ShortList(phone->codes);
  Abandoned(*phone);
  // Nothing more is asked of a server that is gone.
  PumpPhones(
      {phone.get()}, [] { return false; }, 0.3);
  EXPECT_EQ(Since(*phone, mark, {"1100"}).size(), 11u);

  // Back on its port, the server takes the phone in again, and a new game plays to its end.
  ASSERT_TRUE(Restart());
  phone->loop.RunFor(AppTable::kPanelFade, OnlinePhone::kFrame);
  phone->OpenOnline();
  ASSERT_NO_FATAL_FAILURE(MakeGame(*phone, 2, true));
  ASSERT_TRUE(PumpPhones({phone.get()}, [&] { return phone->TableUp(); }));
  EXPECT_FALSE(phone->screen->gui->Disconnectimage->activeSelf())
      << "the new table is prepared without the sign";
  ASSERT_TRUE(PumpPhones(
      {phone.get()}, [&] { return phone->Shown(phone->menu().PanelResult); }, 60, true));
  EXPECT_GT(phone->state().gameTurn.gameturnindex, 1);
  EXPECT_GT(phone->cards, 0);
}

TEST_F(OnlineFaultsTest, AGameTheServerNoLongerHasIsAbandoned) {
  struct Case {
    const char* name;
    const char* code;
  };
  // 1001: the host cancels his waiting game, which the server closes; the guest who joined it
  // polls a game that is gone. 1002: the server is brought back from a copy of its database
  // made before the game, and the host polls a game it never heard of.
  for (const Case& c : {Case{"the host left it", "1001"}, Case{"the server forgot it", "1002"}}) {
    SCOPED_TRACE(c.name);
    auto host = NewPhone("Host phone", 42);
    auto guest = NewPhone("Guest phone", 43);
    std::vector<OnlinePhone*> both{host.get(), guest.get()};
    for (OnlinePhone* phone : both)
      phone->OpenOnline();
    ASSERT_TRUE(PumpPhones(both, [&] { return host->InLobby() && guest->InLobby(); }));
    const fs::path backup = server_.Dir() / "backup";
    if (c.code == std::string("1002")) {
      ASSERT_TRUE(server_.Stop(SIGTERM).has_value());
      CopyDatabase(server_.Dir(), backup);
      ASSERT_TRUE(Restart());
    }
    ASSERT_NO_FATAL_FAILURE(MakeGame(*host, 3, false));
    OnlinePhone* left = nullptr;
    if (c.code == std::string("1001")) {
      ASSERT_TRUE(PumpPhones(both, [&] { return !guest->online->plsgamelist.empty(); }));
      guest->Press(guest->online->plsgamelist[0]->element());
      ASSERT_TRUE(PumpPhones(both, [&] { return guest->net->repeatTikOntable; }));
      PumpPhones(
          both, [] { return false; }, 0.2);
      // The waiting dialog's cancel button, as the host presses it.
      Element* cancel = FindButton(host->ask().element(), text::index1.ru);
      ASSERT_NE(cancel, nullptr);
      host->Press(*cancel);
      EXPECT_FALSE(host->ask().IsShown());
      left = guest.get();
    } else {
      // Polls on their way get their answers first: only the forgotten game is in question.
      for (OnlinePhone* phone : both)
        phone->http.Drain(2000);
      ASSERT_TRUE(server_.Stop(SIGKILL).has_value());
      CopyDatabase(backup, server_.Dir());
      ASSERT_TRUE(Restart());
      left = host.get();
    }
    const size_t mark = left->codes.size();
    ASSERT_TRUE(PumpPhones(both, [&] { return left->Saw(c.code); })) << ShortList(left->codes);
    EXPECT_TRUE(Since(*left, mark, {"1100"}).empty()) << "the server answered every poll";
    Abandoned(*left);
  }
}

TEST(OnlineVersionTest, AnAppVersionTheServerNoLongerTakesIsToldSo) {
  ServerProcess server;
  ASSERT_TRUE(server.Start({"--min-version=999"}));
  OnlinePhone phone(server.Port(), "Old phone", 44);
  phone.OpenOnline();
  ASSERT_TRUE(PumpPhones({&phone}, [&] { return phone.Saw("1000"); }));
  EXPECT_FALSE(phone.Shown(phone.online->PanelOnline));
  EXPECT_TRUE(phone.Shown(phone.menu().PanelMenu));
  const std::string told = text::index42(AppVersion(), Localization::kRussian);
  EXPECT_NE(told.find(AppVersion()), std::string::npos) << told;
  bool shown = false;
  for (PopupMessage* popups : {phone.menu().popupMessage, phone.screen->popups}) {
    for (const std::string& text : phone.Popups(popups))
      shown = shown || text == told;
  }
  EXPECT_TRUE(shown) << told;
  EXPECT_FALSE(phone.net->repeatTikList) << "no lobby for an app the server does not take";
}

} // namespace
} // namespace durak::e2e
