// Online play on the app's own screen against the real durak-server: two phones open the online
// panel, one makes a game from the setup panel, the other taps its row in the lobby, both wait
// in the waiting dialog, and the people play the game through the table to the results on both
// phones; the e-mail account through the login dialog; a busy game; and a server that goes away.

#include "online/online_rig.h"
#include "online/public_cards.h"
#include "online_phone.h"
#include "platform/element.h"
#include "platform/text.h"
#include "text/localization_text.h"

#include <filesystem>
#include <fstream>
#include <regex>

namespace durak::e2e {
namespace {

class OnlineScreenTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Start(
        {"--rate-connection=0", "--rate-address=0", "--rate-account=0", "--lobby-wait=2"}));
  }
  std::unique_ptr<OnlinePhone> NewPhone(const std::string& model, uint64_t seed) {
    return std::make_unique<OnlinePhone>(server_.Port(), model, seed);
  }

  ServerProcess server_;
};

TEST_F(OnlineScreenTest, TwoPhonesMeetInTheLobbyAndPlayAGameToTheResults) {
  auto host = NewPhone("Host phone", 5);
  auto guest = NewPhone("Guest phone", 6);
  std::vector<OnlinePhone*> both{host.get(), guest.get()};
  // Three seats, bots admitted: the server seats a bot when the lobby's wait is over.
  host->StoreOnlineSettings(3, true);

  for (OnlinePhone* phone : both) {
    phone->OpenOnline();
    ASSERT_TRUE(phone->Shown(phone->online->PanelOnline));
    EXPECT_TRUE(phone->Shown(phone->online->blockcontent)) << "the panel waits for the server";
    EXPECT_FALSE(phone->Shown(phone->online->ButMakeGame));
  }
  ASSERT_TRUE(PumpPhones(both, [&] { return host->InLobby() && guest->InLobby(); }))
      << ShortList(host->codes);
  for (OnlinePhone* phone : both) {
    // A guest: the login button, the local player's card with his name.
    EXPECT_TRUE(phone->Shown(phone->online->ButLogin));
    EXPECT_FALSE(phone->Shown(phone->online->PanelLogout));
    EXPECT_FALSE(phone->model().localplayer.netdatalogin.netindex.empty());
  }
  ASSERT_NE(host->online->localPlayerGUI, nullptr);
  ASSERT_NE(host->online->localPlayerGUI->nameplayer, nullptr);
  EXPECT_EQ(host->online->localPlayerGUI->nameplayer->text, "Hostphone");
  // Nothing open yet: the empty list's text.
  EXPECT_TRUE(host->Shown(&host->online->ContentPlayersList->Child(0)));
  // Both players have pictures on the server, for the seats to fetch.
  const std::filesystem::path avatars = server_.Dir() / "avatars";
  std::filesystem::create_directories(avatars);
  for (OnlinePhone* phone : both) {
    const std::string& id = phone->model().localplayer.netdatalogin.netindex;
    std::ofstream(avatars / ("av" + id + ".png"), std::ios::binary)
        << online_testing::SolidPng(4, 4, 30, 120, 200);
  }

  // The host makes a game on the setup panel.
  host->Press(*host->online->ButMakeGame);
  ASSERT_TRUE(host->Shown(host->menu().PanelStartSetting));
  host->loop.RunFor(AppTable::kPanelFade, OnlinePhone::kFrame);
  host->Press(*host->menu().PanelStartSetting->Find("Card/ButStartGame"));
  ASSERT_TRUE(host->ask().IsShown());
  EXPECT_EQ(host->ask().title->text, LocalizationText::index21.ru);
  EXPECT_TRUE(
      host->Shown(host->online->waitingStrip ? &host->online->waitingStrip->element() : nullptr));
  EXPECT_FALSE(host->Shown(host->online->ButMakeGame));

  // The guest's lobby lists it; a tap on its row joins and empties the list at once.
  ASSERT_TRUE(PumpPhones(both, [&] { return !guest->online->plsgamelist.empty(); }));
  GameGUITable& row = *guest->online->plsgamelist[0];
  ASSERT_NE(row.iconTypeGameController, nullptr);
  ASSERT_NE(row.iconTypeGameController->playercount, nullptr);
  ASSERT_NE(row.timer, nullptr);
  ASSERT_NE(host->online->waitingStrip, nullptr);
  EXPECT_FALSE(guest->Shown(&guest->online->ContentPlayersList->Child(0)));
  EXPECT_EQ(row.ShownPlayer(0), host->model().localplayer.netdatalogin.netindex);
  EXPECT_EQ(row.ShownPlayer(1), "");
  EXPECT_EQ(row.iconTypeGameController->playercount->text, "1/3");
  EXPECT_TRUE(guest->Shown(row.timer->element().parent())) << "a game with bots counts down";
  guest->Press(row.element());
  EXPECT_TRUE(guest->online->plsgamelist.empty());
  ASSERT_TRUE(guest->ask().IsShown());

  // Both wait with both players on the strip and the countdown running, until the server seats
  // the bot and deals.
  const std::string guestId = guest->model().localplayer.netdatalogin.netindex;
  ASSERT_TRUE(PumpPhones(both, [&] {
    return host->online->waitingStrip->ShownPlayer(1) == guestId &&
           guest->online->waitingStrip->ShownPlayer(1) == guestId;
  }));
  EXPECT_EQ(host->online->waitingStrip->iconTypeGameController->playercount->text, "2/3");
  ASSERT_TRUE(PumpPhones(both, [&] { return host->TableUp() && guest->TableUp(); }));
  for (OnlinePhone* phone : both) {
    EXPECT_FALSE(phone->ask().IsShown()) << "the table set-up hides the waiting dialog";
    EXPECT_TRUE(phone->Told(LocalizationText::index49));
  }
  EXPECT_EQ(guest->model().localplayer.dataplayer.playerindex, 1);
  // Each phone shows the local seat with its online card's picture at once, then every seat's
  // fetched picture, the bot's too: online it does not blink.
  const auto seatPicture = [](OnlinePhone& phone, int32_t seat) {
    PlayerGUI* gui = phone.screen->seats->GetPlayerGui(seat);
    return gui && gui->playerIconGUI ? gui->playerIconGUI->texture() : Picture{};
  };
  // The online card's picture may still be on its way on a busy machine; once it is there, the
  // local seat shows it at once, or the seat's own fetch of the same address if that came first.
  const auto address = [](const Picture& picture) {
    return picture.name.substr(0, picture.name.rfind('#'));
  };
  if (const Picture logo = guest->online->GetLocalPlayerLogo(); !logo.empty()) {
    EXPECT_EQ(address(seatPicture(*guest, 1)), address(logo));
  }
  const auto fetched = [&](OnlinePhone& phone, int32_t seat) {
    return phone.net->netpictures.Pixels(seatPicture(phone, seat)) != nullptr;
  };
  ASSERT_TRUE(PumpPhones(both, [&] {
    return fetched(*host, 0) && fetched(*host, 1) && fetched(*guest, 0) && fetched(*guest, 1);
  }));
  // The server's bot keeps the free seat's id, which has no picture there.
  for (OnlinePhone* phone : both) {
    const std::string bot = phone->state().players.At(2)->netdatalogin.netindex;
    EXPECT_TRUE(phone->noted.Asked("/image/users/av" + bot + ".png")) << bot;
    EXPECT_EQ(phone->screen->seats->GetPlayerGui(2)->playerIconGUI->UserImage->picture,
              phone->screen->gui->IconTextureDefault);
  }

  // The people play every move through the table.
  ASSERT_TRUE(PumpPhones(
      both, [&] { return host->game().GameOver() && guest->game().GameOver(); }, 90, true))
      << "turn " << host->state().gameTurn.gameturnindex;
  ASSERT_TRUE(PumpPhones(both, [&] {
    return host->Shown(host->menu().PanelResult) && guest->Shown(guest->menu().PanelResult);
  }));
  EXPECT_GT(host->cards + guest->cards, 0);
  const GameState end = host->Shared();
  EXPECT_EQ(online_testing::PublicCards(end.cardsonfield),
            online_testing::PublicCards(guest->Shared().cardsonfield));
  EXPECT_EQ(end.gameTurn, guest->Shared().gameTurn);
  EXPECT_EQ(end.players, guest->Shared().players);
  EXPECT_EQ(end.players.At(2)->dataplayer.playertype, PlayerType::CPU);
  for (OnlinePhone* phone : both) {
    // The deal is checked against the seed the server revealed at the end.
    const Element* line = phone->menu().PanelResult->Find("Card/FairDeal/text");
    ASSERT_TRUE(line && line->ActiveInHierarchy());
    const std::string shown = line->GetComponent<Text>()->text;
    EXPECT_TRUE(shown == LocalizationText::fairdealverified.en ||
                shown == LocalizationText::fairdealverified.ru)
        << shown;
    EXPECT_TRUE(phone->Shown(phone->menu().ButEndGame));
    EXPECT_FALSE(phone->Shown(phone->menu().ButPlayAgain));
    EXPECT_FALSE(phone->net->repeatTikOntable);
    EXPECT_FALSE(phone->Saw("1001"));
  }

  // The end button goes back to the online panel, and on to the lobby.
  host->loop.RunFor(AppTable::kPanelFade, OnlinePhone::kFrame);
  host->Press(*host->menu().ButEndGame);
  ASSERT_TRUE(host->Shown(host->online->PanelOnline));
  ASSERT_TRUE(PumpPhones({host.get()}, [&] { return host->InLobby(); }));
  EXPECT_TRUE(host->net->repeatTikList);
}

