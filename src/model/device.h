/*
 * Holds the device's settings, coin counts and running-game flags as plain data with no logic of
 * its own. ConfigSystem, GameShop and GameBonus each pair a member-by-member equality with a
 * Fields walk that hands a callback every member under a fixed name; FlagsLocal has neither.
 * setup::PrepareGame takes the seat names from ConfigSystem, and setup::ResetCounters resets flags
 * in FlagsLocal before a new game.
 */
#pragma once
// Records that belong to the device rather than to a game.

#include <cstdint>
#include <string>
#include <vector>

namespace durak {

struct ConfigSystem {
  bool sfx = false;
  bool music = false;
  bool vibro = false;
  bool robotistopscore = true;
  int32_t sortplayercards = 0;
  int32_t boardbgcolor = 0;
  // Entry i names seat i; a seat beyond the end of the list keeps the name it has.
  std::vector<std::string> playernames;
  int32_t limitplayers = 6;
  int32_t limitsaves = 2;
  bool startselectlang = true;
  int32_t systemlanguage = 0;
  int32_t indexfieldselectdefault = 0;
  std::string regtoken;
  std::string login;
  std::string password;
  int32_t selectshirt = 0;
  int32_t selectface = 0;

  friend bool operator==(const ConfigSystem&, const ConfigSystem&) = default;
  // Since `self` is deduced, one walk serves const and mutable records. A member added above must
  // be added here too: the defaulted equality picks it up by itself, this list does not.
  static void Fields(auto& self, auto&& field) {
    field("sfx", self.sfx);
    field("music", self.music);
    field("vibro", self.vibro);
    field("robotistopscore", self.robotistopscore);
    field("sortplayercards", self.sortplayercards);
    field("boardbgcolor", self.boardbgcolor);
    field("playernames", self.playernames);
    field("limitplayers", self.limitplayers);
    field("limitsaves", self.limitsaves);
    field("startselectlang", self.startselectlang);
    field("systemlanguage", self.systemlanguage);
    field("indexfieldselectdefault", self.indexfieldselectdefault);
    field("regtoken", self.regtoken);
    field("login", self.login);
    field("password", self.password);
    field("selectshirt", self.selectshirt);
    field("selectface", self.selectface);
  }
};

struct GameShop {
  int32_t coin = 0;

  friend bool operator==(const GameShop&, const GameShop&) = default;
  static void Fields(auto& self, auto&& field) { field("coin", self.coin); }
};

struct GameBonus {
  int32_t bonuscoin = 0;

  friend bool operator==(const GameBonus&, const GameBonus&) = default;
  static void Fields(auto& self, auto&& field) { field("bonuscoin", self.bonuscoin); }
};

// Flags of the running game on this device; never saved.
struct FlagsLocal {
  int32_t turnscount = 0;
  bool netscoresended = true;
  bool guiready = false;
  int32_t anyeventcards = 0;
  bool stopgame = false;
};

} // namespace durak
