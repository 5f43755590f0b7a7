#pragma once
// Every key of the preference store, in one list. A key is a fixed text, or a fixed prefix
// followed by decimal numbers.

#include <cstdint>
#include <string>
#include <string_view>

namespace durak::storekeys {

// Device settings (ConfigSystem), without the credentials.
inline constexpr std::string_view kConfigSystem = "configsystem";
// The coin balance (GameShop).
inline constexpr std::string_view kShop = "shop";
// Bonus coins (GameBonus): prefix + game type + "_" + language.
inline constexpr std::string_view kBonusPrefix = "bonus_";
// The setup panel's choices (GameSettings): prefix + game type.
inline constexpr std::string_view kGameSettingsPrefix = "gamesettings_";
// Integer: the level of the bots chosen at setup, 0 normal, 1 strong.
inline constexpr std::string_view kBotLevel = "botlevel";
// The saved-state stack (GameStateSaves): prefix + game type.
inline constexpr std::string_view kSaveStatesPrefix = "savestates_";
// The local list of best players (ScoreController::BestPlayers).
inline constexpr std::string_view kLocalScore = "localscore_";
// Integer: coins to add at the next start; written from outside the app.
inline constexpr std::string_view kAddTry = "add_try";
// Texts handed over from outside for the next sign-in; "0" means none.
inline constexpr std::string_view kEnterLogin = "enterlogin";
inline constexpr std::string_view kEnterPassword = "enterpassword";
// Integers: the chosen theme entries.
inline constexpr std::string_view kThemeIndexBg = "themsindexbg";
inline constexpr std::string_view kThemeIndexButton = "themsindexbutton";
inline constexpr std::string_view kThemeIndexActButton = "themsindexactbutton";
inline constexpr std::string_view kThemeIndexFillCells = "themeindexfillcells";
inline constexpr std::string_view kThemeIndexFillWating = "themeindexfillwating";
inline constexpr std::string_view kThemeIndexSizeWords = "themeindexsizewords";

inline std::string BonusKey(int32_t gametype, int32_t language) {
  return std::string(kBonusPrefix) + std::to_string(gametype) + "_" + std::to_string(language);
}
inline std::string GameSettingsKey(int32_t gametype) {
  return std::string(kGameSettingsPrefix) + std::to_string(gametype);
}
inline std::string SaveStatesKey(int32_t gametype) {
  return std::string(kSaveStatesPrefix) + std::to_string(gametype);
}

} // namespace durak::storekeys

namespace durak::credentialkeys {

// Names in the credential store of the two secret fields of ConfigSystem.
inline constexpr std::string_view kPassword = "password";
inline constexpr std::string_view kRegToken = "regtoken";
// The device's own guest account: its id and its sign-in token, so that the person comes back to
// the same account (and scores) however often he leaves online play or restarts the app.
inline constexpr std::string_view kGuestNetIndex = "guestnetindex";
inline constexpr std::string_view kGuestRegToken = "guestregtoken";

} // namespace durak::credentialkeys
