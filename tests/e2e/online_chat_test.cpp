// Chat and player actions during a real online game on the real durak-server, between a phone
// in English and one in Russian, both confirmed e-mail accounts: a phrase picked in English
// shows as a Russian bubble on the other phone, and the friend request, the like and the
// complaint picked from the player menu reach the server's records.

#include "online_social.h"

#include <sqlite3.h>

namespace durak::e2e {
namespace {

namespace text = LocalizationText;

class OnlineChatTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Start(
        {"--rate-connection=0", "--rate-address=0", "--rate-account=0", "--lobby-wait=2"}));
  }

  // The account data the server gives the phone's player now.
  static std::optional<Player> AccountData(OnlinePhone& phone) {
    std::optional<Player> account;
    phone.net->ButtonGetData([&](const Player& reply) { account = reply; });
    PumpPhones({&phone}, [&] { return account.has_value(); });
    return account;
  }

  int Complaints(const std::string& from, const std::string& to) const {
    sqlite3* db = nullptr;
    const std::string path = (server_.Dir() / "db.sqlite").string();
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      sqlite3_close(db);
      return -1;
    }
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM complaints WHERE from_id = ? AND to_id = ?", -1,
                       &query, nullptr);
    sqlite3_bind_int64(query, 1, std::stoll(from));
    sqlite3_bind_int64(query, 2, std::stoll(to));
    const int count = sqlite3_step(query) == SQLITE_ROW ? sqlite3_column_int(query, 0) : -1;
    sqlite3_finalize(query);
    sqlite3_close(db);
    return count;
  }

  ServerProcess server_;
};

TEST_F(OnlineChatTest, PhrasesAndPlayerActionsReachTheOtherPhoneAndTheServer) {
  OnlinePhone host(server_.Port(), "English phone", 21, nullptr, "en_US.UTF-8");
  OnlinePhone guest(server_.Port(), "Russian phone", 22, nullptr, "ru_RU.UTF-8");
  std::vector<OnlinePhone*> both{&host, &guest};
  ASSERT_NO_FATAL_FAILURE(ConfirmedAccount(host, server_, "english@mail.ru"));
  ASSERT_NO_FATAL_FAILURE(ConfirmedAccount(guest, server_, "russian@mail.ru"));
  const std::string hostId = host.model().localplayer.netdatalogin.netindex;
  const std::string guestId = guest.model().localplayer.netdatalogin.netindex;

  host.StoreOnlineSettings(2, false);
  host.Press(*host.online->ButMakeGame);
  host.loop.RunFor(AppTable::kPanelFade, OnlinePhone::kFrame);
  host.Press(*host.menu().PanelStartSetting->Find("Card/ButStartGame"));
  ASSERT_TRUE(PumpPhones(both, [&] { return !guest.online->plsgamelist.empty(); }));
  guest.Press(guest.online->plsgamelist[0]->element());
  ASSERT_TRUE(PumpPhones(both, [&] { return host.TableUp() && guest.TableUp(); }));
  host.loop.RunFor(1, OnlinePhone::kFrame);
  const int32_t guestSeat = guest.model().localplayer.dataplayer.playerindex;

  // "Hello!" picked on the English phone: the Russian one shows "Привет!" at the host's seat.
  ASSERT_TRUE(OpenPlayerMenu(host, guestSeat, &text::index54));
  ASSERT_TRUE(PickPhrase(host, text::chatphrases[12]));
  ASSERT_TRUE(PumpPhones(both, [&] { return Bubble(guest) == "Привет!"; }));
  EXPECT_EQ(guest.state().gameTurn.gameMessage.fromindex, hostId);
  EXPECT_EQ(guest.state().gameTurn.gameMessage.text, "Hello!");

  // The friend request: its announcement arrives as the English phone wrote it.
  ASSERT_TRUE(OpenPlayerMenu(host, guestSeat, &text::index56));
  EXPECT_EQ(host.net->senderCounter.sendfriend, 1);
  ASSERT_TRUE(PumpPhones(both, [&] { return Bubble(guest) == "We are friends..."; }));
  // ...which makes friends only once the other side asks back.
  const int32_t hostSeat = host.model().localplayer.dataplayer.playerindex;
  ASSERT_TRUE(OpenPlayerMenu(guest, hostSeat, &text::index56));
  ASSERT_TRUE(PumpPhones(both, [&] { return Bubble(host) == text::index58.ru; }));
  ASSERT_TRUE(OpenPlayerMenu(host, guestSeat, &text::index76));
  EXPECT_EQ(host.net->senderCounter.sendlike, 1);
  ASSERT_TRUE(PumpPhones(both, [&] { return Bubble(guest) == "Like..."; }));

  // The complaint asks first.
  ASSERT_TRUE(OpenPlayerMenu(host, guestSeat, &text::index55));
  EXPECT_EQ(host.ask().title->text, text::index68.en);
  Element* yes = FindButton(host.ask().element(), text::index2.en);
  ASSERT_NE(yes, nullptr);
  host.Press(*yes);
  EXPECT_EQ(host.net->senderCounter.sendclaim, 1);
  ASSERT_TRUE(PumpPhones(both, [&] { return Complaints(hostId, guestId) == 1; }));

  // The server's account data of the Russian player now list the English one among his
  // friends and his likers, and the friendship goes both ways.
  const std::optional<Player> account = AccountData(guest);
  ASSERT_TRUE(account.has_value());
  const std::vector<int32_t> host_{std::stoi(hostId)};
  EXPECT_EQ(account->netparameters.friendslistindex, host_);
  EXPECT_EQ(account->netparameters.likerslistindex, host_);
  const std::optional<Player> hostAccount = AccountData(host);
  ASSERT_TRUE(hostAccount.has_value());
  EXPECT_EQ(hostAccount->netparameters.friendslistindex, std::vector<int32_t>{std::stoi(guestId)});
}

} // namespace
} // namespace durak::e2e
