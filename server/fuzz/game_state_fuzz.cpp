// libFuzzer target for a posted turn: any bytes as the "data" field of gameturn.php, read into a
// GameState as the server reads it and judged by the referee against a game in progress, for
// every seat. Nothing may crash, and nothing but a legal step may be accepted.
//
// The game is dealt from a fixed seed, so a crashing input reproduces. With DURAK_FUZZ_SEEDS set
// to a directory, the target first writes its game and every honest post from it there (how the
// checked-in corpus was made).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/random.h"
#include "games/referee.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "model/game_setup.h"
#include "model/turn_steps.h"

namespace {

using namespace durak;
using namespace durak::games;

struct Game {
  GameState stored;
  RepeatedPositions positions;
  std::vector<std::string> accounts; // by seat
  HiddenNumbers hidden{fairdeal::Seed{}, "7"};
};

int32_t SeatOnMove(const Game& game) {
  for (int32_t seat = 0; seat < game.stored.players.Count(); ++seat) {
    if (!Referee(game.stored, game.positions).StepsOf(seat).empty()) return seat;
  }
  return -1;
}

// A four-seat transfer game of persons, dealt as the server deals it, a few turns in.
Game MakeGame() {
  Game game;
  CoreController core;
  core.SetRandom(std::make_unique<SeededRandom>(20240611));
  core.configSystem.systemlanguage = 1;
  GameState& state = core.gameState;
  state.gameSettings.indexgametype = GameType::Net;
  state.gameSettings.indexmaxplayers = 2;
  state.gameSettings.indextimerstarted = 2;
  state.gameSettings.reverce = true;
  for (int32_t seat = 0; seat < 4; ++seat) {
    Player& player = state.players.AddNew();
    player.dataplayer.playerindex = seat;
    player.dataplayer.playertype = PlayerType::Online;
    player.dataplayer.playername = "p" + std::to_string(seat);
    player.netdatalogin.netindex = std::to_string(seat + 1);
    player.netdatalogin.status = PlayerNetStatus::ingame;
    player.datagamescore.resultat = ScoreResultat::ingame;
    game.accounts.push_back(player.netdatalogin.netindex);
  }
  setup::ResetCounters(core);
  turn::PrepareFirstTurn(core);
  state.gameTurn.gameturnindex = 1;
  state.gameTurn.netindex = "7";
  CanonicaliseHands(state);
  game.stored = state;
  for (int32_t turn = 0; turn < 5; ++turn) {
    const int32_t seat = SeatOnMove(game);
    if (seat < 0) break;
    Referee referee(game.stored, game.positions);
    const Step step = referee.StepsOf(seat).front();
    Referee::Outcome outcome = referee.Apply(step);
    if (outcome.positions) game.positions = *outcome.positions;
    game.stored = outcome.state;
  }
  return game;
}

const Game& TheGame() {
  static const Game game = MakeGame();
  return game;
}

void WriteSeeds(const std::string& dir) {
  const Game& game = TheGame();
  int32_t count = 0;
  auto write = [&](const GameState& state) {
    std::ofstream(dir + "/seed-" + std::to_string(count++) + ".json") << json::ToText(state);
  };
  write(game.stored);
  for (int32_t seat = 0; seat < game.stored.players.Count(); ++seat) {
    Referee referee(game.stored, game.positions);
    for (const Step& step : referee.StepsOf(seat)) {
      // As the device posts it: its own view, at the stored turn number.
      GameState post = games::MaskedForSeat(referee.Apply(step).state, seat, game.hidden, false);
      post.gameTurn.gameturnindex = game.stored.gameTurn.gameturnindex;
      write(post);
    }
  }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* dir = std::getenv("DURAK_FUZZ_SEEDS")) WriteSeeds(dir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  GameState posted;
  if (!json::FromText(text, posted)) return 0;
  const Game& game = TheGame();
  for (const std::string& account : game.accounts) {
    Referee referee(game.stored, game.positions);
    const Ruling ruling = referee.Judge(account, posted, game.hidden);
    if (ruling.Accepted() &&
        ruling.state.gameTurn.gameturnindex != game.stored.gameTurn.gameturnindex + 1) {
      std::abort();
    }
  }
  // Somebody without a seat never gets a post in.
  if (Referee(game.stored, game.positions).Judge("99", posted, game.hidden).Accepted()) {
    std::abort();
  }
  return 0;
}
