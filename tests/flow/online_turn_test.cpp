// A phone's side of an online game, handed the states its polls bring: it runs and posts no
// pending step of the server's (round steps, bots' moves), sorts its own hand, and the server's
// seconds drive the timer down to the automatic Take or Pass of its own player.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "flow/game_controller.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "model/game_setup.h"
#include "model/online_client.h"
#include "platform/canvas.h"
#include "platform/loop.h"
#include "table_fixture.h"

namespace durak {
namespace {

// The online client as the table's flow uses it, keeping every state it was asked to post.
class PostRecorder : public OnlineClient {
public:
  explicit PostRecorder(const CoreController& core) : core_(core) {}
  void ButtonGameMake() override {}
  void Turn() override { posted.push_back(core_.gameState); }
  void SendScore(const Player&) override {}
  void StopTiks() override {}
  void ButtonCloseGame() override {}
  void SetShadow(int32_t, const Player&) override {}

  std::vector<GameState> posted;

private:
  const CoreController& core_;
};

// What the table showed of the timer, besides its input.
class TimerWatch : public test::TableWatch {
public:
  using TableWatch::TableWatch;
  void TimerTick(int32_t seconds, const TimerController::DataTimer&) override {
    ticks.push_back(seconds);
  }
  std::vector<int32_t> ticks;
};

// Seat 0 is a bot the server seated (no account, not in the game as a person); seats 1 and 2 are
// people, so seat 1's phone plays the bot.
constexpr int32_t kBot = 0, kFirstPerson = 1, kSecondPerson = 2;

std::string AccountOf(int32_t seat) {
  return std::to_string(40 + seat);
}

class OnlineTurnTest : public testing::Test {
protected:
  // The phone of the player in `local`, its table up.
  void Phone(int32_t local) {
    canvas.reset(); // its components point at the root
    core = test::MakeRoot(3, "", GameType::Net);
    client = std::make_unique<PostRecorder>(*core);
    canvas = std::make_unique<Canvas>(loop);
    watch = std::make_unique<TimerWatch>(loop);
    game = &canvas->AddChild("table").AddComponent<GameController>(*core);
    game->AttachView(*watch);
    game->netController = client.get();
    core->serverController.netController = client.get();
    setup::ResetCounters(*core);
    Player& me = core->localplayer;
    me.dataplayer.playerindex = local;
    me.dataplayer.playertype = PlayerType::Online;
    me.netdatalogin.netindex = AccountOf(local);
    loop.Step(0);
  }

  // The server's state of a running three-seat game with a 30-second turn: a fresh deal, turn
  // `index`, `onMove` the leading attacker with the next seat defending, and `step` pending.
  static GameState Polled(int32_t index, int32_t onMove, int32_t step) {
    auto server = test::MakeRoot(100 + static_cast<uint64_t>(index), "", GameType::Net);
    GameSettings& settings = server->gameState.gameSettings;
    test::Rules{2, 3}.Apply(settings);
    settings.robotplay = true;
    settings.indextimerstarted = 2;
    setup::PrepareGame(*server);
    GameState state = server->gameState;
    for (Player& player : state.players.playerslist) {
      const int32_t seat = player.dataplayer.playerindex;
      player.dataplayer.playertype = seat == kBot ? PlayerType::CPU : PlayerType::Online;
      player.netdatalogin.netindex = seat == kBot ? "none" : AccountOf(seat);
      player.netdatalogin.status =
          seat == kBot ? PlayerNetStatus::leftgame : PlayerNetStatus::ingame;
      player.datagamescore.turntype =
          seat == (onMove + 1) % 3 ? PlayerTurnType::Cover : PlayerTurnType::Throw;
      player.datagamescore.turnevent = PlayerTurnEvent::Turn;
    }
    state.gameTurn.gameturnindex = index;
    state.gameTurn.playerturnindex = onMove;
    state.gameTurn.playerfirstturnindex = onMove;
    state.gameTurn.gameturnevent = step;
    state.gameTurn.timestreamsecond = 0;
    return state;
  }

  // A poll's state taken in, and the flow's pauses (a ten-thousandth of a second online) over.
  void Receive(const GameState& state) {
    core->serverController.ServerReceptionOnBoard(state);
    loop.RunFor(0.05, 0.01);
  }

