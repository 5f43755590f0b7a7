// The account against the real durak-server: the guest login, the name a new guest is given and
// the device's guest account that every later guest login comes back to, log-out, registration
// confirmed through the link of the server's outbox and the e-mail login that follows, wrong
// credentials, the hand-over keys, the password reset, a refused app version, the account page
// and the leave post.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "base/device_services.h"
#include "model/enums.h"
#include "model/game_setup.h"
#include "model/store_keys.h"
#include "model/tables.h"
#include "online_rig.h"

namespace durak::online_testing {
namespace {

using server::testing::Client;

class AccountTest : public SharedServerTest {
protected:
  AccountTest() {
    rig.net.openAddress = [this](const std::string& address) {
      opened.push_back(address);
      return true;
    };
    rig.net.NetActionMessage.Add([this](const std::string& code) { codes.push_back(code); });
  }

  bool Saw(const std::string& code) const {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
  }
  // Most codes here answer a request that waits for a password hash, which the server computes
  // at the lowest priority: on a machine busy with other work one hash takes seconds. The bound
  // covers what the client itself waits for a reply (20 s) and one retry after it.
  static constexpr double kHashedReply = 60;
  // Frames until `code` has been raised.
  bool WaitFor(const std::string& code) {
    return rig.Pump([&] { return Saw(code); }, kHashedReply);
  }
  // A guest login run to its account data: the lobby poll is on then.
  void GuestLogin() {
    codes.clear();
    rig.net.ActionTryLoginFree();
    ASSERT_TRUE(rig.Pump([&] { return rig.net.repeatTikList; })) << Codes();
  }
  std::string Codes() const {
    std::string text;
    for (const std::string& code : codes)
      text += code + " ";
    return text;
  }
  // Registers `email` and opens the confirmation link of the mail the server wrote.
  void RegisterAndConfirm(const std::string& email, const std::string& password) {
    rig.core.configSystem.login = email;
    rig.core.configSystem.password = password;
    const size_t mails = server_->Mails().size();
    codes.clear();
    rig.net.ActionTryRegistration();
    ASSERT_TRUE(WaitFor("1")) << Codes();
    ASSERT_EQ(server_->Mails().size(), mails + 1);
    std::smatch match;
    const std::string mail = server_->Mails().back();
    ASSERT_TRUE(std::regex_search(mail, match, std::regex(R"(http://127\.0\.0\.1:\d+(/\S+))")));
    Client browser(server_->Port());
    ASSERT_EQ(browser.Get(match[1]).status, 200);
  }

