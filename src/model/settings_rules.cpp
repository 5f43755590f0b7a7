/*
 * Holds game settings to one set of limits in two ways: FindSettingsFault reports the first breach
 * and changes nothing, while KeepSettingsPlayable forces each value into range. Both deal with the
 * player and deck indexes before comparing deck size with player count, so that comparison works
 * on indexes already in range.
 */
#include "model/settings_rules.h"

#include <algorithm>

namespace durak::settings_rules {

namespace {

int32_t Last(size_t size) {
  return static_cast<int32_t>(size) - 1;
}

bool Within(int32_t value, int32_t count) {
  return value >= 0 && value < count;
}

} // namespace

int32_t DeckFor(int32_t players) {
  const auto& decks = tables::arraycountcards;
  for (size_t k = 0; k < decks.size(); ++k) {
    // Four players need 24 cards and six need 36. The first sufficient entry wins, so the result
    // follows the order of the table.
    if (decks[k] >= players * kCardsInHand) return static_cast<int32_t>(k);
  }
  return Last(decks.size());
}

std::optional<std::string> FindSettingsFault(const GameSettings& settings) {
  // Two to six players make five choices, so indexes 0 to 4 pass.
  if (!Within(settings.indexmaxplayers, kMaxPlayers - kMinPlayers + 1))
    return "indexmaxplayers out of range";
  if (!Within(settings.indexmaxcardsindeck, static_cast<int32_t>(tables::arraycountcards.size())))
    return "indexmaxcardsindeck out of range";
  if (settings.maxcardsinhand != kCardsInHand) return "maxcardsinhand is not six";
  if (settings.maxcardsdistribution < 1 || settings.maxcardsdistribution > kCardsInHand)
    return "maxcardsdistribution out of range";
  // Two indexes can each be in range and still not fit together: six players need a deck of at
  // least 36 cards.
  if (settings.MaxCardsDeck() < kCardsInHand * settings.MaxPlayers())
    return "the deck cannot deal every hand in full";
  if (!Within(settings.indextimerstarted, static_cast<int32_t>(tables::timerlist.size())))
    return "indextimerstarted out of range";
  if (!Within(settings.indexlevelbot, kBotLevels)) return "indexlevelbot out of range";
  if (!Within(settings.throwall, kThrowRules)) return "throwall out of range";
  if (!Within(settings.trumpcount, kTrumpModes)) return "trumpcount out of range";
  return std::nullopt;
}

void KeepSettingsPlayable(GameSettings& settings) {
  settings.indexmaxplayers = std::clamp(settings.indexmaxplayers, 0, kMaxPlayers - kMinPlayers);
  settings.indexmaxcardsindeck =
      std::clamp(settings.indexmaxcardsindeck, 0, Last(tables::arraycountcards.size()));
  settings.maxcardsinhand = kCardsInHand;
  settings.maxcardsdistribution = std::clamp(settings.maxcardsdistribution, 1, kCardsInHand);
  settings.indextimerstarted =
      std::clamp(settings.indextimerstarted, 0, Last(tables::timerlist.size()));
  settings.indexlevelbot = std::clamp(settings.indexlevelbot, 0, kBotLevels - 1);
  settings.throwall = std::clamp(settings.throwall, 0, kThrowRules - 1);
  settings.trumpcount = std::clamp(settings.trumpcount, 0, kTrumpModes - 1);
  // This comes after the clamps because it reads both clamped indexes. A deck that is too small
  // gives way to the player count, and one that is large enough is kept as chosen.
  if (settings.MaxCardsDeck() < kCardsInHand * settings.MaxPlayers())
    settings.indexmaxcardsindeck = DeckFor(settings.MaxPlayers());
}

} // namespace durak::settings_rules
