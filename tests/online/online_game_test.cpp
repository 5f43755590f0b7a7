// The lobby and whole online games against the real durak-server: making, listing, joining and
// the refused join; two and three phones playing a game to its results through the server and
// agreeing on how it ended; a player who stops polling taken over by a bot, or put out; leaving
// the waiting game; and a server that goes away in the middle of a game.

#include <gtest/gtest.h>

#include "online_devices.h"
#include "public_cards.h"

namespace durak::online_testing {
namespace {

// Every phone's own server: the games of one test never meet another's.
class OnlineGameTest : public ::testing::Test {
protected:
  void StartServer(std::vector<std::string> extra = {}) {
    extra.insert(extra.end(), {"--rate-connection=0", "--rate-address=0", "--rate-account=0"});
    ASSERT_TRUE(server_.Start(extra));
  }
  std::unique_ptr<Device> NewDevice(const std::string& model, uint64_t seed) {
    return std::make_unique<Device>(LocalHost(server_.Port()), model, seed);
  }

  // The host makes a game of `seats` through the local server's begin, as the setup does; the
  // lobby of `seer` lists it. Returns the game's id.
  std::string Make(Device& host, Device& seer, int32_t seats, bool robotplay, bool reverce = false,
                   int32_t trumpcount = PlayerTrumpCount::One) {
    host.PrepareOnline(seats, robotplay);
    host.core->gameState.gameSettings.reverce = reverce;
    host.core->gameState.gameSettings.trumpcount = trumpcount;
    setup::PrepareGame(*host.core);
    host.core->serverController.ServerSendBegin();
    const std::string me = host.core->localplayer.netdatalogin.netindex;
    // The host's reply to the make may come after a lobby reply that already lists the game.
    EXPECT_TRUE(PumpAll({&host, &seer}, [&] {
      return host.net.repeatTikOntable && GameOf(seer, me) != nullptr;
    })) << "the lobby never listed the game, or its host never polled its table";
    EXPECT_FALSE(host.net.repeatTikList);
    const NetGame* game = GameOf(seer, me);
    return game ? game->gameTurn.netindex.value_or("") : "";
  }

  // `guest` joins the game, as a tap on its lobby row does.
  void Join(Device& guest, const std::string& id) {
    guest.PrepareOnline(2, false);
    guest.net.ButtonGameJoin(id);
  }

  // Both phones log in; the host makes a game of `seats` and the guest joins it.
  ::testing::AssertionResult SeatBoth(Device& host, Device& guest, int32_t seats, bool robotplay,
                                      bool reverce = false,
                                      int32_t trumpcount = PlayerTrumpCount::One) {
    ::testing::AssertionResult in = LogIn({&host, &guest});
    if (in) Join(guest, Make(host, guest, seats, robotplay, reverce, trumpcount));
    return in;
  }