  Rig rig{LocalHost(server_->Port())};
  std::vector<std::string> codes;
  std::vector<std::string> opened;
};

TEST_F(AccountTest, ANewGuestIsPlayerAndHisNumberInTheAppsLanguage) {
  GuestLogin();
  const Player& first = rig.core.localplayer;
  EXPECT_FALSE(first.netdatalogin.netindex.empty());
  EXPECT_FALSE(first.netdatalogin.regtoken.empty());
  EXPECT_FALSE(first.netdatalogin.gametoken.empty());
  EXPECT_EQ(first.dataplayer.playername, "Игрок" + first.netdatalogin.netindex);
  EXPECT_EQ(first.dataplayer.playertype, PlayerType::Online);
  EXPECT_EQ(first.netparameters.activation, 0);
  EXPECT_EQ(rig.net.game_id, "-1");
  // In this order: the waiting state, the reply, the accepted login, then the account data.
  const std::vector<std::string> order{"reg_NO", "2", "reg_0"};
  std::vector<std::string> seen;
  for (const std::string& code : codes)
    if (std::find(order.begin(), order.end(), code) != order.end()) seen.push_back(code);
  EXPECT_EQ(seen, order) << Codes();

  // The lobby poll is running once a second and brings the lobby.
  int lobbies = 0;
  rig.net.NetActionLobby.Add([&](const NetGameLobby&) { ++lobbies; });
  ASSERT_TRUE(rig.Pump([&] { return lobbies >= 2; }));

  // Another device, in English, is another guest with a name of its own.
  Rig english(LocalHost(server_->Port()));
  english.core.configSystem.systemlanguage = 1;
  english.net.ActionTryLoginFree();
  ASSERT_TRUE(english.Pump([&] { return english.net.repeatTikList; }));
  const NetDataLogin& other = english.core.localplayer.netdatalogin;
  EXPECT_NE(other.netindex, first.netdatalogin.netindex);
  EXPECT_EQ(english.core.localplayer.dataplayer.playername, "Player" + other.netindex);
}

// However the person gets back to a guest login (the player's own tokens, a fresh player after
// leaving online play, a log-out, a failed e-mail login), it is the device's guest account with
// his name; only a guest account the server no longer knows is replaced.
TEST_F(AccountTest, TheDeviceComesBackToItsGuestAccount) {
  GuestLogin();
  const Player first = rig.core.localplayer;
  const auto same = [&] {
    const Player& now = rig.core.localplayer;
    EXPECT_EQ(now.netdatalogin.netindex, first.netdatalogin.netindex);
    EXPECT_EQ(now.dataplayer.playername, first.dataplayer.playername);
    EXPECT_EQ(now.netparameters.activation, 0);
  };

  GuestLogin();
  same();
  EXPECT_EQ(rig.core.localplayer.netdatalogin.regtoken, first.netdatalogin.regtoken);

  // Leaving online play forgets the player; the device's store still knows his account.
  rig.core.localplayer = Player{};
  GuestLogin();
  same();

  rig.core.configSystem.login = "someone@mail.ru";
  rig.core.configSystem.password = "secret";
  codes.clear();
  rig.net.ButtonLogout();
  ASSERT_TRUE(rig.Pump([&] { return rig.net.repeatTikList; }));
  same();
  EXPECT_TRUE(rig.core.configSystem.login.empty());
  EXPECT_TRUE(rig.core.configSystem.password.empty());

  // The guest's token is a secret: the credential store holds it, the settings and the log not.
  const std::string token = first.netdatalogin.regtoken;
  EXPECT_EQ(rig.core.credentials().Get(credentialkeys::kGuestRegToken), token);
  EXPECT_EQ(rig.core.preferences().GetString(storekeys::kConfigSystem).find(token),
            std::string::npos);
  for (const std::string& line : rig.log)
    EXPECT_EQ(line.find(token), std::string::npos) << line;

  // A kept token that the server refuses gets a new guest, named anew and kept from then on.
  ASSERT_TRUE(rig.core.credentials().Set(credentialkeys::kGuestRegToken, "not-the-token"));
  rig.core.localplayer = Player{};
  GuestLogin();
  const NetDataLogin& fresh = rig.core.localplayer.netdatalogin;
  EXPECT_NE(fresh.netindex, first.netdatalogin.netindex);
  EXPECT_EQ(rig.core.localplayer.dataplayer.playername, "Игрок" + fresh.netindex);
  EXPECT_EQ(rig.core.credentials().Get(credentialkeys::kGuestNetIndex), fresh.netindex);
  EXPECT_EQ(rig.core.credentials().Get(credentialkeys::kGuestRegToken), fresh.regtoken);
}

TEST_F(AccountTest, RegistrationConfirmedByTheMailedLinkThenTheEmailLogin) {
  GuestLogin();
  const std::string guest = rig.core.localplayer.netdatalogin.netindex;
  const std::string guestName = rig.core.localplayer.dataplayer.playername;
  RegisterAndConfirm("ivan.petrov@mail.ru", "Pa55word-one");

  codes.clear();
  rig.net.ActionTryEnter();
  ASSERT_TRUE(WaitFor("reg_2")) << Codes();
  EXPECT_TRUE(Saw("3"));
  EXPECT_TRUE(Saw("2"));
  const Player& me = rig.core.localplayer;
  EXPECT_NE(me.netdatalogin.netindex, guest);
  EXPECT_EQ(me.netparameters.activation, 2);
  EXPECT_EQ(me.dataplayer.playername, guestName) << "the registration's name";
  EXPECT_TRUE(rig.net.repeatTikList);

  // The sign-in token is kept for the next login, in the credential store only; neither it nor
  // the password is in the stored settings or in any line of the log.
  const std::string regtoken = rig.core.configSystem.regtoken;
  EXPECT_EQ(regtoken, me.netdatalogin.regtoken);
  EXPECT_EQ(rig.core.credentials().Get(credentialkeys::kRegToken), regtoken);
  const std::string stored = rig.core.preferences().GetString(storekeys::kConfigSystem);
  EXPECT_EQ(stored.find(regtoken), std::string::npos);
  EXPECT_EQ(stored.find("Pa55word-one"), std::string::npos);
  for (const std::string& line : rig.log) {
    EXPECT_EQ(line.find("Pa55word-one"), std::string::npos) << line;
    EXPECT_EQ(line.find(regtoken), std::string::npos) << line;
  }

  // Logging in again with the same settings finds the same account.
  const std::string account = me.netdatalogin.netindex;
  codes.clear();
  rig.net.ActionTryEnter();
  ASSERT_TRUE(WaitFor("reg_2")) << Codes();
  EXPECT_EQ(rig.core.localplayer.netdatalogin.netindex, account);

  // The same address cannot be registered twice.
  codes.clear();
  rig.net.ActionTryRegistration();
  EXPECT_TRUE(WaitFor("103")) << Codes();
}

TEST_F(AccountTest, WrongCredentialsEndInTheDevicesGuestWithEmptyFields) {
  RegisterAndConfirm("olga@mail.ru", "right-password");
  GuestLogin();
  const std::string guest = rig.core.localplayer.netdatalogin.netindex;

  const struct {
    const char* what;
    std::string login, password;
  } cases[] = {
      {"wrong password", "olga@mail.ru", "wrong-password"},
      {"unknown address", "nobody@mail.ru", "whatever"},
      {"nothing configured", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    rig.core.configSystem.login = c.login;
    rig.core.configSystem.password = c.password;
    codes.clear();
    rig.net.ActionTryEnter();
    ASSERT_TRUE(WaitFor("103")) << Codes();
    ASSERT_TRUE(rig.Pump([&] { return rig.net.repeatTikList; })) << Codes();
    EXPECT_TRUE(Saw("reg_0"));
    EXPECT_EQ(rig.core.localplayer.netdatalogin.netindex, guest);
    EXPECT_TRUE(rig.core.configSystem.login.empty());
    EXPECT_TRUE(rig.core.configSystem.password.empty());
  }
}

// An account seated in a running game on one device is refused on another with "104": that
// device logs out first, so the code finds the login fields' configuration empty, and it goes on
// as a guest of its own.
TEST_F(AccountTest, ALoginOfAnAccountPlayingElsewhereEndsInAGuestOfItsOwn) {
  RegisterAndConfirm("ivan@mail.ru", "seated-password");
  rig.net.ActionTryEnter();
  ASSERT_TRUE(WaitFor("reg_2")) << Codes();
  // The account makes a game of two and a guest joins it, which starts it.
  GameSettings& settings = rig.core.gameState.gameSettings;
  settings.indexgametype = GameType::Net;
  settings.indexmaxplayers = 2 - tables::offsetindexplayer;
  setup::PrepareGame(rig.core);
  rig.core.serverController.netController = &rig.net;
  rig.core.serverController.ServerSendBegin();
  ASSERT_TRUE(rig.Pump([&] { return rig.net.game_id != "-1"; }));
  Rig guest{LocalHost(server_->Port())};
  guest.net.ActionTryLoginFree();
  ASSERT_TRUE(guest.Pump([&] { return guest.net.repeatTikList; }));
  guest.net.ButtonGameJoin(rig.net.game_id);
  ASSERT_TRUE(guest.Pump([&] { return guest.net.repeatTikOntable; }));

  Rig tablet{LocalHost(server_->Port())};
  std::vector<std::string> told;
  tablet.net.NetActionMessage.Add([&](const std::string& code) { told.push_back(code); });
  tablet.core.configSystem.login = "ivan@mail.ru";
  tablet.core.configSystem.password = "seated-password";
  tablet.net.ActionTryEnter();
  const auto at = [&](const std::string& code) {
    return std::find(told.begin(), told.end(), code) - told.begin();
  };
  ASSERT_TRUE(tablet.Pump([&] { return at("104") < std::ssize(told); }, kHashedReply));
  EXPECT_LT(at("reg_NO"), at("104")) << "the log-out comes before the code";
  EXPECT_TRUE(tablet.core.configSystem.login.empty());
  EXPECT_TRUE(tablet.core.configSystem.password.empty());
  ASSERT_TRUE(tablet.Pump([&] { return tablet.net.repeatTikList; }));
  EXPECT_LT(at("reg_0"), std::ssize(told));
  EXPECT_NE(tablet.core.localplayer.netdatalogin.netindex,
            rig.core.localplayer.netdatalogin.netindex);
}

TEST_F(AccountTest, HandedOverLoginIsUsedOnceAndOnlyWithBothKeys) {
  RegisterAndConfirm("handed@mail.ru", "handed-over");
  PreferenceStore& prefs = rig.core.preferences();
  rig.core.configSystem.login.clear();
  rig.core.configSystem.password.clear();

  // One key alone copies nothing.
  prefs.SetString(storekeys::kEnterLogin, "handed@mail.ru");
  codes.clear();
  rig.net.ActionTryEnter();
  ASSERT_TRUE(WaitFor("103")) << Codes();
  EXPECT_EQ(prefs.GetString(storekeys::kEnterLogin), "handed@mail.ru");

  prefs.SetString(storekeys::kEnterPassword, "handed-over");
  codes.clear();
  rig.net.ActionTryEnter();
  ASSERT_TRUE(WaitFor("reg_2")) << Codes();
  EXPECT_EQ(rig.core.configSystem.login, "handed@mail.ru");
  EXPECT_EQ(rig.core.configSystem.password, "handed-over");
  EXPECT_EQ(prefs.GetString(storekeys::kEnterLogin), "0");
  EXPECT_EQ(prefs.GetString(storekeys::kEnterPassword), "0");
}

TEST_F(AccountTest, PasswordResetAndMissingCredentials) {
  RegisterAndConfirm("reset@mail.ru", "old-password");
  codes.clear();
  rig.net.ActionTryEnter();
  ASSERT_TRUE(WaitFor("reg_2")) << Codes();
  const NetDataLogin before = rig.core.localplayer.netdatalogin;
  const size_t mails = server_->Mails().size();
  rig.core.configSystem.password = "new-password";
  codes.clear();
  rig.net.ActionDropPassword();
  ASSERT_TRUE(WaitFor("400")) << Codes();
  ASSERT_EQ(server_->Mails().size(), mails + 1);

  // The player presses the button of the mail's page; the app's next e-mail login takes the
  // new password and comes back with fresh tokens for the same account.
  std::smatch match;
  const std::string mail = server_->Mails().back();
  ASSERT_TRUE(std::regex_search(mail, match, std::regex(R"(http://127\.0\.0\.1:\d+(/\S+))")));
  const std::string link = match[1];
  Client browser(server_->Port());
  const server::testing::HttpResult page = browser.Get(link);
  ASSERT_TRUE(std::regex_search(page.body, match, std::regex(R"re(name="csrf" value="(\w+)")re")));
  browser.cookie = page.setCookie;
  ASSERT_EQ(browser
                .Post("/multiv3/multilogin/confirm.php",
                      {{"token", link.substr(link.find("token=") + 6)}, {"csrf", match[1]}})
                .status,
            200);
  codes.clear();
  rig.net.ActionTryEnter();
  ASSERT_TRUE(WaitFor("reg_2")) << Codes();
  EXPECT_EQ(rig.core.localplayer.netdatalogin.netindex, before.netindex);
  EXPECT_NE(rig.core.localplayer.netdatalogin.regtoken, before.regtoken);
  EXPECT_NE(rig.core.localplayer.netdatalogin.gametoken, before.gametoken);

  rig.core.configSystem.login.clear();
  rig.core.configSystem.password.clear();
  codes.clear();
  rig.net.ActionTryRegistration();
  ASSERT_TRUE(WaitFor("401")) << Codes();
  codes.clear();
  rig.net.ActionDropPassword();
  ASSERT_TRUE(WaitFor("401")) << Codes();
}

TEST_F(AccountTest, AccountPageWebPagesAndTheLeavePost) {
  GuestLogin();
  rig.core.configSystem.systemlanguage = 1;
  rig.net.eula_ru = "https://example.org/eula-ru";
  rig.net.eula_en = "https://example.org/eula-en";
  rig.net.privacy_ru = "https://example.org/pp-ru";
  rig.net.privacy_en = "https://example.org/pp-en";
  rig.net.site = "https://example.org/";
  codes.clear();
  rig.net.ButtonOpenCabinetOnline();
  const NetDataLogin& me = rig.core.localplayer.netdatalogin;
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], rig.net.host + "/multiv3/multilogin/cabinet.php?token=" + me.netindex + "_" +
                           me.gametoken + "&lang=1");
  EXPECT_EQ(codes, std::vector<std::string>{"5"});
  // At that address the server asks to sign the player in to his page, and its button does.
  Client browser(server_->Port());
  const auto page = browser.Get(opened[0].substr(rig.net.host.size()));
  EXPECT_EQ(page.status, 200);
  std::smatch csrf;
  ASSERT_TRUE(std::regex_search(page.body, csrf, std::regex(R"re(name="csrf" value="(\w+)")re")));
  browser.cookie = page.setCookie;
  const auto signedIn =
      browser.Post("/multiv3/multilogin/cabinet.php?lang=1",
                   {{"signin", me.netindex + "_" + me.gametoken}, {"csrf", csrf[1]}});
  EXPECT_EQ(signedIn.status, 303);
  EXPECT_NE(server_->Log().find("cabinet_signin"), std::string::npos);