// The lobby's friends-only switch shows the stored filter from the first sight of the panel,
// and goes off with the filter when the account turns out not to be a confirmed one.
TEST_F(OnlineScreenTest, TheFriendsOnlySwitchShowsTheStoredFilter) {
  auto phone = NewPhone("Friendly phone", 11);
  phone->state().gameSettings.onlyfriends = true;
  phone->StoreOnlineSettings(2, false);
  phone->state().gameSettings = {};
  phone->OpenOnline();
  ASSERT_TRUE(phone->state().gameSettings.onlyfriends);
  EXPECT_TRUE(phone->online->ToggleOnlyFriends->isOn());
  EXPECT_TRUE(phone->menu().ToggleOnlyFriends->isOn());

  ASSERT_TRUE(PumpPhones({phone.get()}, [&] { return phone->Saw("reg_0"); }));
  EXPECT_FALSE(phone->state().gameSettings.onlyfriends);
  EXPECT_FALSE(phone->online->ToggleOnlyFriends->isOn());
  EXPECT_FALSE(phone->menu().ToggleOnlyFriends->isOn());
}

TEST_F(OnlineScreenTest, TheLoginDialogRegistersLogsInAndOut) {
  auto phone = NewPhone("Mail phone", 7);
  OnlinePanel& online = *phone->online;
  phone->OpenOnline();
  ASSERT_TRUE(PumpPhones({phone.get()}, [&] { return phone->InLobby(); }));

  phone->Press(*online.ButLogin);
  ASSERT_TRUE(phone->Shown(online.PanelLogin));
  phone->loop.RunFor(AppTable::kPanelFade, OnlinePhone::kFrame);
  Element& card = *online.PanelLogin->Find("Card");
  const auto press = [&](std::string_view name) { phone->Press(*card.Find(name)); };

  // Without an address and a password nothing is sent.
  press("ButRegistration");
  EXPECT_TRUE(phone->Told(LocalizationText::index47));
  PumpPhones(
      {phone.get()}, [] { return false; }, 0.3);
  EXPECT_FALSE(phone->Saw("401"));
  EXPECT_EQ(server_.Log().find("account_registered"), std::string::npos);

  // What the fields hold is the configuration.
  online.LoginInput->SetText("anna@mail.ru");
  online.PasswordInput->SetText("Secret-77");
  EXPECT_EQ(phone->model().configSystem.login, "anna@mail.ru");
  EXPECT_EQ(phone->model().configSystem.password, "Secret-77");
  phone->Frame(0);
  EXPECT_EQ(online.PasswordInput->element().Find("Text")->GetComponent<Text>()->text,
            "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022");
  press("ButRegistration");
  ASSERT_TRUE(PumpPhones({phone.get()}, [&] { return phone->Saw("1"); }));
  EXPECT_EQ(online.Logininfo->text, LocalizationText::index46.ru);

  std::smatch match;
  const std::string mail = server_.Mails().back();
  ASSERT_TRUE(std::regex_search(mail, match, std::regex(R"(http://127\.0\.0\.1:\d+(/\S+))")));
  server::testing::Client browser(server_.Port());
  ASSERT_EQ(browser.Get(match[1]).status, 200);

  press("ButEnter");
  EXPECT_TRUE(phone->Shown(online.blockcontent));
  ASSERT_TRUE(PumpPhones({phone.get()}, [&] { return phone->Saw("reg_2"); }));
  EXPECT_FALSE(phone->Shown(online.PanelLogin)) << "\"3\" closes the dialog";
  EXPECT_TRUE(phone->Shown(online.PanelLogout));
  EXPECT_FALSE(phone->Shown(online.ButLogin));
  EXPECT_FALSE(phone->Shown(online.blockcontent));

  // The account page opens in the browser and the panel goes.
  phone->Press(*online.PanelLogout->Find("ButCabinet"));
  ASSERT_EQ(phone->opened.size(), 1u);
  EXPECT_NE(phone->opened[0].find("/multiv3/multilogin/cabinet.php?token="), std::string::npos);
  EXPECT_FALSE(phone->Shown(online.PanelOnline));
  EXPECT_FALSE(phone->net->repeatTikList);

  // Back in the panel, logging out ends in a fresh guest with the login button.
  phone->OpenOnline();
  ASSERT_TRUE(PumpPhones({phone.get()}, [&] { return phone->InLobby(); }));
  EXPECT_TRUE(phone->Shown(online.PanelLogout)) << "the stored login signs in again";
  phone->codes.clear();
  phone->Press(*online.PanelLogout->Find("ButLogout"));
  ASSERT_TRUE(PumpPhones({phone.get()}, [&] { return phone->Saw("reg_0"); }));
  EXPECT_TRUE(phone->Shown(online.ButLogin));
  EXPECT_FALSE(phone->Shown(online.PanelLogout));

  // A wrong password: the info line says so and the fields end up empty.
  phone->Press(*online.ButLogin);
  phone->loop.RunFor(AppTable::kPanelFade, OnlinePhone::kFrame);
  online.LoginInput->SetText("anna@mail.ru");
  online.PasswordInput->SetText("wrong");
  press("ButEnter");
  ASSERT_TRUE(PumpPhones({phone.get()}, [&] { return phone->Saw("103"); }));
  EXPECT_EQ(online.Logininfo->text, LocalizationText::index45.ru);
  EXPECT_EQ(online.LoginInput->text(), "");
  EXPECT_EQ(online.PasswordInput->text(), "");
}

