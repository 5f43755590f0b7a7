// The one rule for game settings: what the menu's setup makes of any stored record is inside it,
// so a game the menu prepares is one the server accepts.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "model/settings_rules.h"

namespace durak {
namespace {

TEST(SettingsRules, WhatTheSetupKeepsIsInsideTheRule) {
  struct Case {
    const char* name;
    std::function<void(GameSettings&)> change;
  };
  for (const Case& c : {
           Case{"defaults", [](GameSettings&) {}},
           Case{"no cards in hand", [](GameSettings& s) { s.maxcardsinhand = 0; }},
           Case{"dealt 99 at a time", [](GameSettings& s) { s.maxcardsdistribution = 99; }},
           Case{"trump mode 50", [](GameSettings& s) { s.trumpcount = 50; }},
           Case{"throw-in rule -7", [](GameSettings& s) { s.throwall = -7; }},
           Case{"bot level 9", [](GameSettings& s) { s.indexlevelbot = 9; }},
           Case{"nine players", [](GameSettings& s) { s.indexmaxplayers = 7; }},
           Case{"six players, 24 cards",
                [](GameSettings& s) {
                  s.indexmaxplayers = 4;
                  s.indexmaxcardsindeck = 0;
                }},
           Case{"deck -1", [](GameSettings& s) { s.indexmaxcardsindeck = -1; }},
           Case{"turn time 99", [](GameSettings& s) { s.indextimerstarted = 99; }},
       }) {
    GameSettings settings;
    c.change(settings);
    const bool inside = !settings_rules::FindSettingsFault(settings);
    EXPECT_EQ(inside, std::string(c.name) == "defaults") << c.name;
    settings_rules::KeepSettingsPlayable(settings);
    EXPECT_EQ(settings_rules::FindSettingsFault(settings), std::nullopt) << c.name;
  }
}

} // namespace
} // namespace durak
