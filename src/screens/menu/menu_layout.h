#pragma once
// The menu screen as the app lays it out in code, in the 720x1280 portrait frame: the themed
// background, the title, the card show as a gentle fan, the three game buttons, the bottom bar
// (best players, help, coins, language) and the version; over them the setup panel (one row per
// option under a preview of the rule icons), the settings, the help topics, the looks and coin
// panels, the best players, the player names and the help pages; the results go over the table.
// Every control is wired to the MenuController on the root. The online panels are the online
// screens' (BuildOnlineScreens), added to the same layer.

#include "platform/geometry.h"

#include <vector>

namespace durak {

class CoreController;
class Element;
class FontMetrics;
class GuiController;
class Localization;
class MenuController;
struct TextPair;

namespace menulayout {
// The main menu, in units of the safe area.
inline constexpr float kTitleTop = 70;
inline constexpr float kShowOffset = 262;
inline constexpr float kShowScale = 1.15f;
inline constexpr Vec2 kGameButton{560, 110};
inline constexpr float kFirstButtonY = -30;
inline constexpr float kButtonStep = 134;
inline constexpr float kBarY = 92;
inline constexpr float kBarStep = 160;
// The setup panel: its title band and the rule preview above the rows, the play button below.
inline constexpr float kSetupWidth = 656;
inline constexpr float kPreviewTop = 104;
inline constexpr float kPreviewHeight = 100;
inline constexpr float kRowsTop = kPreviewTop + kPreviewHeight + 12;
inline constexpr float kSetupFoot = 32 + 110 + 28;
} // namespace menulayout

struct MenuParts {
  // The table's frame, whose card faces, back, board colour and seats the menu shares.
  GuiController* gui = nullptr;
  // Measures the help pages; without it they are estimated.
  FontMetrics* metrics = nullptr;
};

// The menu layer under `parent` (the canvas), with its controller on the root. The panels start
// hidden; the controller's start-up shows the main menu.
MenuController& BuildMenu(Element& parent, CoreController& core, Localization& localization,
                          const MenuParts& parts);

// The options of the deck drop-down, one per deck size, worded in both languages.
const std::vector<TextPair>& DeckOptions();

} // namespace durak