TEST_F(OnlineScreenTest, ABusyGameIsToldAndTheLobbyReturns) {
  auto host = NewPhone("Host", 8);
  auto guest = NewPhone("Guest", 9);
  auto late = NewPhone("Late", 10);
  std::vector<OnlinePhone*> all{host.get(), guest.get(), late.get()};
  host->StoreOnlineSettings(2, false);
  for (OnlinePhone* phone : all)
    phone->OpenOnline();
  ASSERT_TRUE(
      PumpPhones(all, [&] { return host->InLobby() && guest->InLobby() && late->InLobby(); }));
  host->Press(*host->online->ButMakeGame);
  host->loop.RunFor(AppTable::kPanelFade, OnlinePhone::kFrame);
  host->Press(*host->menu().PanelStartSetting->Find("Card/ButStartGame"));
  ASSERT_TRUE(PumpPhones(all, [&] {
    return !guest->online->plsgamelist.empty() && !late->online->plsgamelist.empty();
  }));
  // The guest takes the last seat while the late phone still shows the row.
  guest->Press(guest->online->plsgamelist[0]->element());
  ASSERT_TRUE(PumpPhones({host.get(), guest.get()}, [&] { return guest->TableUp(); }));
  late->Press(late->online->plsgamelist[0]->element());
  ASSERT_TRUE(late->ask().IsShown());
  ASSERT_TRUE(PumpPhones({late.get()}, [&] { return late->Saw("701"); }));
  EXPECT_FALSE(late->ask().IsShown());
  EXPECT_TRUE(late->Told(LocalizationText::index86));
  EXPECT_TRUE(late->net->repeatTikList);
}

TEST_F(OnlineScreenTest, AServerThatGoesAwayLeavesThePanelForTheMenu) {
  auto phone = NewPhone("Lonely", 11);
  phone->OpenOnline();
  ASSERT_TRUE(PumpPhones({phone.get()}, [&] { return phone->InLobby(); }));
  ASSERT_TRUE(server_.Stop(SIGKILL).has_value());
  ASSERT_TRUE(PumpPhones({phone.get()}, [&] { return phone->Saw("1100"); }));
  EXPECT_TRUE(phone->screen->gui->Disconnectimage->activeSelf());
  ASSERT_TRUE(PumpPhones({phone.get()}, [&] { return phone->Saw("1001"); }));
  EXPECT_FALSE(phone->Shown(phone->online->PanelOnline));
  EXPECT_TRUE(phone->Shown(phone->menu().PanelMenu));
  EXPECT_TRUE(phone->Told(LocalizationText::index43));
  EXPECT_FALSE(phone->net->repeatTikList);
}

} // namespace
} // namespace durak::e2e
