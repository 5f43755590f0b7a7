// The turn authority and the server's game lifecycle, driven by simulated devices that compute
// their posts with the rules engine the way the app does.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/random.h"
#include "device_player.h"
#include "games/referee.h"
#include "games/server_game.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "model/fixture.h"
#include "model/state_check.h"
#include "model/turn_steps.h"

namespace durak::games {
namespace {

// The server deals from `seed`, so every run plays the same games.
GameOptions Dealt(uint64_t seed) {
  // The generator replaces the server's own source of randomness through the options, and a test
  // that passes the same number again gets the same deal. Tests that leave the options out cannot
  // rely on particular cards.
  GameOptions options;
  options.random = std::make_shared<SeededRandom>(seed);
  return options;
}

// The devices make their moves; the server plays the bots and the round steps between polls.
GameOptions QuickServer(uint64_t seed) {
  GameOptions options = Dealt(seed);
  // PlayOut moves the clock by 0.1 a round, twice this step, so a server step left over from one
  // round is already due at the next round's Tick. A value above 0.1 would make games need more
  // rounds.
  options.serverStep = 0.05;
  return options;
}

// Builds the state a host posts to make a game, with only the host's own seat in the player list.
// The other seats are filled later by Join or by bots, and whatever is not set here keeps its
// default, the deck size included.
GameState MadeBy(const std::string& name, int32_t seats, bool reverce = false,
                 bool robotplay = false) {
  GameState made;
  made.gameSettings.indexgametype = GameType::Net;
  // The setting is an index that starts at two players, so 2 seats give 0 and 4 seats give 2.
  made.gameSettings.indexmaxplayers = seats - 2;
  // Index 2 stands for a turn time of 30 seconds, which BotMovesRoundStepsAndTimeOuts asserts
  // before it works out its deadlines.
  made.gameSettings.indextimerstarted = 2;
  made.gameSettings.reverce = reverce;
  made.gameSettings.robotplay = robotplay;
  Player& host = made.players.AddNew();
  host.dataplayer.playername = name;
  return made;
}

Player Person(const std::string& name, const std::string& token = "") {
  Player player;
  player.dataplayer.playername = name;
  // An empty token must leave both fields empty and not turn into a bare prefix. With "2" the
  // fields become "reg-2" and "game-2", the strings TokensOfOtherSeatsAreHidden looks for.
  player.netdatalogin.regtoken = token.empty() ? "" : "reg-" + token;
  player.netdatalogin.gametoken = token.empty() ? "" : "game-" + token;
  return player;
}

// Sorts a copy of the hand with the game's own ordering and compares it with the original, so the
// hand itself stays untouched. The trump takes part in the order. A seat without a hand counts as
// sorted, so a test that needs cards there has to check the count as well.
bool HandSorted(const GameState& state, int32_t seat) {
  const Cards* hand = state.cardsonfield.Hand(seat);
  if (!hand) return true;
  std::vector<Card> sorted = hand->cardslist;
  CardsController::SortCardsRank(sorted, state.cardsonfield.trump);
  return sorted == hand->cardslist;
}

// A device known to the server as `account`.
struct Device : test::DevicePlayer {
  // The account is not the seat number: the tables below give seat 0 the account "1", seat 1 the
  // account "2" and so on. Poll, PostTurn and Close take the account, while the game state is
  // indexed by seat.
  std::string account;
};

// Every post of the device carries its own chat text and seconds, which the referee must not
// take as part of the move.
Device DeviceOf(const std::string& account, int32_t seat) {
  Device device;
  device.account = account;
  device.seat = seat;
  // The account is captured by value, because the device outlives this call and a reference to the
  // parameter would dangle once the function returns.
  device.stamp = [account](GameState& post) {
    post.gameTurn.gameMessage.text = "hello from " + account;
    post.gameTurn.gameMessage.netindex = account;
    post.gameTurn.timestreamsecond = 17;
  };
  return device;
}

// The bot's move computed from the whole state, as no device can.
GameState BotMove(const GameState& received) {
  CoreController core;
  core.gameState = received;
  core.logic.ActiveLogic();
  Player* onMove = core.playersController.GetCurrentlyTurnPlayer();
  // RunLogicTurn hands the chosen cards to a callback. It is empty here because only the state
  // that results in core is wanted, and SetTurn then completes the turn on that same state.
  core.logic.RunLogicTurn(*onMove, Logic::ActionType::TurnAI, [](const std::vector<Card>&) {});
  turn::SetTurn(core);
  return core.gameState;
}

// A game together with the devices of its persons and a clock the test moves by hand. Bots have no
// entry in the device list, so a position in the list need not be a seat. Tests pass `now` to the
// game and must move it forward for server steps to fall due.
struct Table {
  std::unique_ptr<ServerGame> game;
  std::vector<Device> devices;
  double now = 1000;

  // A started game of `seats` persons (host "1", then "2", "3", ...).
  static Table Full(int32_t seats, uint64_t seed, bool reverce = false, int32_t trumpcount = 0) {
    Table table;
    GameState made = MadeBy("host", seats, reverce);
    made.gameSettings.trumpcount = trumpcount;
    if (seats == 6) made.gameSettings.indexmaxcardsindeck = 6; // 52 cards: the deck lasts
    // The last argument is the host's client seed. EveryDealChecksOutAtTheEnd expects to find it
    // again as the first of the client seeds in the final view.
    table.game = ServerGame::Make("g7", made, "1", table.now, QuickServer(seed),
                                  "00112233445566778899aabbccddeeff");
    table.AddDevice("1", 0, seed);
    for (int32_t seat = 1; seat < seats; ++seat) {
      const std::string account = std::to_string(seat + 1);
      // Seats are given out in order from 1, since the host already has seat 0. The join that
      // fills the last seat starts the game at once, so no Tick is needed before the table is
      // returned.
      std::optional<int32_t> got = table.game->Join(Person("p" + account), account, table.now);
      EXPECT_EQ(got, seat);
      table.AddDevice(account, seat, seed);
    }
    return table;
  }

