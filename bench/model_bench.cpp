// Cost of the rules engine's hot operations on a realistic position: four bots, 36 cards, a
// later round with cards on the table and the defender on move.

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "base/json.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "model/game_setup.h"
#include "model/turn_steps.h"

namespace durak {
namespace {

// ---- Hot operations on a mid-game position ---------------------------------------------------

bool TableHoldsThreeCards(const CoreController& core) {
  const CardsController& cards = core.cardsController;
  return cards.GetThrowline().Count() + cards.GetCoverline().Count() >= 3;
}

// Plays a seeded all-bot game through the turn steps until, after the first refill and with
// cards still in the deck, the defender is on move facing an uncovered card over a table of at
// least three cards. False when the game never reaches such a position.
bool PlayToMidGame(CoreController& core, uint64_t seed) {
  core.SetRandom(std::make_unique<SeededRandom>(seed));
  GameSettings& settings = core.gameState.gameSettings;
  settings.indexmaxplayers = 2;     // 4 seats
  settings.indexmaxcardsindeck = 2; // 36 cards
  settings.indexgametype = GameType::Single;
  setup::PrepareGame(core);
  GameState& state = core.gameState;
  for (Player& seat : state.players.playerslist)
    seat.dataplayer.playertype = PlayerType::CPU;
  int32_t refills = 0;
  for (int step = 0; step < 5000 && state.gameTurn.gameFinishStatus.finishgame == 0; ++step) {
    switch (state.gameTurn.gameturnevent) {
    case GameTurnEvent::endcircle:
      turn::EndCircle(core);
      break;
    case GameTurnEvent::dealcards:
      turn::DealCards(core, nullptr);
      ++refills;
      break;
    case GameTurnEvent::preparecards:
      turn::PrepareCards(core);
      break;
    default: {
      Player* onMove = core.playersController.GetCurrentlyTurnPlayer();
      if (!onMove) return false;
      if (refills >= 1 && !state.cardsonfield.deck.Empty() && TableHoldsThreeCards(core) &&
          onMove->datagamescore.turntype == PlayerTurnType::Cover &&
          core.cardsController.DifferenceLines() > 0) {
        return true;
      }
      core.logic.RunLogicTurn(*onMove, Logic::ActionType::TurnAI, [](const std::vector<Card>&) {});
      turn::SetTurn(core);
      break;
    }
    }
  }
  return false;
}

// One root holding the mid-game position, built once for all benchmarks.
class MidGame {
public:
  static MidGame& Get() {
    static MidGame instance;
    return instance;
  }

  bool ok = false;
  CoreController core;
  GameState position; // the position as built, for resetting after operations that change it

  Player& Defender() { return *core.playersController.GetCoverPlayer(); }
  Player& Attacker() { return *core.playersController.GetLastTurnPlayer(); }

