#pragma once
// A seeded single game with every seat a bot, dealt and ready to begin, for the tests that play
// bots through the rules engine.

#include <cstdint>
#include <memory>

#include "base/random.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "model/game_setup.h"

namespace durak::test {

// Deals `players` seats on 36 cards from `seed`, the attack passed on when `reverce`, every seat
// a bot and nothing saved; ServerSendBegin starts the game.
inline void DealBotGame(CoreController& core, int32_t players, bool reverce, uint64_t seed) {
  core.SetRandom(std::make_unique<SeededRandom>(seed));
  core.saveController.enabled = false;
  GameSettings& settings = core.gameState.gameSettings;
  settings.indexgametype = GameType::Single;
  settings.indexmaxplayers = players - 2;
  settings.indexmaxcardsindeck = 2; // 36 cards
  settings.reverce = reverce;
  setup::PrepareGame(core);
  setup::AllBots(core);
}

} // namespace durak::test