  // A started game of `persons` persons and bots on the other seats of `seats`.
  static Table WithBots(int32_t persons, int32_t seats, uint64_t seed) {
    Table table;
    table.game = ServerGame::Make("g8", MadeBy("host", seats, true, true), "1", table.now,
                                  QuickServer(seed));
    table.AddDevice("1", 0, seed);
    for (int32_t seat = 1; seat < persons; ++seat) {
      const std::string account = std::to_string(seat + 1);
      EXPECT_EQ(table.game->Join(Person("p" + account), account, table.now), seat);
      table.AddDevice(account, seat, seed);
    }
    // Bots are seated once 20 seconds have passed since the making, and not before, so the clock
    // jumps by exactly that wait. The Tick is what starts the game here, as the persons alone do
    // not fill the table.
    table.now += 20;
    table.game->Tick(table.now);
    EXPECT_TRUE(table.game->Started());
    return table;
  }

  void AddDevice(const std::string& account, int32_t seat, uint64_t seed) {
    Device& device = devices.emplace_back(DeviceOf(account, seat));
    // Each seat gets its own repeatable source of choices: seed 3 gives 393 for seat 0 and 394 for
    // seat 1. With one shared number the seats of a game would draw the same sequence.
    device.choice = SeededRandom(seed * 131 + seat);
  }

  // Looks a device up by seat. The list must not be empty, and a seat without a device yields the
  // first one, so ask only for seats held by persons.
  Device& On(int32_t seat) {
    for (Device& d : devices)
      if (d.seat == seat) return d;
    return devices.front();
  }

