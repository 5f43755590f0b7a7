// The online panel's own rules, fed lobby replies and codes directly: which games the lobby
// lists under the friends-only marks, how rows come, stay and go, what a row shows of its game,
// which seat pictures are fetched, and what each account code shows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/core_controller.h"
#include "model/enums.h"
#include "model/net_records.h"
#include "online/net_controller.h"
#include "online_rig.h"
#include "platform/canvas.h"
#include "platform/controls/toggle.h"
#include "platform/http/curl_http_client.h"
#include "platform/loop.h"
#include "platform/text.h"
#include "screens/online/game_gui_table.h"
#include "screens/online/online_layout.h"
#include "screens/online/online_panel.h"
#include "table/icon_type_game_controller.h"
#include "table/player_icon_gui.h"
#include "text/localization.h"
#include "text/localization_text.h"

namespace durak::online_testing {
namespace {

// Builds one game as a lobby reply carries it. Each entry of `seats` becomes a player whose index
// is its position, and the id "none" stands for an empty seat. indexmaxplayers holds the seat
// count less 2, so three seats are stored as 1 and two as 0. `seconds` is what the row's countdown
// is worked out from.
NetGame Game(const std::string& id, std::vector<std::string> seats, bool onlyfriends = false,
             bool robotplay = false, int32_t seconds = 0) {
  NetGame game;
  for (size_t k = 0; k < seats.size(); ++k) {
    Player& seat = game.players.AddNew();
    seat.dataplayer.playerindex = static_cast<int32_t>(k);
    seat.netdatalogin.netindex = seats[k];
  }
  game.gameSettings.indexmaxplayers = static_cast<int32_t>(seats.size()) - 2;
  game.gameSettings.onlyfriends = onlyfriends;
  game.gameSettings.robotplay = robotplay;
  game.gameTurn.netindex = id;
  game.gameTurn.timestreamsecond = seconds;
  return game;
}

// Replies and codes go straight into the panel, so no server is needed. The NetController is given
// the counting client, which notes each address before passing the request on; the picture checks
// read those notes.
class OnlinePanelTest : public ::testing::Test {
protected:
  OnlinePanelTest()
      : canvas(loop), net(canvas.AddChild("net").AddComponent<NetController>(core, counting)),
        online(BuildOnlineScreens(canvas.AddChild("menu"), core, net, localization)) {
    // Nothing listens on this port, so a request made by the panel is noted but gets no answer
    // from a server.
    net.host = LocalHost(ClosedPort());
    // The local player's id. The host's friends list has to hold 7 for the host to count this
    // player as a friend.
    core.localplayer.netdatalogin.netindex = "7";
    loop.Step(0);
  }

  NetGameLobby Lobby(std::vector<NetGame> games) {
    NetGameLobby lobby;
    lobby.netgameslist = std::move(games);
    return lobby;
  }
  // Ids come in the order of the panel's rows, so comparing with a list checks the order as well
  // as the membership.
  std::vector<std::string> Listed() const {
    std::vector<std::string> ids;
    for (const GameGUITable* row : online.plsgamelist)
      ids.push_back(row->netgameindex);
    return ids;
  }
  // A null element counts as not shown, so EXPECT_FALSE also passes for an element that does not
  // exist.
  bool Shown(const Element* element) const { return element && element->activeSelf(); }