  Loop loop;
  std::unique_ptr<CoreController> core;
  std::unique_ptr<PostRecorder> client;
  std::unique_ptr<TimerWatch> watch;
  std::unique_ptr<Canvas> canvas;
  GameController* game = nullptr;
};

// The round steps and the bots' moves move cards no phone may see: the server runs them, and no
// phone posts one, whoever is on move. A person's own move waits for him.
TEST_F(OnlineTurnTest, NoPhoneRunsTheServersSteps) {
  struct Case {
    const char* what;
    int32_t local;
    int32_t onMove;
    int32_t step;
  };
  using E = GameTurnEvent::Value;
  const Case cases[] = {
      {"own round clearing", kSecondPerson, kSecondPerson, E::endcircle},
      {"own deal", kSecondPerson, kSecondPerson, E::dealcards},
      {"own new deal", kSecondPerson, kSecondPerson, E::preparecards},
      {"another person's round", kSecondPerson, kFirstPerson, E::endcircle},
      {"bot's round, bot phone", kFirstPerson, kBot, E::endcircle},
      {"bot's deal, other phone", kSecondPerson, kBot, E::dealcards},
      {"bot's move, bot phone", kFirstPerson, kBot, E::turnplayers},
      {"bot's move, other phone", kSecondPerson, kBot, E::turnplayers},
      {"own move", kFirstPerson, kFirstPerson, E::turnplayers},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Phone(c.local);
    Receive(Polled(4, c.onMove, c.step));
    EXPECT_TRUE(client->posted.empty());
    EXPECT_EQ(watch->inputOpen, c.onMove == c.local && c.step == E::turnplayers);
  }
}

TEST_F(OnlineTurnTest, OnlyTheLocalHandIsSortedForShowing) {
  Phone(kSecondPerson);
  GameState polled = Polled(2, kFirstPerson, GameTurnEvent::turnplayers);
  // Every hand comes in the reverse of the table's order.
  for (Cards& hand : polled.cardsonfield.cardshandlist) {
    CardsController::SortCardsRank(hand.cardslist, polled.cardsonfield.trump);
    hand.cardslist.Reorder(
        [](std::vector<Card>& cards) { std::reverse(cards.begin(), cards.end()); });
  }
  Receive(polled);
  const CardsOnField& field = core->gameState.cardsonfield;
  std::vector<Card> sorted = polled.cardsonfield.Hand(kSecondPerson)->cardslist;
  CardsController::SortCardsRank(sorted, field.trump);
  ASSERT_NE(sorted, polled.cardsonfield.Hand(kSecondPerson)->cardslist);
  EXPECT_EQ(field.Hand(kSecondPerson)->cardslist, sorted);
  EXPECT_EQ(field.Hand(kFirstPerson)->cardslist, polled.cardsonfield.Hand(kFirstPerson)->cardslist);
  EXPECT_EQ(field.Hand(kBot)->cardslist, polled.cardsonfield.Hand(kBot)->cardslist);
}

// The server counts the seconds of a turn; each poll hands them to the timer. Input closes when
// the time is up, and two seconds later the phone of the player on move plays for him: a
// leading attacker with an empty table gets a card played. The other phones only watch.
TEST_F(OnlineTurnTest, TheServersSecondsRunTheTimerToTheAutomaticMove) {
  struct Case {
    const char* what;
    int32_t local;
    bool acts;
  };
  const Case cases[] = {{"the phone on move", kFirstPerson, true},
                        {"another phone", kSecondPerson, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Phone(c.local);
    GameState polled = Polled(6, kFirstPerson, GameTurnEvent::turnplayers);
    Receive(polled);
    EXPECT_EQ(watch->inputOpen, c.acts);
    for (int32_t elapsed : {0, 5, 29, 30, 31}) {
      polled.gameTurn.timestreamsecond = elapsed;
      Receive(polled);
      ASSERT_FALSE(watch->ticks.empty());
      EXPECT_EQ(watch->ticks.back(), 30 - elapsed);
      EXPECT_EQ(watch->inputOpen, c.acts && elapsed < 30) << elapsed << " s";
    }
    EXPECT_TRUE(client->posted.empty());
    // Two seconds after the time, and once only however often the server repeats it.
    for (int32_t elapsed : {32, 32, 33}) {
      polled.gameTurn.timestreamsecond = elapsed;
      Receive(polled);
    }
    ASSERT_EQ(client->posted.size(), c.acts ? 1u : 0u);
    if (!c.acts) continue;
    const GameState& posted = client->posted.front();
    EXPECT_EQ(posted.cardsonfield.HandCount(kFirstPerson),
              polled.cardsonfield.HandCount(kFirstPerson) - 1);
    EXPECT_EQ(posted.cardsonfield.fieldlist[0].cardslist.size(), 1u);
    EXPECT_EQ(posted.gameTurn.playerturnindex, kSecondPerson);
  }
}

} // namespace
} // namespace durak