  ServerProcess server_;
};

::testing::AssertionResult SameEnd(const std::vector<Device*>& devices) {
  const GameState first = devices[0]->Shared();
  for (Device* device : devices) {
    if (!device->game.GameOver()) return ::testing::AssertionFailure() << "a phone is not done";
    if (!device->view.shownResults || !device->view.resultsOnline)
      return ::testing::AssertionFailure() << "a phone shows no online results";
    const GameState state = device->Shared();
    if (PublicCards(state.cardsonfield) != PublicCards(first.cardsonfield))
      return ::testing::AssertionFailure() << "the cards differ";
    if (device->view.fairDeal != true)
      return ::testing::AssertionFailure() << "a phone did not find the deal verified";
    if (state.gameTurn != first.gameTurn)
      return ::testing::AssertionFailure() << "the turn records differ";
    if (state.players != first.players)
      return ::testing::AssertionFailure() << "the players' records differ";
  }
  return ::testing::AssertionSuccess();
}

TEST_F(OnlineGameTest, TheLobbyListsMadeGamesAndAJoinTakesTheNextSeat) {
  StartServer();
  auto host = NewDevice("Host phone", 1);
  auto guest = NewDevice("Guest phone", 2);
  auto late = NewDevice("Late phone", 3);
  ASSERT_TRUE(LogIn({host.get(), guest.get(), late.get()}));

  host->PrepareOnline(3, false);
  setup::PrepareGame(*host->core);
  host->core->serverController.ServerSendBegin();
  const std::string hostId = host->core->localplayer.netdatalogin.netindex;
  ASSERT_TRUE(PumpAll({host.get(), guest.get(), late.get()},
                      [&] { return GameOf(*guest, hostId) && GameOf(*late, hostId); }));
  EXPECT_TRUE(host->Saw("1101"));
  EXPECT_TRUE(host->Logged("try make online game..."));
  const NetGame listed = *GameOf(*guest, hostId);
  const std::string id = listed.gameTurn.netindex.value_or("");
  EXPECT_EQ(host->net.game_id, id);
  ASSERT_EQ(listed.players.Count(), 3);
  EXPECT_EQ(listed.players.At(0)->dataplayer.playername, "Hostphone");
  EXPECT_EQ(listed.players.At(1)->netdatalogin.netindex, "none");
  EXPECT_TRUE(listed.players.At(0)->netdatalogin.regtoken.empty()) << "the host's token is his";
  EXPECT_EQ(listed.gameSettings.MaxPlayers(), 3);
  EXPECT_EQ(listed.gameSettings.CountTimer(), 30);
  // The host waits in the game: his table poll brings the lobby state, seats and settings only.
  ASSERT_TRUE(PumpAll({host.get()}, [&] {
    return host->core->gameState.players.Count() == 3 &&
           host->core->gameState.players.At(1)->netdatalogin.netindex == "none";
  }));
  EXPECT_EQ(host->core->flagslocal.turnscount, 0);

  Join(*guest, id);
  ASSERT_TRUE(
      PumpAll({host.get(), guest.get(), late.get()}, [&] { return guest->net.repeatTikOntable; }));
  EXPECT_EQ(guest->net.game_id, id);
  EXPECT_EQ(guest->core->localplayer.dataplayer.playerindex, 1);
  EXPECT_FALSE(guest->net.repeatTikList);
  // Both waiting phones see the guest in seat 1.
  const std::string guestId = guest->core->localplayer.netdatalogin.netindex;
  ASSERT_TRUE(PumpAll({host.get(), guest.get(), late.get()}, [&] {
    for (Device* device : {host.get(), guest.get()}) {
      const Player* seat = device->core->gameState.players.At(1);
      if (!seat || seat->netdatalogin.netindex != guestId) return false;
    }
    const NetGame* game = GameOf(*late, hostId);
    return game && game->players.At(1)->netdatalogin.netindex == guestId;
  }));

  // The guest leaves the waiting game: his seat is free again and he is back in the lobby.
  guest->net.ButtonCloseGame();
  EXPECT_EQ(guest->net.game_id, "-1");
  ASSERT_TRUE(PumpAll({host.get(), guest.get(), late.get()}, [&] {
    const NetGame* game = GameOf(*late, hostId);
    return guest->net.repeatTikList && game && game->players.At(1)->netdatalogin.netindex == "none";
  }));
  EXPECT_EQ(guest->core->localplayer.netdatalogin.netindex, guestId) << "the same guest again";

  // The host leaves: the game is gone from the lobby.
  host->net.ButtonCloseGame();
  ASSERT_TRUE(PumpAll({host.get(), guest.get(), late.get()}, [&] {
    return host->net.repeatTikList && late->lobby && !GameOf(*late, hostId);
  }));
}

TEST_F(OnlineGameTest, AJoinTheGameRefusesIsToldAndTheLobbyPollResumes) {
  StartServer();
  auto host = NewDevice("Host", 1);
  auto guest = NewDevice("Guest", 2);
  auto third = NewDevice("Third", 3);
  ASSERT_TRUE(LogIn({host.get(), guest.get(), third.get()}));
  const std::string id = Make(*host, *third, 2, false);
  Join(*guest, id);
  // Full, the game starts at once; a third player is refused.
  ASSERT_TRUE(PumpAll(
      {host.get(), guest.get(), third.get()},
      [&] { return guest->core->flagslocal.turnscount >= 1; }, 20, false));
  for (const std::string& unknown : {id, std::string("987654")}) {
    SCOPED_TRACE(unknown);
    third->codes.clear();
    Join(*third, unknown);
    EXPECT_FALSE(third->net.repeatTikList);
    ASSERT_TRUE(PumpAll(
        {third.get()}, [&] { return third->Saw("701"); }, 20, false));
    EXPECT_TRUE(third->net.repeatTikList);
    EXPECT_FALSE(third->net.repeatTikOntable);
    EXPECT_EQ(third->net.game_id, "-1");
  }
}

struct GameCase {
  const char* what;
  int32_t seats;
  bool robotplay;
  bool reverce = false;
  int32_t trumpcount = PlayerTrumpCount::One;
};

TEST_F(OnlineGameTest, PhonesPlayAWholeGameThroughTheServerAndAgreeOnItsEnd) {
  // With bots the server fills the free seats once the lobby wait is over, and plays them; each
  // phone sees only its own hand, and finds the deal verified at the end.
  StartServer({"--lobby-wait=1"});
  const GameCase cases[] = {
      {"two people", 2, false},
      {"two people and a bot", 3, true},
      {"four seats, transfer, hidden second trump", 4, true, true, PlayerTrumpCount::Hide},
      {"six seats, throw-in, no trump", 6, true, false, PlayerTrumpCount::None},
      {"six seats, transfer, hidden second trump", 6, true, true, PlayerTrumpCount::Hide},
  };
  uint64_t seed = 10;
  for (const GameCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto host = NewDevice("Host", ++seed);
    auto guest = NewDevice("Guest", ++seed);
    std::vector<Device*> both{host.get(), guest.get()};
    ASSERT_TRUE(SeatBoth(*host, *guest, c.seats, c.robotplay, c.reverce, c.trumpcount));
    ASSERT_TRUE(PumpAll(
        both, [&] { return host->game.GameOver() && guest->game.GameOver(); }, 240))
        << "turn " << host->core->gameState.gameTurn.gameturnindex;
    EXPECT_TRUE(SameEnd(both));
    EXPECT_GT(host->cards + guest->cards, 0);
    const GameState& end = host->core->gameState;
    EXPECT_EQ(end.players.Count(), c.seats);
    EXPECT_EQ(end.gameSettings.reverce, c.reverce);
    EXPECT_EQ(end.gameSettings.trumpcount, c.trumpcount);
    EXPECT_GT(end.gameTurn.gameFinishStatus.finishgame, 0);
    EXPECT_GT(host->core->flagslocal.turnscount, 10);
    if (c.robotplay) {
      EXPECT_EQ(end.players.At(2)->dataplayer.playertype, PlayerType::CPU);
    }
    // The game is over: polling stopped on both phones, no error on either.
    for (Device* device : both) {
      EXPECT_FALSE(device->net.repeatTikOntable);
      EXPECT_FALSE(device->net.repeatTikList);
      EXPECT_TRUE(device->Logged("StopTiks"));
      EXPECT_FALSE(device->Saw("1001"));
      EXPECT_FALSE(device->Saw("1002"));
    }
    // Leaving the table logs in again, back to the lobby.
    host->game.ActionEndGame();
    ASSERT_TRUE(PumpAll(
        {host.get()}, [&] { return host->net.repeatTikList; }, 20, false));
  }
}

TEST_F(OnlineGameTest, APlayerWhoStopsPollingIsPlayedByABotOrPutOut) {
  StartServer({"--leave-after=1"});
  const GameCase cases[] = {{"bots admitted", 2, true}, {"no bots", 2, false}};
  uint64_t seed = 20;
  for (const GameCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto host = NewDevice("Host", ++seed);
    auto guest = NewDevice("Guest", ++seed);
    std::vector<Device*> both{host.get(), guest.get()};
    ASSERT_TRUE(SeatBoth(*host, *guest, c.seats, c.robotplay));
    ASSERT_TRUE(PumpAll(both, [&] { return host->core->flagslocal.turnscount >= 4; }));
    // The guest's phone goes silent; the host plays on alone.
    ASSERT_TRUE(PumpAll(
        {host.get()}, [&] { return host->game.GameOver(); }, 60))
        << "turn " << host->core->gameState.gameTurn.gameturnindex;
    const Player& left = *host->core->gameState.players.At(1);
    EXPECT_EQ(left.netdatalogin.status, PlayerNetStatus::leftgame);
    EXPECT_EQ(left.dataplayer.playertype, PlayerType::CPU);
    if (c.robotplay) {
      // The bot played the seat to the end: more turns followed the leave than the leave itself.
      EXPECT_GT(host->core->flagslocal.turnscount, 8);
    } else {
      EXPECT_EQ(left.datagamescore.resultat, ScoreResultat::outgame);
    }
    EXPECT_TRUE(host->view.shownResults.has_value());
  }
}

TEST_F(OnlineGameTest, AServerThatGoesAwayEndsTheGameOnThePhone) {
  StartServer();
  auto host = NewDevice("Host", 31);
  auto guest = NewDevice("Guest", 32);
  std::vector<Device*> both{host.get(), guest.get()};
  ASSERT_TRUE(SeatBoth(*host, *guest, 2, false));
  ASSERT_TRUE(PumpAll(both, [&] { return host->core->flagslocal.turnscount >= 2; }));
  ASSERT_TRUE(server_.Stop(SIGKILL).has_value());
  // Each failed poll is told; after the budget the phone gives up.
  ASSERT_TRUE(PumpAll(
      {host.get()}, [&] { return host->Saw("1001"); }, 20, false));
  EXPECT_TRUE(host->Saw("1100"));
  EXPECT_GT(host->net.maxsendcount(), host->net.maxsend);
}

} // namespace
} // namespace durak::online_testing
