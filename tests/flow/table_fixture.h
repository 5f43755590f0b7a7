#pragma once
// Headless tables for the flow tests: roots over a seeded random source and a memory or SQLite
// store, a view that tells when input opens, and seat 0 played the way a person plays it through
// the move input (the playable cards, the transfer-or-cover question, Pass and Take).

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/json.h"
#include "base/preference_store.h"
#include "base/random.h"
#include "flow/game_view.h"
#include "flow/headless_table.h"
#include "model/cards_conserved.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "model/game_setup.h"
#include "model/store_keys.h"
#include "model/turn_steps.h"
#include "temp_dir.h"

namespace durak::test {

struct Rules {
  int32_t deckIndex = 2; // into tables::arraycountcards
  int32_t seats = 2;
  int32_t trump = PlayerTrumpCount::One;
  int32_t throwall = PlayerTurnCount::All;
  bool reverce = false;

  void Apply(GameSettings& settings) const {
    settings.indexmaxcardsindeck = deckIndex;
    settings.indexmaxplayers = seats - tables::offsetindexplayer;
    settings.trumpcount = trump;
    settings.throwall = throwall;
    settings.reverce = reverce;
  }
  std::string Describe() const {
    return "deck " + std::to_string(tables::arraycountcards[deckIndex]) + ", seats " +
           std::to_string(seats) + ", trump " + std::to_string(trump) + ", throw " +
           std::to_string(throwall) + (reverce ? ", transfer" : "");
  }
};

// A root of its own, as the app builds it at start-up: seeded, over the preference file at
// `prefsPath`, a game type chosen. Without a file nothing is kept, as in the simulator: writing
// the saved stack at every move is most of the cost of a game.
inline std::unique_ptr<CoreController> MakeRoot(uint64_t seed, const std::string& prefsPath = "",
                                                int32_t gametype = GameType::Single) {
  auto core = std::make_unique<CoreController>();
  core->SetRandom(std::make_unique<SeededRandom>(seed));
  if (!prefsPath.empty()) {
    std::string error;
    auto prefs = SqlitePreferenceStore::Open(prefsPath, &error);
    if (!prefs) {
      ADD_FAILURE() << "cannot open " << prefsPath << ": " << error;
      std::abort();
    }
    core->SetPreferences(std::move(prefs));
  } else {
    core->saveController.enabled = false;
  }
  core->gameState.gameSettings.indexgametype = gametype;
  return core;
}

// What the preference file holds under `key` now, read through a connection of its own.
inline std::optional<std::string> StoredText(const std::string& prefsPath, std::string_view key) {
  auto prefs = SqlitePreferenceStore::Open(prefsPath, nullptr);
  if (!prefs || !prefs->HasKey(key)) return std::nullopt;
  return prefs->GetString(key);
}

inline std::optional<GameStateSaves> StoredStack(const std::string& prefsPath, int32_t gametype) {
  const std::optional<std::string> text = StoredText(prefsPath, storekeys::SaveStatesKey(gametype));
  if (!text) return std::nullopt;
  GameStateSaves stack;
  if (!json::FromText(*text, stack)) {
    ADD_FAILURE() << "stored stack does not parse";
    return std::nullopt;
  }
  return stack;
}

// The view as far as the tests need it: whether input is open, and when it last opened or closed
// on the table's clock.
class TableWatch : public GameView {
public:
  explicit TableWatch(const Loop& loop) : loop_(loop) {}

  void OpenInput() override {
    inputOpen = true;
    ++opened;
    openedAt = loop_.Time();
  }
  void CloseInput() override {
    if (inputOpen) closedAt = loop_.Time();
    inputOpen = false;
  }

  bool inputOpen = false;
  int32_t opened = 0;
  double openedAt = -1;
  double closedAt = -1;

private:
  const Loop& loop_;
};

// Seat 0 played as a person plays it: a press on one of the playable cards and its release, with
// the transfer-or-cover question answered at random, and now and then Pass or Take instead.
class Person {
public:
  Person(CoreController& core, GameController& game, uint64_t seed, int32_t buttonPercent = 15)
      : core_(core), game_(game), random_(seed), buttonPercent_(buttonPercent) {}