  // Every device polls in turn and posts what it computes from its view; every post must be
  // accepted, since each device acts on the newest state. Returns the accepted steps.
  std::vector<Step> PlayOut(int32_t maxRounds = 20000) {
    std::vector<Step> steps;
    // The limit stops a game that makes no progress from hanging the run. Reaching it is no
    // failure here, so callers that need the end assert Finished themselves, and callers that want
    // to watch the game pass 1 and step round by round.
    for (int32_t round = 0; round < maxRounds && !game->Finished(); ++round) {
      now += 0.1;
      game->Tick(now); // the server's steps come between the devices' rounds
      for (Device& device : devices) {
        // A device earlier in this round may have just ended the game, and a further post would be
        // refused as Finished.
        if (game->Finished()) break;
        // The view is fetched right before the device acts, so it already holds what the devices
        // before it posted in this round. Views collected at the start of the round would lead to
        // posts refused as stale.
        std::optional<GameState> view = game->Poll(device.account, now);
        if (!view) continue;
        std::optional<GameState> post = device.Act(*view);
        if (!post) continue;
        Ruling ruling = game->PostTurn(device.account, *post, now);
        EXPECT_TRUE(ruling.Accepted()) << "turn " << post->gameTurn.gameturnindex << " by "
                                       << device.account << ": " << ruling.reason;
        // The function returns a value, so a fatal ASSERT cannot be used. The EXPECT records the
        // failure, and this return keeps one refusal from repeating for thousands of rounds.
        if (!ruling.Accepted()) return steps;
        steps.push_back(ruling.step);
      }
    }
    return steps;
  }
};

// The server refilled the hands at least once.
bool ServerDealt(const ServerGame& game) {
  const std::vector<GameState>& history = game.History();
  // A state waiting for the deal counts only if another state follows it, since that one is the
  // result of the server's dealing. Starting at 1 also makes a history of zero or one entries give
  // false.
  for (size_t i = 1; i < history.size(); ++i) {
    if (history[i - 1].gameTurn.gameturnevent == GameTurnEvent::dealcards) return true;
  }
  return false;
}

// Checks the whole record and not only its end: turn numbers run 1, 2, 3 without a gap, each state
// passes the fault check, persons' hands are sorted, and the last entry equals the current state.
// A step that changed the game without being recorded would show up here.
void ExpectSoundHistory(const ServerGame& game) {
  const std::vector<GameState>& history = game.History();
  // The call to back() at the end needs at least one entry. A fatal failure leaves only this
  // function, and the calling test goes on.
  ASSERT_FALSE(history.empty());
  for (size_t i = 0; i < history.size(); ++i) {
    const GameState& state = history[i];
    EXPECT_EQ(state.gameTurn.gameturnindex, static_cast<int32_t>(i) + 1);
    EXPECT_EQ(FindStateFault(state), std::nullopt) << "turn " << i + 1;
    for (const Player& player : state.players.playerslist) {
      // Only persons' hands are held to the sorted order, so seats played by bots are passed over.
      if (PersonSeat(player)) {
        EXPECT_TRUE(HandSorted(state, player.dataplayer.playerindex)) << "turn " << i + 1;
      }
    }
  }
  EXPECT_EQ(history.back(), game.State());
}

// ---- Whole games --------------------------------------------------------------------------

TEST(RefereeGames, TwoDevicesPlayAWholeGameTurnByTurn) {
  for (uint64_t seed = 1; seed <= 6; ++seed) {
    Table table = Table::Full(2, seed);
    std::vector<Step> steps = table.PlayOut();
    ASSERT_TRUE(table.game->Finished()) << "seed " << seed;
    ExpectSoundHistory(*table.game);
    EXPECT_FALSE(steps.empty());
    EXPECT_TRUE(ServerDealt(*table.game));
    // The server's chat and seconds, not the devices'.
    EXPECT_EQ(table.game->State().gameTurn.gameMessage.text, "");
  }
}

TEST(RefereeGames, FourDevicesPlayTransferGamesToTheEnd) {
  // Both counts run over all eight games, because a single game may hold no transfer or no take.
  // The checks after the loop make sure that these kinds of move really occurred and that the test
  // does not pass without having met them.
  int32_t transfers = 0;
  int32_t takes = 0;
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    Table table = Table::Full(4, seed, /*reverce=*/true);
    std::vector<Step> steps = table.PlayOut();
    ASSERT_TRUE(table.game->Finished()) << "seed " << seed;
    ExpectSoundHistory(*table.game);
    for (const Step& step : steps) {
      // A true condition adds 1. The kind is tested first, so the transfer flag is read only from
      // steps that lay a card.
      transfers += step.kind == StepKind::Card && step.move.transfer;
      takes += step.kind == StepKind::Take;
    }
  }
  EXPECT_GT(transfers, 0);
  EXPECT_GT(takes, 0);
}

// The devices make their own moves from their views; the server plays the bots.
TEST(RefereeGames, DevicesAndBotsPlayToTheEnd) {
  int32_t botMoves = 0;
  for (uint64_t seed = 1; seed <= 4; ++seed) {
    Table table = Table::WithBots(2, 4, seed);
    table.PlayOut();
    ASSERT_TRUE(table.game->Finished()) << "seed " << seed;
    ExpectSoundHistory(*table.game);
    const std::vector<GameState>& history = table.game->History();
    for (size_t i = 1; i < history.size(); ++i) {
      // PlayOut returns only the steps posted by devices, so the bots' moves have to be found in
      // the history. A state with a bot on move that is followed by another state means the bot's
      // move was made.
      const GameState& before = history[i - 1];
      const Player& onMove = before.players.playerslist[before.gameTurn.playerturnindex];
      botMoves += before.gameTurn.gameturnevent == GameTurnEvent::turnplayers &&
                  onMove.dataplayer.playertype == PlayerType::CPU;
    }
  }
  EXPECT_GT(botMoves, 0);
}

// Every game's deal is the one its seed gives: once over, each seat's view reveals the seed,
// which matches the commitment published in the lobby and recomputes the deal the server made.
TEST(RefereeGames, EveryDealChecksOutAtTheEnd) {
  for (int32_t seats : {2, 4, 6}) {
    for (int32_t trumpcount : {0, 1, 2}) {
      for (uint64_t seed = 1; seed <= 3; ++seed) {
        // Even seeds turn transfers on, so each pair of seat count and trump count is played twice
        // without them, with seeds 1 and 3, and once with them, with seed 2. That makes 27 games
        // in all.
        Table table = Table::Full(seats, seed, seed % 2 == 0, trumpcount);
        // The commitment is read before a single card is played. Comparing it with the final view
        // then proves that it stayed the same throughout the game.
        const std::string commitment = table.game->LobbyView().gameTurn.fairdeal.commitment;
        // While the game runs the server seed must stay blank in a player's view, since the seed
        // together with the client seeds gives away the whole deal.
        EXPECT_EQ(table.game->ViewFor("1").gameTurn.fairdeal.serverseed, "");
        table.PlayOut();
        ASSERT_TRUE(table.game->Finished());
        // The view of the last seat is used and not the host's, so the test also shows that the
        // seed is revealed to a player other than the host.
        const GameState end = table.game->ViewFor(table.devices.back().account);
        EXPECT_EQ(end.gameTurn.fairdeal.commitment, commitment);
        EXPECT_EQ(end.gameTurn.fairdeal.clientseeds[0], "00112233445566778899aabbccddeeff");
        const fairdeal::Verdict verdict = fairdeal::Verify(end);
        EXPECT_TRUE(verdict.Verified())
            << seats << "/" << trumpcount << ": " << verdict.fault.value_or("");
        // The first history entry is the state right after the deal. A later one would not do, as
        // cards have moved by then.
        EXPECT_TRUE(fairdeal::SameDeal(verdict.deal, table.game->History().front()));
      }
    }
  }
}

// ---- Refused posts ------------------------------------------------------------------------

struct Refused {
  const char* name;
  std::function<void(GameState&)> change; // applied to the on-move device's honest post
  // When set, the post goes out under the account of the seat that is not on move, with its
  // content unchanged.
  bool byOtherSeat;
  Refusal expected;
};

TEST(RefereeRefuses, DishonestPostsLeaveTheGameUnchanged) {
  // The expected refusals fall into kinds. A wrong turn number is stale, a consistent state that
  // no legal move leads to has no match, a state that contradicts itself is malformed, and a
  // proper move from the wrong account is not entitled.
  const std::vector<Refused> cases = {
      {"stale turn number", [](GameState& s) { s.gameTurn.gameturnindex -= 1; }, false,
       Refusal::StaleTurn},
      {"turn number ahead", [](GameState& s) { s.gameTurn.gameturnindex += 1; }, false,
       Refusal::StaleTurn},
      {"an extra card in the attack line",
       [](GameState& s) {
         CardsOnField& f = s.cardsonfield;
         // The card is moved and not copied: it is added to the line and then erased from the
         // deck. Every card still lies in one place, so the state is well formed and is refused
         // only because no move produces it.
         f.fieldlist[0].cardslist.push_back(f.deck.cardslist.front());
         f.deck.cardslist.erase(f.deck.cardslist.begin());
       },
       false, Refusal::NoMatch},
      {"a changed deck",
       [](GameState& s) {
         // The deck keeps the same cards and the same count, so the changed order alone has to be
         // enough for the refusal.
         s.cardsonfield.deck.cardslist.Reorder(
             [](std::vector<Card>& deck) { std::swap(deck[0], deck[1]); });
       },
       false, Refusal::NoMatch},
      {"a changed trump",
       [](GameState& s) {
         Card& trump = *s.cardsonfield.trump;
         // The rank stays and the suit moves on by one, with suit 3 wrapping round to 0, so the
         // result is always another suit in range.
         trump = Card::Make(trump.rank, (trump.suit + 1) % 4);
       },
       false, Refusal::NoMatch},
      {"a score given with the move",
       [](GameState& s) { s.players.playerslist[0].datagamescore.score = 5; }, false,
       Refusal::NoMatch},
      {"a card in two places",
       [](GameState& s) {
         // Unlike the extra attack card above, this one is not erased from the deck. It then lies
         // in two piles at once, which is why Malformed is expected here and not NoMatch.
         s.cardsonfield.beatoff.cardslist.push_back(s.cardsonfield.deck.cardslist.front());
       },
       false, Refusal::Malformed},
      {"the move of the seat on move, posted by the other seat", [](GameState&) {}, true,
       Refusal::NotEntitled},
  };
  for (const Refused& c : cases) {
    // Each case starts from a new table with the same seed, so all of them change the opening move
    // of the same deal and none depends on the case before it.
    Table table = Table::Full(2, 3);
    const GameState stored = table.game->State();
    const int32_t onMove = stored.gameTurn.playerturnindex;
    Device& mover = table.On(onMove);
    std::optional<GameState> post = mover.Act(*table.game->Poll(mover.account, table.now));
    ASSERT_TRUE(post) << c.name;
    c.change(*post);
    // With two seats, 1 - onMove is the other seat: 0 gives 1 and 1 gives 0.
    const std::string& poster = c.byOtherSeat ? table.On(1 - onMove).account : mover.account;
    Ruling ruling = table.game->PostTurn(poster, *post, table.now);
    EXPECT_EQ(ruling.refusal, c.expected) << c.name << ": " << ruling.reason;
    EXPECT_EQ(table.game->State(), stored) << c.name;
    // One entry means that only the dealt state is recorded and the refused post left no trace.
    EXPECT_EQ(table.game->History().size(), 1u) << c.name;
  }
}

TEST(RefereeRefuses, AnotherSeatsCardAndStrangers) {
  Table table = Table::Full(2, 5);
  const GameState stored = table.game->State();
  const int32_t onMove = stored.gameTurn.playerturnindex;
  // The attacker lays down a card taken from the defender's hand.
  CoreController core;
  core.gameState = stored;
  Player& mover = core.gameState.players.playerslist[onMove];
  // The card has to come from the server's full state, because in the mover's own view the other
  // hand is hidden.
  const Card foreign = core.gameState.cardsonfield.cardshandlist[1 - onMove].cardslist.front();
  core.cardsController.SetThrowCardsByTurnType(mover, {foreign});
  turn::SetTurn(core);
  Ruling ruling = table.game->PostTurn(table.On(onMove).account, core.gameState, table.now);
  EXPECT_EQ(ruling.refusal, Refusal::NoMatch) << ruling.reason;

  // The post that was just refused with NoMatch for a seated player gives NotSeated for an account
  // without a seat, so the sender is settled before the move is judged.
  EXPECT_EQ(table.game->PostTurn("99", core.gameState, table.now).refusal, Refusal::NotSeated);
  EXPECT_EQ(table.game->State(), stored);
}

TEST(RefereeRefuses, ARepeatedPostIsStale) {
  Table table = Table::Full(2, 2);
  const int32_t onMove = table.game->State().gameTurn.playerturnindex;
  Device& mover = table.On(onMove);
  std::optional<GameState> post = mover.Act(*table.game->Poll(mover.account, table.now));
  ASSERT_TRUE(post);
  ASSERT_TRUE(table.game->PostTurn(mover.account, *post, table.now).Accepted());
  const GameState stored = table.game->State();
  EXPECT_EQ(stored.gameTurn.gameturnindex, 2);
  // The post was computed for turn 1 and the game now stands at turn 2. A device that sends its
  // post again, for example after a lost reply, must not move twice.
  EXPECT_EQ(table.game->PostTurn(mover.account, *post, table.now).refusal, Refusal::StaleTurn);
  EXPECT_EQ(table.game->State(), stored);
  EXPECT_EQ(table.game->History().size(), 2u);
}

// A post holds exactly the hidden cards its poster was sent: revealing one (even rightly), or
// claiming a card it does not hold, is refused and changes nothing.
TEST(RefereeRefuses, ForgedHiddenCards) {
  struct Forged {
    const char* name;
    // Applied to the mover's honest post; `whole` is the stored state, every card real.
    std::function<void(GameState& post, const GameState& whole, int32_t mover)> change;
  };
  const std::vector<Forged> cases = {
      {"another card in the hand",
       [](GameState& s, const GameState& whole, int32_t mover) {
         CardList& mine = s.cardsonfield.cardshandlist[mover].cardslist;
         // The last card of the mover's hand is replaced by one the other player really holds. The
         // hand keeps its size, so a count alone would not show the change.
         mine.Set(mine.size() - 1, whole.cardsonfield.cardshandlist[1 - mover].cardslist.front());
       }},
      {"the other hand's card shown as it is",
       [](GameState& s, const GameState& whole, int32_t mover) {
         // These cards are the true ones. The post must still be refused, because the mover was
         // sent them hidden and could not have known them.
         s.cardsonfield.cardshandlist[1 - mover].cardslist =
             whole.cardsonfield.cardshandlist[1 - mover].cardslist;
       }},
      {"a deck card shown as it is",
       [](GameState& s, const GameState& whole, int32_t) {
         s.cardsonfield.deck.cardslist.Set(0, whole.cardsonfield.deck.cardslist.front());
       }},
      {"a deck card claimed as another",
       [](GameState& s, const GameState& whole, int32_t mover) {
         s.cardsonfield.deck.cardslist.Set(
             0, whole.cardsonfield.cardshandlist[1 - mover].cardslist.front());
       }},
      {"a discard card shown as it is",
       [](GameState& s, const GameState& whole, int32_t) {
         s.cardsonfield.beatoff.cardslist.Set(0, whole.cardsonfield.beatoff.cardslist.front());
       }},
      {"a hidden card moved from the deck to the discard pile",
       [](GameState& s, const GameState&, int32_t) {
         CardsOnField& f = s.cardsonfield;
         // No card is revealed here. Hidden cards are told apart from one another, so the referee
         // can notice that one of them has changed piles.
         f.beatoff.cardslist.push_back(f.deck.cardslist.front());
         f.deck.cardslist.erase(f.deck.cardslist.begin());
       }},
      {"two hidden cards swapped between hand and deck",
       [](GameState& s, const GameState&, int32_t mover) {
         CardsOnField& f = s.cardsonfield;
         // The deck's card is copied first, since the next line overwrites its place. Both piles
         // keep their size, so only the identity of the hidden cards differs from the view.
         const Card deckCard = f.deck.cardslist.front();
         f.deck.cardslist.Set(0, f.cardshandlist[1 - mover].cardslist.front());
         f.cardshandlist[1 - mover].cardslist.Set(0, deckCard);
       }},
  };
  // Into the game until cards lie on the discard pile and a person is to move.
  Table table = Table::Full(2, 4);
  // The forgeries take the first card of the discard pile and of the deck, so both must hold
  // cards. The empty field means that the mover opens an attack, and the event rules out a pending
  // server step.
  auto ready = [&table] {
    const GameState& s = table.game->State();
    return !s.cardsonfield.beatoff.Empty() && s.cardsonfield.deck.Count() >= 2 &&
           s.gameTurn.gameturnevent == GameTurnEvent::turnplayers &&
           s.cardsonfield.fieldlist[0].Empty();
  };
  for (int32_t guard = 0; guard < 2000 && !table.game->Finished(); ++guard) {
    // The server's step is made and the position tested before any device acts. PlayOut alone
    // would run the Tick and then let the devices move straight past a fitting position.
    table.game->Tick(table.now += 0.1);
    if (ready()) break;
    table.PlayOut(1);
  }
  // The loop can also end at its limit or with a finished game, so the position is tested once
  // more before cards are taken from its piles.
  ASSERT_TRUE(ready());
  const GameState stored = table.game->State();
  const int32_t mover = stored.gameTurn.playerturnindex;
  Device& device = table.On(mover);
  // One view serves all cases, because a refused post leaves the game as it was. That is checked
  // after each case.
  const GameState view = *table.game->Poll(device.account, table.now);
  for (const Forged& c : cases) {
    // The same view is given to Act once per case, so the device's count is set back to let it
    // answer a turn it has already answered.
    device.turnscount = 0;
    std::optional<GameState> post = device.Act(view);
    ASSERT_TRUE(post) << c.name;
    c.change(*post, stored, mover);
    Ruling ruling = table.game->PostTurn(device.account, *post, table.now);
    EXPECT_FALSE(ruling.Accepted()) << c.name;
    EXPECT_EQ(table.game->State(), stored) << c.name;
  }
  // Without a change the same kind of post is accepted. The refusals above therefore come from the
  // forgeries and not from the position or from an outdated view.
  device.turnscount = 0;
  EXPECT_TRUE(table.game->PostTurn(device.account, *device.Act(view), table.now).Accepted())
      << "the honest post still goes in";
}

// Two persons and a bot: no device may post the bot's move, not even the one computed from the
// whole state; the server plays it.
TEST(RefereeRefuses, ABotMoveFromADevice) {
  double now = 0;
  auto game = ServerGame::Make("g1", MadeBy("host", 3, false, true), "1", now, QuickServer(1));
  ASSERT_TRUE(game->Join(Person("guest"), "2", now));
  game->Tick(now + 20);
  ASSERT_TRUE(game->Started());
  ASSERT_EQ(game->State().players.playerslist[2].dataplayer.playertype, PlayerType::CPU);
  Device host = DeviceOf("1", 0);
  Device guest = DeviceOf("2", 1);
  bool checked = false;
  for (int32_t round = 0; round < 5000 && !checked && !game->Finished(); ++round) {
    const GameState& state = game->State();
    if (state.gameTurn.gameturnevent == GameTurnEvent::turnplayers &&
        state.gameTurn.playerturnindex == 2) {
      // A copy is needed, because the comparisons after the posts and after the poll must use the
      // state as it was before them.
      const GameState stored = state;
      const GameState move = BotMove(stored);
      for (const char* account : {"1", "2"})
        EXPECT_EQ(game->PostTurn(account, move, now).refusal, Refusal::NotEntitled);
      EXPECT_EQ(game->State(), stored);
      // One second is well past the 0.05 of QuickServer, so the bot's move is due and this poll
      // plays it.
      game->Poll("1", now + 1);
      EXPECT_GT(game->State().gameTurn.gameturnindex, stored.gameTurn.gameturnindex)
          << "the server plays the bot";
      checked = true;
      break;
    }
    now += 0.01; // below the server's step: the devices move first
    for (Device* device : {&host, &guest}) {
      std::optional<GameState> view = game->Poll(device->account, now);
      if (!view) continue;
      if (std::optional<GameState> post = device->Act(*view)) {
        ASSERT_TRUE(game->PostTurn(device->account, *post, now).Accepted());
        break; // look at the new state before anyone else acts
      }
    }
  }
  // Guards against a run in which the bot never came to move and nothing was tested.
  EXPECT_TRUE(checked);
}

// A strong bot thinks on the ticker's thread: a poll leaves its due move to the next tick, which
// plays it, and the game plays out.
TEST(ServerBots, StrongBotsMoveOnTicksNotOnPolls) {
  // The table is put together by hand because WithBots has no parameter for the bots' level. The
  // host is the only person and the other two seats go to bots.
  Table table;
  GameOptions options = QuickServer(5);
  options.bots = BotLevel::Strong;
  table.game = ServerGame::Make("g9", MadeBy("host", 3, true, true), "1", table.now, options);
  table.AddDevice("1", 0, 5);
  table.now += 20;
  table.game->Tick(table.now);
  ASSERT_TRUE(table.game->Started());
  int32_t leftToTicks = 0;
  for (int32_t round = 0; round < 20000 && !table.game->Finished(); ++round) {
    const GameState& state = table.game->State();
    const Player& onMove = state.players.playerslist[state.gameTurn.playerturnindex];
    if (state.gameTurn.gameturnevent == GameTurnEvent::turnplayers &&
        onMove.dataplayer.playertype == PlayerType::CPU) {
      const int32_t turn = state.gameTurn.gameturnindex;
      // The poll comes 0.1 after the table's clock, past the server step of 0.05. The turn number
      // staying the same therefore shows that the poll left the move alone, and PlayOut(1) below
      // plays it with its Tick at that same time.
      table.game->Poll("1", table.now + 0.1); // the move is due
      EXPECT_EQ(table.game->State().gameTurn.gameturnindex, turn);
      ++leftToTicks;
    }
    table.PlayOut(1);
  }
  EXPECT_TRUE(table.game->Finished());
  EXPECT_GT(leftToTicks, 0);
}

// A defender facing a non-trump nine holds the trump nine, which may transfer or cover, and
// another nine, which may only transfer.
TEST(RefereeMoves, TheTransferChoiceIsTheDefenders) {
  using test::C;
  // Suit 3 is trump and the attack is a nine of suit 0 against seat 1. With three seats the
  // defence can pass on to seat 2, which holds cards of its own.
  test::Position p(3);
  p.Hand(0, {C(6, 0), C(7, 1)})
      .Hand(1, {C(9, 3), C(9, 1), C(12, 2)})
      .Hand(2, {C(8, 0), C(10, 1), C(13, 2)})
      .Deck({C(11, 0), C(6, 3)})
      .Trump(C(6, 3))
      .Attack({C(9, 0)})
      .Defender(1)
      .Everyone(PlayerTurnEvent::Turn)
      .OnMove(1)
      .Leader(0)
      .Opener(0);
  // The position does not come from ServerGame, so what a running net game would have filled in is
  // set by hand: the game type, the turn number, the accounts and the seats' standing. Seat 1
  // becomes account "2", the name Judge is called with below.
  GameState stored = p.state();
  stored.gameSettings.indexgametype = GameType::Net;
  stored.gameSettings.reverce = true;
  stored.gameTurn.gameturnindex = 5;
  for (Player& seat : stored.players.playerslist) {
    seat.dataplayer.playertype = PlayerType::Online;
    seat.netdatalogin.netindex = std::to_string(seat.dataplayer.playerindex + 1);
    seat.datagamescore.resultat = ScoreResultat::ingame;
  }
  CanonicaliseHands(stored);
  // The same numbering has to be used for masking the view and for judging the post, otherwise the
  // hidden cards in the two would not correspond.
  const HiddenNumbers hidden(fairdeal::Seed{}, "g");

  struct Case {
    Card card;
    bool transfer;
    bool legal;
  };
  // The last card ranks above the nine but is neither of its suit nor a trump, so it cannot cover.
  const std::vector<Case> cases = {
      {C(9, 3), true, true},   // the trump nine transfers...
      {C(9, 3), false, true},  // ...or covers
      {C(9, 1), true, true},   // the other nine transfers
      {C(9, 1), false, false}, // but does not beat the nine it would cover
      {C(12, 2), false, false},
  };
  const RepeatedPositions positions;
  for (const Case& c : cases) {
    CoreController device;
    // Each case starts from a newly masked view, because laying the card changes the device's
    // state.
    device.gameState = MaskedForSeat(stored, 1, hidden, false);
    Player& defender = device.gameState.players.playerslist[1];
    // The switch to transferring has to come before the card is laid. Without it the same card is
    // laid as a cover, which is how the two cases with the trump nine differ.
    if (c.transfer) device.playersController.SetTurntypeFirstPlayers();
    device.cardsController.SetThrowCardsByTurnType(defender, {c.card});
    turn::SetTurn(device);
    Referee referee(stored, positions);
    Ruling ruling = referee.Judge("2", device.gameState, hidden);
    EXPECT_EQ(ruling.Accepted(), c.legal)
        << c.card.rank << "s" << c.card.suit << " transfer " << c.transfer << ": " << ruling.reason;
    if (ruling.Accepted()) {
      EXPECT_EQ(ruling.step.kind, StepKind::Card);
      EXPECT_EQ(ruling.step.move, (turn::CardMove{c.card, c.transfer}));
      EXPECT_EQ(ruling.state.gameTurn.gameturnindex, 6);
      // A transfer passes the defence from seat 1 to seat 2, while a cover leaves it where it was.
      const int32_t defenderNow = c.transfer ? 2 : 1;
      EXPECT_EQ(ruling.state.players.playerslist[defenderNow].datagamescore.turntype,
                PlayerTurnType::Cover);
    }
  }
}

// ---- Lobby --------------------------------------------------------------------------------

TEST(ServerGameLobby, AFullGameStartsWithTheServersDeal) {
  auto game = ServerGame::Make("g42", MadeBy("host", 3), "11", 5.0);
  ASSERT_TRUE(game);
  EXPECT_FALSE(game->Started());
  EXPECT_EQ(game->Join(Person("b"), "12", 6.0), 1);
  EXPECT_EQ(game->Join(Person("b"), "12", 6.5), 1) << "a second join keeps the seat";
  // The game was made at 5.0, so this is exactly the 20 seconds after which bots would take the
  // free seat if the host had allowed them.
  game->Tick(25);
  EXPECT_FALSE(game->Started()) << "no bots: it waits for a full table";
  EXPECT_EQ(game->Join(Person("c"), "13", 7.0), 2);
  ASSERT_TRUE(game->Started());

  const GameState& state = game->State();
  EXPECT_EQ(state.gameTurn.gameturnindex, 1);
  EXPECT_EQ(state.gameTurn.netindex, "g42");
  EXPECT_EQ(state.gameTurn.gameturnevent, GameTurnEvent::turnplayers);
  EXPECT_EQ(state.gameSettings.indexgametype, GameType::Net);
  const std::vector<std::string> accounts = {"11", "12", "13"};
  for (int32_t seat = 0; seat < 3; ++seat) {
    const Player& player = state.players.playerslist[seat];
    EXPECT_EQ(player.netdatalogin.netindex, accounts[seat]);
    EXPECT_EQ(player.netdatalogin.status, 1);
    EXPECT_EQ(player.dataplayer.playertype, PlayerType::Online);
    EXPECT_EQ(player.dataplayer.playerindex, seat);
    EXPECT_EQ(state.cardsonfield.HandCount(seat), 6);
    EXPECT_TRUE(HandSorted(state, seat));
  }
  // The default deck has 36 cards, and three hands of six leave 18.
  EXPECT_EQ(state.cardsonfield.deck.Count(), 36 - 18);
  EXPECT_EQ(FindStateFault(state), std::nullopt);
  EXPECT_EQ(game->History().size(), 1u);

  EXPECT_EQ(game->Join(Person("d"), "14", 8.0), std::nullopt) << "full and running";
}

TEST(ServerGameLobby, BotsTakeTheFreeSeatsAfterTheWait) {
  auto game = ServerGame::Make("g2", MadeBy("host", 4, false, true), "1", 0.0);
  ASSERT_TRUE(game->Join(Person("b"), "2", 1.0));
  std::optional<GameState> lobby = game->Poll("1", 12.4);
  ASSERT_TRUE(lobby);
  // Turn number 0 marks a game still in the lobby, as the dealt state is turn 1.
  EXPECT_EQ(lobby->gameTurn.gameturnindex, 0);
  EXPECT_EQ(lobby->gameTurn.timestreamsecond, 12) << "the lobby's countdown counts from the making";
  game->Tick(19.9);
  EXPECT_FALSE(game->Started());
  game->Poll("2", 19.9);
  game->Tick(20.0);
  ASSERT_TRUE(game->Started());
  const auto& seats = game->State().players.playerslist;
  for (int32_t seat : {2, 3}) {
    EXPECT_EQ(seats[seat].dataplayer.playertype, PlayerType::CPU);
    EXPECT_EQ(seats[seat].dataplayer.playername, "Robot");
    EXPECT_EQ(game->State().cardsonfield.HandCount(seat), 6);
  }
  EXPECT_EQ(seats[1].dataplayer.playername, "b");
}

TEST(ServerGameLobby, JoinRefusals) {
  struct Case {
    const char* name;
    bool onlyfriends;
    std::vector<int32_t> hostFriends;
    // When this check is given, its answer alone decides and the host's own list is ignored, as
    // the last two cases show: a listed friend is turned away and an unlisted one admitted. When
    // it is empty, the list decides.
    FriendCheck check;
    bool admitted;
  };
  const std::vector<Case> cases = {
      {"open game", false, {}, {}, true},
      {"friends-only, not a friend", true, {5, 9}, {}, false},
      {"friends-only, in the host's list", true, {5, 7}, {}, true},
      {"friends-only, the store says no",
       true,
       {7},
       [](std::string_view, std::string_view) { return false; },
       false},
      {"friends-only, the store says yes",
       true,
       {},
       [](std::string_view host, std::string_view account) {
         return host == "1" && account == "7";
       },
       true},
  };
  for (const Case& c : cases) {
    GameState made = MadeBy("host", 2);
    made.gameSettings.onlyfriends = c.onlyfriends;
    made.players.playerslist[0].netparameters.friendslistindex = c.hostFriends;
    auto game = ServerGame::Make("g", made, "1", 0.0);
    EXPECT_EQ(game->Join(Person("x"), "7", 1.0, c.check).has_value(), c.admitted) << c.name;
    // The table has two seats, so admitting the guest fills it and starts the game in the same
    // call.
    EXPECT_EQ(game->Started(), c.admitted) << c.name;
  }
  auto full = ServerGame::Make("g", MadeBy("host", 2), "1", 0.0);
  ASSERT_TRUE(full->Join(Person("x"), "7", 1.0));
  EXPECT_EQ(full->Join(Person("y"), "8", 1.0), std::nullopt);

  GameState bad = MadeBy("host", 2);
  // The field takes an index, such as the 6 used for 52 cards, and not a number of cards. A value
  // out of range makes Make return null instead of a game.
  bad.gameSettings.indexmaxcardsindeck = 40;
  EXPECT_EQ(ServerGame::Make("g", bad, "1", 0.0), nullptr);
}

TEST(ServerGameLobby, LeavingTheLobby) {
  auto game = ServerGame::Make("g", MadeBy("host", 3), "1", 0.0);
  ASSERT_EQ(game->Join(Person("b"), "2", 0.0), 1);
  game->Close("2", 1.0);
  EXPECT_EQ(game->State().players.playerslist[1].netdatalogin.netindex, "none");
  EXPECT_EQ(game->Join(Person("c"), "3", 2.0), 1) << "the seat is free again";
  // The host has to show himself as well, so that at 32.0 only the guest has been silent too long.
  game->Poll("1", 29.0);
  // The guest joined at 2.0 and has not polled since. At 31.5 that is 29.5 seconds and he keeps
  // the seat; at 32.0 it is 30 and the seat is free.
  game->Tick(31.5);
  EXPECT_EQ(game->State().players.playerslist[1].netdatalogin.netindex, "3");
  game->Tick(32.0);
  EXPECT_EQ(game->State().players.playerslist[1].netdatalogin.netindex, "none")
      << "a silent guest loses the seat";
  EXPECT_FALSE(game->Closed());
  game->Close("1", 33.0);
  EXPECT_TRUE(game->Closed()) << "the host's game goes with him";
}

// ---- Leaving a running game ---------------------------------------------------------------

TEST(ServerGameLeave, ASilentPlayerIsMarkedLeft) {
  struct Case {
    bool robotplay;
    int32_t seats;
  };
  // The three cases are a seat that a bot takes over, a seat that drops out while two others play
  // on, and a dropout that leaves one player and so ends the game.
  for (const Case c : {Case{true, 3}, Case{false, 3}, Case{false, 2}}) {
    GameOptions options = Dealt(1);
    options.leaveAfter = 30;
    GameState made = MadeBy("host", c.seats, false, c.robotplay);
    auto game = ServerGame::Make("g", made, "1", 0.0, options);
    for (int32_t seat = 1; seat < c.seats; ++seat)
      game->Join(Person("p"), std::to_string(seat + 1), 0.0);
    ASSERT_TRUE(game->Started());
    const int32_t turn = game->State().gameTurn.gameturnindex;
    // Everyone but the last seat keeps polling.
    const int32_t silent = c.seats - 1;
    const std::string silentAccount = std::to_string(c.seats);
    double now = 0;
    // Steps of 0.5 are exact in binary, so the loop stops at exactly 29.5, half a second before
    // the silent seat reaches leaveAfter.
    while (now < 29.5) {
      now += 0.5;
      for (int32_t seat = 0; seat < silent; ++seat)
        game->Poll(std::to_string(seat + 1), now);
    }
    EXPECT_EQ(game->State().players.playerslist[silent].netdatalogin.status, 1);
    // Another player's poll is enough to mark the silent seat, without a Tick. The 30 seconds of
    // turn time plus the 2 of grace are not over yet, so the new turn number comes from the mark
    // and not from an automatic move.
    game->Poll("1", 30.0);
    const GameState& state = game->State();
    const Player& gone = state.players.playerslist[silent];
    EXPECT_EQ(gone.netdatalogin.status, 0);
    EXPECT_EQ(gone.dataplayer.playertype, PlayerType::CPU);
    EXPECT_GT(state.gameTurn.gameturnindex, turn) << "every device takes the mark as a new turn";
    const bool out = gone.datagamescore.resultat == ScoreResultat::outgame;
    EXPECT_EQ(out, !c.robotplay);
    if (!c.robotplay) {
      EXPECT_EQ(state.gameTurn.gameHistory.outindexorder.back(), silent);
    }
    EXPECT_EQ(game->Finished(), !c.robotplay && c.seats == 2);
    // In the two-seat game without bots the leaving also ends the game, and Finished is then
    // reported in place of SeatLeft.
    EXPECT_EQ(game->PostTurn(silentAccount, state, 30.0).refusal,
              game->Finished() ? Refusal::Finished : Refusal::SeatLeft);
  }
}

// With bots allowed the left seat plays on: the server moves it, and the other devices finish
// the game around it.
TEST(ServerGameLeave, TheBotPlaysOnForALeftPlayer) {
  auto game = ServerGame::Make("g", MadeBy("host", 2, false, true), "1", 0.0, Dealt(1));
  game->Join(Person("b"), "2", 0.0);
  // Closing a running game gives up the seat at once, with no wait for silence. As bots are
  // allowed, the seat turns into a bot and the game goes on.
  game->Close("2", 1.0);
  ASSERT_EQ(game->State().players.playerslist[1].dataplayer.playertype, PlayerType::CPU);
  ASSERT_FALSE(game->Finished());
  Device host = DeviceOf("1", 0);
  double now = 1.0;
  while (!game->Finished() && now < 5000) {
    now += 0.25;
    std::optional<GameState> view = game->Poll("1", now);
    ASSERT_TRUE(view);
    if (std::optional<GameState> post = host.Act(*view)) {
      Ruling ruling = game->PostTurn("1", *post, now);
      // A stale post is tolerated, since the host polls again in the next round and acts on the
      // newer state. Another reason for a refusal would be a failure.
      EXPECT_TRUE(ruling.Accepted() || ruling.refusal == Refusal::StaleTurn) << ruling.reason;
    }
  }
  EXPECT_TRUE(game->Finished());
  ExpectSoundHistory(*game);
}

// ---- The server's own steps ---------------------------------------------------------------

// A person alone with a bot who never moves: the server moves the bot and runs the round steps
// half a second into their turn, and makes the person's automatic Take or Pass two seconds
// after the turn time; the game still comes to an end.
TEST(ServerGameSteps, BotMovesRoundStepsAndTimeOuts) {
  int32_t leadTimeOuts = 0;
  for (int32_t game_number = 0; game_number < 6; ++game_number) {
    auto game =
        ServerGame::Make("g", MadeBy("host", 2, false, true), "1", 0.0, Dealt(game_number + 1));
    game->Tick(20.0);
    ASSERT_TRUE(game->Started());
    const int32_t turnTime = game->State().gameSettings.CountTimer();
    ASSERT_EQ(turnTime, 30);
    bool sawTimeOut = false, sawBot = false, sawRound = false;
    double now = 20.0;
    for (int32_t guard = 0; guard < 3000 && !game->Finished(); ++guard) {
      const GameState before = game->State();
      const double began = game->TurnStartedAt();
      const Player& onMove = before.players.playerslist[before.gameTurn.playerturnindex];
      // Both conditions are needed: during a round step the turn index may point at the person,
      // yet the step is the server's and falls due after half a second.
      const bool person = onMove.dataplayer.playertype == PlayerType::Online &&
                          before.gameTurn.gameturnevent == GameTurnEvent::turnplayers;
      // For a turn that began at 20.0 this gives 52.0 for the person, which is 30 seconds of turn
      // time and 2 more, and 20.5 for a bot or a round step.
      const double due = person ? began + turnTime + 2 : began + 0.5;
      // The person keeps polling, so he is not taken for gone.
      for (double poll = now + 1; poll < due - 0.05; poll += 1)
        game->Poll("1", poll);
      // A poll just before the deadline must change nothing and the one at the deadline must make
      // exactly one step, so both a step made early and two steps made at once are caught.
      game->Poll("1", due - 0.05);
      ASSERT_EQ(game->State().gameTurn.gameturnindex, before.gameTurn.gameturnindex)
          << "nothing before it is due";
      now = due;
      game->Poll("1", now);
      ASSERT_EQ(game->State().gameTurn.gameturnindex, before.gameTurn.gameturnindex + 1);
      const GameState& after = game->State();
      // An empty attack line on the person's turn means that he leads. There is nothing to take
      // and a leader may not pass, so the server has to lay a card for him.
      if (person && before.cardsonfield.fieldlist[0].Empty()) {
        // A leading attacker who lets the time pass plays the first card of his sorted hand.
        ASSERT_EQ(after.cardsonfield.fieldlist[0].Count(), 1);
        EXPECT_EQ(after.cardsonfield.fieldlist[0].cardslist[0],
                  before.cardsonfield.cardshandlist[0].cardslist.front());
        ++leadTimeOuts;
      }
      sawTimeOut |= person;
      sawBot |= !person && before.gameTurn.gameturnevent == GameTurnEvent::turnplayers;
      sawRound |= before.gameTurn.gameturnevent != GameTurnEvent::turnplayers;
    }
    EXPECT_TRUE(game->Finished());
    EXPECT_TRUE(sawTimeOut);
    EXPECT_TRUE(sawBot);
    EXPECT_TRUE(sawRound);
    ExpectSoundHistory(*game);
  }
  EXPECT_GT(leadTimeOuts, 0);
}

TEST(ServerGameSteps, AFinishedGameClosesAfterTheLastPolls) {
  Table table = Table::Full(2, 1);
  table.PlayOut();
  ASSERT_TRUE(table.game->Finished());
  // PlayOut stops once the game is finished, without a further round of polls, so the times below
  // are counted from the clock it leaves behind.
  const double end = table.now;
  table.game->Tick(end + 1);
  EXPECT_FALSE(table.game->Closed());
  ASSERT_TRUE(table.game->Poll("1", end + 2));
  EXPECT_EQ(table.game->Poll("1", end + 2)->gameTurn.gameFinishStatus.finishgame, 1);
  table.game->Tick(end + 6);
  EXPECT_FALSE(table.game->Closed()) << "seat 1 has not polled the end yet";
  table.game->Poll("2", end + 6);
  // Both seats have now polled the finished game, and the close follows at the next Tick. After
  // that a poll no longer gets a view.
  table.game->Tick(end + 6.5);
  EXPECT_TRUE(table.game->Closed());
  EXPECT_EQ(table.game->Poll("1", end + 7), std::nullopt);
}

// ---- What a poller sees -------------------------------------------------------------------

TEST(ServerGamePrivacy, TokensOfOtherSeatsAreHidden) {
  GameState made = MadeBy("host", 2);
  made.players.playerslist[0].netdatalogin.regtoken = "reg-1";
  made.players.playerslist[0].netdatalogin.gametoken = "game-1";
  auto game = ServerGame::Make("g", made, "1", 0.0);
  game->Join(Person("b", "2"), "2", 0.0);
  // Each account is paired with its own seat, and with two seats 1 - own is the other one, so the
  // check runs in both directions.
  for (const auto& [account, own] : std::map<std::string, int32_t>{{"1", 0}, {"2", 1}}) {
    const GameState view = *game->Poll(account, 1.0);
    const NetDataLogin& mine = view.players.playerslist[own].netdatalogin;
    const NetDataLogin& theirs = view.players.playerslist[1 - own].netdatalogin;
    EXPECT_EQ(mine.regtoken, "reg-" + account);
    EXPECT_EQ(mine.gametoken, "game-" + account);
    EXPECT_EQ(theirs.regtoken, "");
    EXPECT_EQ(theirs.gametoken, "");
  }
  // The tokens are blanked only in the views handed out. The stored state keeps them.
  EXPECT_EQ(game->State().players.playerslist[1].netdatalogin.regtoken, "reg-2");
}

} // namespace
} // namespace durak::games
