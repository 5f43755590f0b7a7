#pragma once
// The root of the model: the game state, the device records, the person on this device and the
// rule objects. A root can be constructed freely (the server builds one per game it evaluates);
// the app shares one through CoreBuild(). Controllers reach their root only through their
// `coreController` back reference.

#include <memory>

#include "base/credential_store.h"
#include "base/log.h"
#include "base/preference_store.h"
#include "base/random.h"
#include "model/cards_controller.h"
#include "model/device.h"
#include "model/game_state.h"
#include "model/logic.h"
#include "model/players_controller.h"
#include "model/save_controller.h"
#include "model/score_controller.h"
#include "model/server_controller.h"
#include "model/tables.h"

namespace durak {

class CoreController {
public:
  static constexpr const auto& arraycountcards = tables::arraycountcards;
  static constexpr int32_t offsetindexplayer = tables::offsetindexplayer;
  static constexpr int32_t coefficientField = tables::coefficientField;
  static constexpr const auto& timerlist = tables::timerlist;

  // A root with its own random source (seeded from the system) and in-memory stores.
  CoreController();
  CoreController(const CoreController&) = delete;
  CoreController& operator=(const CoreController&) = delete;

  // The app's shared root, created on the first call.
  static CoreController& CoreBuild();

  GameState gameState;
  ConfigSystem configSystem;
  GameShop gameShop;
  GameBonus gameBonus;
  Player localplayer;
  PlayersController playersController;
  CardsController cardsController;
  ScoreController scoreController;
  SaveController saveController;
  Logic logic;
  ServerController serverController;
  FlagsLocal flagslocal;

  // Services of the platform that the rules draw on.
  Random& random() { return *random_; }
  PreferenceStore& preferences() { return *preferences_; }
  CredentialStore& credentials() { return *credentials_; }
  Log& log() { return log_; }
  void SetRandom(std::unique_ptr<Random> random) { random_ = std::move(random); }
  void SetPreferences(std::unique_ptr<PreferenceStore> store) { preferences_ = std::move(store); }
  void SetCredentials(std::unique_ptr<CredentialStore> store) { credentials_ = std::move(store); }

private:
  std::unique_ptr<Random> random_;
  std::unique_ptr<PreferenceStore> preferences_;
  std::unique_ptr<CredentialStore> credentials_;
  Log log_;
};

} // namespace durak