  // One action of the player on move, whose input is open.
  void Move() {
    Player* player = core_.playersController.GetCurrentlyTurnPlayer();
    ASSERT_NE(player, nullptr);
    const bool defender = player->datagamescore.turntype == PlayerTurnType::Cover;
    std::vector<Card> playable = core_.logic.GetThrowCardsByTurnType(*player);
    if (playable.empty() || Percent() < buttonPercent_) {
      if (defender) {
        ++takes;
        game_.ActionTake();
      } else {
        ++passes;
        game_.ActionPass();
      }
      return;
    }
    const Card picked = playable[random_() % playable.size()];
    const std::optional<Card> card = core_.cardsController.GetCard(picked.cardindex);
    ASSERT_TRUE(card.has_value());
    const std::vector<Card> one{*card};
    const int32_t seat = player->dataplayer.playerindex;
    const int32_t handBefore = core_.gameState.cardsonfield.HandCount(seat);

    CardsController& cards = core_.cardsController;
    bool transfer = false;
    if (core_.gameState.gameSettings.reverce && cards.CheckCardOfReverce(one)) {
      transfer = true;
      if (cards.CheckCardOfReverceTrump(one)) {
        // The question: transfer or cover.
        ++asked;
        transfer = random_() % 2 == 0;
      }
    }
    if (transfer) {
      ++transfers;
      turn::Transfer(core_, *player, one);
      // The card goes out as an attack, and the next seat in the game defends.
      EXPECT_EQ(player->datagamescore.turntype, PlayerTurnType::Throw);
      EXPECT_TRUE(cards.GetThrowline().Contains(card->cardindex));
      EXPECT_TRUE(cards.GetCoverline().Empty());
    } else {
      ++plays;
      turn::PlayCards(core_, *player, one);
      const Cards& line = defender ? cards.GetCoverline() : cards.GetThrowline();
      EXPECT_TRUE(line.Contains(card->cardindex)) << (defender ? "cover" : "attack");
    }
    EXPECT_EQ(core_.gameState.cardsonfield.HandCount(seat), handBefore - 1);
    if (player->datagamescore.turntype == PlayerTurnType::Cover ||
        player->datagamescore.turntype == PlayerTurnType::Throw) {
      game_.ActionSetTurn(true);
    }
  }

  int32_t plays = 0, transfers = 0, asked = 0, passes = 0, takes = 0;

private:
  int32_t Percent() { return static_cast<int32_t>(random_() % 100); }

  CoreController& core_;
  GameController& game_;
  std::mt19937_64 random_;
  int32_t buttonPercent_;
};

// Runs the table from event to event until the game is over, letting the person act whenever
// input is open; true when the game ended. Without a turn time nothing may move while the person
// decides.
inline bool PlayToEnd(HeadlessTable& table, TableWatch& watch, Person* person,
                      int64_t maxSteps = 500000) {
  CoreController& core = *table.game().coreController;
  for (int64_t i = 0; i < maxSteps && !table.game().GameOver(); ++i) {
    if (watch.inputOpen && person) {
      if (core.gameState.gameSettings.CountTimer() == 0) {
        EXPECT_TRUE(table.loop().Idle()) << "something is due while the person decides";
      }
      person->Move();
      if (::testing::Test::HasFatalFailure()) return false;
    } else if (!table.loop().StepToNextEvent()) {
      break;
    }
  }
  return table.game().GameOver();
}

// The menu's "Continue": a fresh root over the same preference file, the counters of a new game
// reset, the Single stack loaded.
inline std::unique_ptr<CoreController> ResumeRoot(uint64_t seed, const std::string& prefsPath) {
  auto core = MakeRoot(seed, prefsPath);
  setup::ResetCounters(*core);
  return core;
}

} // namespace durak::test