  // Undoes one move on the position: the cards, the turn and the declarations, without
  // copying the seats' strings and statistics.
  void Reset() {
    GameState& state = core.gameState;
    state.cardsonfield = position.cardsonfield;
    state.gameTurn.playerturnindex = position.gameTurn.playerturnindex;
    state.gameTurn.playerlastturnindex = position.gameTurn.playerlastturnindex;
    state.gameTurn.gameturnevent = position.gameTurn.gameturnevent;
    for (size_t seat = 0; seat < state.players.playerslist.size(); ++seat) {
      DataGameScore& now = state.players.playerslist[seat].datagamescore;
      const DataGameScore& then = position.players.playerslist[seat].datagamescore;
      now.turntype = then.turntype;
      now.turnevent = then.turnevent;
    }
  }

private:
  MidGame() {
    for (uint64_t seed = 1; seed < 100 && !ok; ++seed)
      ok = PlayToMidGame(core, seed);
    position = core.gameState;
  }
};

MidGame* Position(benchmark::State& bench) {
  MidGame& mid = MidGame::Get();
  if (!mid.ok) {
    bench.SkipWithError("no seed reached a mid-game position");
    return nullptr;
  }
  mid.Reset();
  return &mid;
}

void BM_GetThrowCardsByTurnType_Attacker(benchmark::State& bench) {
  MidGame* mid = Position(bench);
  if (!mid) return;
  const Player& attacker = mid->Attacker();
  for (auto _ : bench) {
    benchmark::DoNotOptimize(mid->core.logic.GetThrowCardsByTurnType(attacker));
  }
}
BENCHMARK(BM_GetThrowCardsByTurnType_Attacker);

void BM_GetThrowCardsByTurnType_Defender(benchmark::State& bench) {
  MidGame* mid = Position(bench);
  if (!mid) return;
  const Player& defender = mid->Defender();
  for (auto _ : bench) {
    benchmark::DoNotOptimize(mid->core.logic.GetThrowCardsByTurnType(defender));
  }
}
BENCHMARK(BM_GetThrowCardsByTurnType_Defender);

void BM_CheckCover(benchmark::State& bench) {
  MidGame* mid = Position(bench);
  if (!mid) return;
  const Player& defender = mid->Defender();
  for (auto _ : bench)
    benchmark::DoNotOptimize(mid->core.logic.CheckCover(defender));
  // What the position holds, so the figures can be read against it.
  const CardsOnField& field = mid->core.gameState.cardsonfield;
  bench.counters["table"] = mid->core.cardsController.GetThrowline().Count() +
                            mid->core.cardsController.GetCoverline().Count();
  bench.counters["uncovered"] = mid->core.cardsController.DifferenceLines();
  bench.counters["hand"] = field.HandCount(defender.dataplayer.playerindex);
  bench.counters["deck"] = field.deck.Count();
}
BENCHMARK(BM_CheckCover);

// The reset that the benchmarks below include, on its own.
void BM_ResetPosition(benchmark::State& bench) {
  MidGame* mid = Position(bench);
  if (!mid) return;
  for (auto _ : bench) {
    mid->Reset();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ResetPosition);

void BM_MoveTurnToNextPlayer(benchmark::State& bench) {
  MidGame* mid = Position(bench);
  if (!mid) return;
  for (auto _ : bench) {
    mid->Reset();
    mid->core.playersController.MoveTurnToNextPlayer();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MoveTurnToNextPlayer);

void BM_RunLogicTurn(benchmark::State& bench) {
  MidGame* mid = Position(bench);
  if (!mid) return;
  mid->core.logic.ActiveLogic();
  size_t played = 0;
  const Logic::Response response = [&played](const std::vector<Card>& cards) {
    played += cards.size();
  };
  for (auto _ : bench) {
    mid->Reset();
    mid->core.logic.RunLogicTurn(mid->Defender(), Logic::ActionType::TurnAI, response);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(played);
}
BENCHMARK(BM_RunLogicTurn);

void BM_GameStateToText(benchmark::State& bench) {
  MidGame* mid = Position(bench);
  if (!mid) return;
  size_t bytes = 0;
  for (auto _ : bench) {
    std::string text = json::ToText(mid->core.gameState);
    bytes += text.size();
    benchmark::DoNotOptimize(text);
  }
  bench.SetBytesProcessed(static_cast<int64_t>(bytes));
  bench.counters["size"] = static_cast<double>(json::ToText(mid->core.gameState).size());
}
BENCHMARK(BM_GameStateToText);

void BM_GameStateFromText(benchmark::State& bench) {
  MidGame* mid = Position(bench);
  if (!mid) return;
  const std::string text = json::ToText(mid->core.gameState);
  GameState state;
  for (auto _ : bench) {
    if (!json::FromText(text, state)) {
      bench.SkipWithError("the written state does not read back");
      return;
    }
    benchmark::DoNotOptimize(state);
  }
  bench.SetBytesProcessed(static_cast<int64_t>(text.size() * bench.iterations()));
}
BENCHMARK(BM_GameStateFromText);

} // namespace
} // namespace durak
