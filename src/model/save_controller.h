#pragma once
// Reads and writes the device's records in the preference store: device settings, coins, bonus,
// the setup choices per game type and the stack of saved game states per game type. The keys are
// listed in model/store_keys.h. Every write is followed by a write-now of the store.

#include <cstdint>
#include <string>
#include <vector>

#include "base/app_version.h"
#include "model/game_state.h"
#include "model/strong_bot.h"

namespace durak {

class CoreController;

// The saved-state stack of one game type; the last entry is the newest.
struct GameStateSaves {
  std::string ver;
  std::vector<GameState> gameStatesSaveList;

  friend bool operator==(const GameStateSaves&, const GameStateSaves&) = default;
  static void Fields(auto& self, auto&& field) {
    field("ver", self.ver);
    field("gameStatesSaveList", self.gameStatesSaveList);
  }
};

class SaveController {
public:
  CoreController* coreController = nullptr;
  GameStateSaves gameStateSaves;
  // The version text written with every stack; a stack with another one is not resumed.
  std::string version = AppVersion();
  // Game states and results are kept in the preference store; a simulator that plays games by
  // the thousand and keeps nothing turns this off.
  bool enabled = true;

  // The device settings under "configsystem"; the password and the sign-in token go to the
  // credential store instead. Load returns whether a record was read (and then replaces the
  // in-memory one); Save returns whether everything was stored.
  bool ConfigSave();
  bool ConfigLoad();
  // The device's guest account (id and sign-in token) in the credential store; Load gives empty
  // fields when there is none. Save returns whether it is durable.
  bool GuestSave(const NetDataLogin& guest);
  NetDataLogin GuestLoad() const;
  // The coin balance under "shop"; Load copies the stored coins.
  bool ShopSave();
  bool ShopLoad();
  // Bonus coins of the current game type and language.
  bool BonusSave();
  bool BonusLoad();
  // The game settings under the key of their game type. Load reads those stored for `gametype`
  // and replaces the whole record with them.
  bool GameSettingsSave();
  bool GameSettingsLoad(int32_t gametype);
  // The level of the bots chosen at setup; Load gives Normal unless Strong was stored.
  bool BotLevelSave(BotLevel level);
  BotLevel BotLevelLoad() const;

  // Pushes the current game state, keeping at most `maxload` entries.
  void GameStateAddSave(int32_t maxload);
  // Whether `gametype` has a stack of this version with at least one entry.
  bool GameStateCheck(int32_t gametype) const;
  // Makes the stack stored for `gametype` the in-memory one and its newest entry the game state;
  // true when a stack was read.
  bool GameStateLoad(int32_t gametype);
  // Steps back one saved state when the stack holds more than one.
  void GameStateBack();
  bool GameStateCheckBack() const;
  // Forgets the stack of `gametype`, or of every game type.
  void GameStateErase(int32_t gametype);
  void GameStateEraseAll();

private:
  int32_t CurrentGameType() const;
  void WriteStack(int32_t gametype);
  // Makes `password` and `regtoken` the stored secrets; true when they are durable.
  bool StoreCredentials(const std::string& password, const std::string& regtoken);
};

} // namespace durak
