/*
 * Moves the device's lasting data between the core controller and two stores: secrets go to the
 * credential store, and settings, shop, bonus and saved games go to the preference store. Most
 * records are kept as JSON text under a key, some of which depend on the game type or language, so
 * the current settings must be right before such a call. Saved games also form a stack in memory,
 * which GameStateAddSave grows and GameStateBack steps down, each rewriting the stored copy.
 * Saving methods that return bool report whether the data was written.
 */
#include "model/save_controller.h"

#include "base/json.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "model/store_keys.h"
#include "model/stored_record.h"

namespace durak {

namespace {

// Stores `record` under `key` and writes the store at once.
template <class T> bool StoreRecord(PreferenceStore& prefs, std::string_view key, const T& record) {
  prefs.SetString(key, json::ToText(record));
  return prefs.Save();
}

// An empty value means "none": the secret is removed rather than stored empty.
bool PutSecret(CredentialStore& store, std::string_view name, const std::string& value) {
  // A missing secret counts as empty here, so clearing one that does not exist succeeds without
  // touching the store.
  if (store.Get(name).value_or(std::string()) == value) return true;
  return value.empty() ? store.Delete(name) : store.Set(name, value);
}

} // namespace

int32_t SaveController::CurrentGameType() const {
  return coreController->gameState.gameSettings.indexgametype;
}

bool SaveController::StoreCredentials(const std::string& password, const std::string& regtoken) {
  CredentialStore& store = coreController->credentials();
  // Both results are collected before they are combined, so a failure with the first secret does
  // not keep the second from being tried.
  const bool password_put = PutSecret(store, credentialkeys::kPassword, password);
  const bool regtoken_put = PutSecret(store, credentialkeys::kRegToken, regtoken);
  return store.Save() && password_put && regtoken_put;
}

bool SaveController::ConfigSave() {
  PreferenceStore& prefs = coreController->preferences();
  const ConfigSystem& config = coreController->configSystem;
  const bool secretsKept = StoreCredentials(config.password, config.regtoken);
  // Only this copy loses the secrets; the running configuration goes on using them.
  ConfigSystem stored = config;
  stored.password.clear();
  stored.regtoken.clear();
  if (!secretsKept) {
    coreController->log().Write("save: the credential store was not written");
    // Secrets an older version left in the stored record stay there until they can be moved.
    ConfigSystem previous;
    if (LoadStoredRecord(prefs, storekeys::kConfigSystem, previous)) {
      stored.password = previous.password;
      stored.regtoken = previous.regtoken;
    }
  }
  // The record is written first, so the other settings are stored even when the secrets were not,
  // and the caller still gets false.
  return StoreRecord(prefs, storekeys::kConfigSystem, stored) && secretsKept;
}

bool SaveController::ConfigLoad() {
  PreferenceStore& prefs = coreController->preferences();
  // Reading into a local record leaves the current configuration untouched when nothing can be
  // loaded.
  ConfigSystem loaded;
  if (!LoadStoredRecord(prefs, storekeys::kConfigSystem, loaded)) return false;
  if (!loaded.password.empty() || !loaded.regtoken.empty()) {
    // A record from before the credential store: its values are the ones to keep. The record
    // loses them only once the credential store holds them.
    if (StoreCredentials(loaded.password, loaded.regtoken)) {
      // The stripped copy goes to the store, while `loaded` keeps its secrets for the assignment
      // at the end.
      ConfigSystem stripped = loaded;
      stripped.password.clear();
      stripped.regtoken.clear();
      StoreRecord(prefs, storekeys::kConfigSystem, stripped);
      coreController->log().Write("save: credentials moved out of the stored settings");
    } else {
      coreController->log().Write("save: the credential store was not written");
    }
  } else {
    const CredentialStore& store = coreController->credentials();
    loaded.password = store.Get(credentialkeys::kPassword).value_or(std::string());
    loaded.regtoken = store.Get(credentialkeys::kRegToken).value_or(std::string());
  }
  coreController->configSystem = std::move(loaded);
  return true;
}

bool SaveController::GuestSave(const NetDataLogin& guest) {
  CredentialStore& store = coreController->credentials();
  const bool index_put = PutSecret(store, credentialkeys::kGuestNetIndex, guest.netindex);
  const bool token_put = PutSecret(store, credentialkeys::kGuestRegToken, guest.regtoken);
  return store.Save() && index_put && token_put;
}

// Only these two members are kept on the device; the rest have the defaults of NetDataLogin, so
// status is 1.
NetDataLogin SaveController::GuestLoad() const {
  const CredentialStore& store = coreController->credentials();
  NetDataLogin guest;
  guest.netindex = store.Get(credentialkeys::kGuestNetIndex).value_or(std::string());
  guest.regtoken = store.Get(credentialkeys::kGuestRegToken).value_or(std::string());
  return guest;
}

bool SaveController::ShopSave() {
  return StoreRecord(coreController->preferences(), storekeys::kShop, coreController->gameShop);
}

bool SaveController::ShopLoad() {
  GameShop stored;
  if (!LoadStoredRecord(coreController->preferences(), storekeys::kShop, stored)) return false;
  // Only the coins are taken over; everything else in the live gameShop stays as it was.
  coreController->gameShop.coin = stored.coin;
  return true;
}

bool SaveController::BotLevelSave(BotLevel level) {
  PreferenceStore& store = coreController->preferences();
  store.SetInt(storekeys::kBotLevel, static_cast<int32_t>(level));
  return store.Save();
}

BotLevel SaveController::BotLevelLoad() const {
  // Any stored number other than that of Strong reads as Normal, so an unknown level does no more
  // than fall back.
  return coreController->preferences().GetInt(storekeys::kBotLevel) ==
                 static_cast<int32_t>(BotLevel::Strong)
             ? BotLevel::Strong
             : BotLevel::Normal;
}

bool SaveController::BonusSave() {
  const GameSettings& settings = coreController->gameState.gameSettings;
  // Each pair of game type and language has its own bonus record. BonusLoad builds the same key
  // from the live settings, so they must be set before it is called.
  return StoreRecord(coreController->preferences(),
                     storekeys::BonusKey(settings.indexgametype, settings.indexlanguage),
                     coreController->gameBonus);
}

bool SaveController::BonusLoad() {
  const GameSettings& settings = coreController->gameState.gameSettings;
  return LoadStoredRecord(coreController->preferences(),
                          storekeys::BonusKey(settings.indexgametype, settings.indexlanguage),
                          coreController->gameBonus);
}

bool SaveController::GameSettingsSave() {
  return StoreRecord(coreController->preferences(), storekeys::GameSettingsKey(CurrentGameType()),
                     coreController->gameState.gameSettings);
}

// The type comes from the caller because the live settings, which would otherwise name it, are
// what this call replaces.
bool SaveController::GameSettingsLoad(int32_t gametype) {
  return LoadStoredRecord(coreController->preferences(), storekeys::GameSettingsKey(gametype),
                          coreController->gameState.gameSettings);
}

void SaveController::WriteStack(int32_t gametype) {
  // The stack has always been stored this way: it once held the live game state itself, N times
  // over, so every stored entry is the game state as it is at the moment of writing. The copies
  // kept in memory (values at push time) serve only GameStateBack.
  GameStateSaves stored;
  stored.ver = gameStateSaves.ver;
  // Keeps the depth but not the history: with three saves in memory, three copies of the present
  // state are written.
  stored.gameStatesSaveList.assign(gameStateSaves.gameStatesSaveList.size(),
                                   coreController->gameState);
  StoreRecord(coreController->preferences(), storekeys::SaveStatesKey(gametype), stored);
}

// Pushes a copy of the present state and drops the oldest one beyond maxload: with a limit of 3,
// the fourth save removes the first. At most one entry goes per call, so a lowered limit is
// reached only over several saves.
void SaveController::GameStateAddSave(int32_t maxload) {
  if (!enabled) return;
  const int32_t gametype = CurrentGameType();
  std::vector<GameState>& list = gameStateSaves.gameStatesSaveList;
  list.push_back(coreController->gameState);
  // The cast keeps the comparison signed; against an unsigned size a negative maxload would turn
  // into a huge limit.
  if (static_cast<int64_t>(list.size()) > maxload) list.erase(list.begin());
  gameStateSaves.ver = version;
  WriteStack(gametype);
}

// Reads into a temporary, so the stack in memory is not disturbed. GameStateLoad does not compare
// ver, so ask here first when the version matters.
bool SaveController::GameStateCheck(int32_t gametype) const {
  GameStateSaves stored;
  return LoadStoredRecord(coreController->preferences(), storekeys::SaveStatesKey(gametype),
                          stored) &&
         stored.ver == version && !stored.gameStatesSaveList.empty();
}

bool SaveController::GameStateLoad(int32_t gametype) {
  GameStateSaves stored;
  if (!LoadStoredRecord(coreController->preferences(), storekeys::SaveStatesKey(gametype),
                        stored)) {
    return false;
  }
  gameStateSaves = std::move(stored);
  // An empty stored stack still counts as loaded, but then the live game state stays as it is.
  if (!gameStateSaves.gameStatesSaveList.empty()) {
    coreController->gameState = gameStateSaves.gameStatesSaveList.back();
  }
  return true;
}

// The top of the stack is the present state, so it is dropped and the one below restored: from A,
// B, C the game returns to B and A, B remain. A single entry has nothing below it and is left
// alone.
void SaveController::GameStateBack() {
  std::vector<GameState>& list = gameStateSaves.gameStatesSaveList;
  if (list.size() <= 1) return;
  // Read before the state is replaced, so the stack is written under the key of the game being
  // played.
  const int32_t gametype = CurrentGameType();
  list.pop_back();
  coreController->gameState = list.back();
  WriteStack(gametype);
}

bool SaveController::GameStateCheckBack() const {
  return gameStateSaves.gameStatesSaveList.size() > 1;
}

// Clears the stack in memory as well, so GameStateCheckBack answers false afterwards. Unlike
// GameStateEraseAll it does nothing while saving is disabled.
void SaveController::GameStateErase(int32_t gametype) {
  if (!enabled) return;
  PreferenceStore& prefs = coreController->preferences();
  prefs.DeleteKey(storekeys::SaveStatesKey(gametype));
  prefs.Save();
  gameStateSaves.gameStatesSaveList.clear();
}

void SaveController::GameStateEraseAll() {
  PreferenceStore& prefs = coreController->preferences();
  for (int32_t gametype = 0; gametype < GameType::Count; ++gametype) {
    prefs.DeleteKey(storekeys::SaveStatesKey(gametype));
  }
  // One write after the loop covers the deletions for all game types.
  prefs.Save();
  gameStateSaves.gameStatesSaveList.clear();
}

} // namespace durak