  rig.net.ButtonStandartEULA();
  rig.net.ButtonPrivacyPolice();
  rig.net.ButtonSite();
  rig.net.ButtonDetail(); // no address configured: nothing opens
  rig.core.configSystem.systemlanguage = 0;
  rig.net.ButtonStandartEULA();
  rig.net.ButtonPrivacyPolice();
  EXPECT_EQ(opened,
            (std::vector<std::string>{opened[0], "https://example.org/eula-en",
                                      "https://example.org/pp-en", "https://example.org/",
                                      "https://example.org/eula-ru", "https://example.org/pp-ru"}));

  // The leave post goes only from an online game setting.
  const auto logouts = [] {
    const std::string log = server_->Log();
    size_t count = 0;
    for (size_t at = log.find("logout"); at != std::string::npos; at = log.find("logout", at + 1))
      ++count;
    return count;
  };
  const size_t before = logouts();
  rig.core.gameState.gameSettings.indexgametype = GameType::Single;
  rig.net.ButtonLoginClose();
  rig.core.gameState.gameSettings.indexgametype = GameType::Net;
  rig.net.ButtonLoginClose();
  ASSERT_TRUE(rig.Pump([&] { return logouts() > before; }));
  rig.Pump([] { return false; }, 0.3);
  EXPECT_EQ(logouts(), before + 1);
}

TEST(AccountVersionTest, AnUnsupportedAppVersionIsToldAndNothingFollows) {
  ServerProcess server;
  ASSERT_TRUE(server.Start({"--min-version=999"}));
  Rig rig(LocalHost(server.Port()));
  std::vector<std::string> codes;
  rig.net.NetActionMessage.Add([&](const std::string& code) { codes.push_back(code); });
  rig.net.ActionTryLoginFree();
  ASSERT_TRUE(
      rig.Pump([&] { return std::find(codes.begin(), codes.end(), "1000") != codes.end(); }));
  ASSERT_TRUE(rig.Settle());
  EXPECT_TRUE(rig.core.localplayer.netdatalogin.netindex.empty());
  EXPECT_FALSE(rig.net.repeatTikList);
}

TEST(DeviceServicesTest, OnlyWebAddressesAreOpened) {
  for (const char* address : {"http://127.0.0.1:8080/multiv3/multilogin/cabinet.php?token=1_a",
                              "https://example.org/eula"}) {
    EXPECT_TRUE(IsWebAddress(address)) << address;
  }
  for (const char* address :
       {"", "file:///etc/passwd", "--help", "javascript:alert(1)", "https://example.org/a b",
        "https://example.org/\n", "ftp://x.org", "HTTPS://example.org"}) {
    EXPECT_FALSE(IsWebAddress(address)) << address;
    EXPECT_FALSE(OpenAddress(address)) << address;
  }
}

} // namespace
} // namespace durak::online_testing