  // The order of these members matters: the client and the canvas are built on the loop, and `net`
  // and `online` need the canvas, the core and the counting client. They are destroyed in reverse,
  // so the canvas goes before what its components refer to.
  Loop loop;
  CurlHttpClient http{loop};
  CountingHttp counting{http};
  CoreController core;
  Localization localization;
  Canvas canvas;
  NetController& net;
  OnlinePanel& online;
};

TEST_F(OnlinePanelTest, FriendsOnlyGamesAndTheSwitch) {
  const struct {
    const char* what;
    bool gameOnlyFriends;
    bool hostIsMyFriend;
    bool mySwitch;
    bool iAmHostsFriend;
    bool listed;
  } cases[] = {
      {"open game", false, false, false, false, true},
      {"friends-only game of a stranger", true, false, false, true, false},
      {"friends-only game of a friend", true, true, false, false, true},
      {"switch on, host does not count me", false, true, true, false, false},
      {"switch on, host counts me", false, false, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case uses game "11", and a row already listed survives the filters. Without clearing,
    // the row of the first case would still be there in the second, which expects none.
    online.ClearGameList();
    core.localplayer.netparameters.friendslistindex =
        c.hostIsMyFriend ? std::vector<int32_t>{3} : std::vector<int32_t>{};
    core.gameState.gameSettings.onlyfriends = c.mySwitch;
    NetGame game = Game("11", {"3", "none"}, c.gameOnlyFriends);
    if (c.iAmHostsFriend) game.players.At(0)->netparameters.friendslistindex = {7};
    online.UpdateOnlineGameList(Lobby({game}));
    EXPECT_EQ(Listed().size(), c.listed ? 1u : 0u);
  }
  // The id is text while the friends are numbers, so "x" is read as 0 and found in {0}. The next
  // check compares whole numbers: 12 does not match a list of 1 and 2.
  EXPECT_TRUE(OnlinePanel::Checkonlyfriends("x", {0}, true)) << "text that is not a number is 0";
  EXPECT_FALSE(OnlinePanel::Checkonlyfriends("12", {1, 2}, true));

  // The switch stores the mark for the next game made, and empties the list.
  online.UpdateOnlineGameList(Lobby({Game("11", {"3", "none"})}));
  // The settings are loaded back for GameType::Net below, so the current type has to be Net before
  // the switch is used.
  core.gameState.gameSettings.indexgametype = GameType::Net;
  online.ActionToggleOnlyFiends(true);
  EXPECT_TRUE(online.ToggleOnlyFriends->isOn());
  EXPECT_TRUE(core.gameState.gameSettings.onlyfriends);
  EXPECT_TRUE(online.plsgamelist.empty());
  // Cleared in memory first, so that the true seen after loading can only come from the saved
  // settings.
  core.gameState.gameSettings.onlyfriends = false;
  ASSERT_TRUE(core.saveController.GameSettingsLoad(GameType::Net));
  EXPECT_TRUE(core.gameState.gameSettings.onlyfriends);
}

TEST_F(OnlinePanelTest, RowsComeStayAndGoWithTheReplies) {
  // Shown beforehand, so the check below proves that a lobby reply hides it.
  online.blockcontent->SetActive(true);
  online.UpdateOnlineGameList(Lobby({Game("11", {"3", "none"}), Game("12", {"4", "5", "none"})}));
  EXPECT_FALSE(Shown(online.blockcontent));
  ASSERT_EQ(Listed(), (std::vector<std::string>{"11", "12"}));
  // Rows go downwards from 0, row k at -k * pitch. The content is as high as all rows plus a tail
  // of 100, so two rows need 2 * pitch + 100.
  const float pitch = online.RowPitch();
  EXPECT_EQ(online.plsgamelist[1]->element().anchoredPosition.y, -pitch);
  EXPECT_EQ(online.ContentPlayersList->sizeDelta.y, 2 * pitch + 100);
  EXPECT_FALSE(Shown(&online.ContentPlayersList->Child(0)));

  // A game that no longer passes the filters keeps its row; a game gone from the reply loses it.
  GameGUITable* kept = online.plsgamelist[1];
  online.UpdateOnlineGameList(Lobby({Game("12", {"4", "5", "none"}, true)}));
  ASSERT_EQ(Listed(), (std::vector<std::string>{"12"}));
  EXPECT_EQ(online.plsgamelist[0], kept);
  EXPECT_EQ(kept->element().anchoredPosition.y, 0);

  // No games at all: no rows, the empty list's text, the bare tail of the content.
  online.UpdateOnlineGameList(Lobby({}));
  EXPECT_TRUE(online.plsgamelist.empty());
  EXPECT_TRUE(Shown(&online.ContentPlayersList->Child(0)));
  EXPECT_EQ(online.ContentPlayersList->sizeDelta.y, 100);
  // A game without seats is never listed.
  online.UpdateOnlineGameList(Lobby({Game("13", {})}));
  EXPECT_TRUE(online.plsgamelist.empty());
}

TEST_F(OnlinePanelTest, ARowShowsSeatsCountAndCountdownAndFetchesEachPictureOnce) {
  online.UpdateOnlineGameList(Lobby({Game("11", {"3", "none", "none"}, false, true, 25)}));
  ASSERT_EQ(online.plsgamelist.size(), 1u);
  // This reference is used through all the replies below. It stays valid because each of them
  // still holds game "11", which keeps its row.
  GameGUITable& row = *online.plsgamelist[0];
  EXPECT_FALSE(Shown(row.AwaitinIndicator));
  EXPECT_TRUE(Shown(row.timer->element().parent()));
  // The countdown is 20 less the game's seconds. Here 20 - 25 is -5, which is held at 0.
  EXPECT_EQ(row.timer->text, "0") << "never below 0";
  // Taken seats over all seats: only "3" is seated, the two "none" seats are not counted.
  EXPECT_EQ(row.iconTypeGameController->playercount->text, "1/3");
  for (int32_t seat = 0; seat < GameGUITable::kSeats; ++seat)
    EXPECT_EQ(Shown(&row.playerIconGUI[seat]->element()), seat < 3) << seat;
  EXPECT_TRUE(Shown(row.playerIconGUI[0]->trick));
  EXPECT_FALSE(Shown(row.playerIconGUI[0]->pass));
  // A taken seat shows `trick` and an empty one shows `pass`, so the two swap when a guest sits
  // down or gets up.
  EXPECT_TRUE(Shown(row.playerIconGUI[1]->pass));
  EXPECT_EQ(row.ShownPlayer(0), "3");
  EXPECT_EQ(row.ShownPlayer(1), "");
  // The notes are never emptied during the test, so these counts run over all replies so far. The
  // ".png" right after the id keeps "3" from also matching an id such as 31.
  const auto fetched = [&](const std::string& id) {
    return std::count_if(counting.gets.begin(), counting.gets.end(), [&](const std::string& url) {
      return url.find("/image/users/av" + id + ".png") != std::string::npos;
    });
  };
  EXPECT_EQ(fetched("3"), 1);

  // The next reply: the host is the same, a guest sits down, the countdown goes on.
  online.UpdateOnlineGameList(Lobby({Game("11", {"3", "8", "none"}, false, true, 5)}));
  // 20 - 5 leaves 15.
  EXPECT_EQ(row.timer->text, "15");
  EXPECT_EQ(fetched("3"), 1) << "an unchanged seat is not fetched again";
  EXPECT_EQ(fetched("8"), 1);
  EXPECT_EQ(row.iconTypeGameController->playercount->text, "2/3");
  // The guest gets up again.
  online.UpdateOnlineGameList(Lobby({Game("11", {"3", "none", "none"}, false, true, 6)}));
  EXPECT_EQ(row.ShownPlayer(1), "");
  EXPECT_TRUE(Shown(row.playerIconGUI[1]->pass));
  EXPECT_FALSE(Shown(row.playerIconGUI[1]->trick));

  // A game without bots shows no countdown.
  online.UpdateOnlineGameList(Lobby({Game("11", {"3", "none", "none"}, false, false, 6)}));
  EXPECT_FALSE(Shown(row.timer->element().parent()));
  // Only the lower end is held: 20 - (-3) gives 23, more than the full 20.
  EXPECT_EQ(GameGUITable::Countdown(-3), 23);
}

TEST_F(OnlinePanelTest, AccountCodesShowTheirState) {
  // The fixture picks no language, and the panel is expected to show the Russian texts.
  const std::string ru46(LocalizationText::index46.ru), ru47(LocalizationText::index47.ru),
      ru48(LocalizationText::index48.ru), ru41(LocalizationText::index41.ru),
      ru45(LocalizationText::index45.ru);
  // The "reg_" codes unblock the content and choose the buttons, while the others leave it blocked
  // with at most a text. The text numbers do not follow the codes: 400 shows index48 and 401 shows
  // index47. An unknown code shows no text.
  const struct {
    std::string code;
    bool block, makeGame, login, logout;
    std::string info;
  } cases[] = {
      {"reg_NO", false, false, false, false, ""}, {"reg_0", false, true, true, false, ""},
      {"reg_1", false, true, true, false, ""},    {"reg_2", false, true, false, true, ""},
      {"1", true, false, false, false, ru46},     {"400", true, false, false, false, ru48},
      {"401", true, false, false, false, ru47},   {"103", true, false, false, false, ru45},
      {"104", true, false, false, false, ru41},   {"not a code", true, false, false, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // Every part is put back before each code. A true in the `block` column therefore means that
    // the code left the block in place, not that it raised it.
    online.blockcontent->SetActive(true);
    for (Element* part : {online.ButMakeGame, online.ButLogin, online.PanelLogout})
      part->SetActive(false);
    // Without this, "not a code" would still find the text left by "104".
    online.Logininfo->text.clear();
    online.ToggleOnlyFriends->SetIsOnWithoutNotify(true);
    // Raised through the controller's event, so the panel's subscription is tested too. No frame
    // runs before the checks, so the panel has to react inside the call.
    net.NetActionMessage.Raise(c.code);
    EXPECT_EQ(Shown(online.blockcontent), c.block);
    EXPECT_EQ(Shown(online.ButMakeGame), c.makeGame);
    EXPECT_EQ(Shown(online.ButLogin), c.login);
    EXPECT_EQ(Shown(online.PanelLogout), c.logout);
    EXPECT_EQ(online.Logininfo->text, c.info);
    // A guest's lobby is never friends-only.
    EXPECT_EQ(online.ToggleOnlyFriends->isOn(), !(c.code == "reg_0" || c.code == "reg_1"));
  }
}

} // namespace
} // namespace durak::online_testing
