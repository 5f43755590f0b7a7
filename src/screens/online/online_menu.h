#pragma once
// What the online screens ask of the menu they open from. The menu implements it, so the online
// screens reach the menu without knowing it.

namespace durak {

struct Player;

class OnlineMenu {
public:
  virtual ~OnlineMenu() = default;

  // The menu layer shown or hidden; the main menu in it, every other panel of the menu closed.
  virtual void SetActiveMainMenuPanel(bool act) = 0;
  // The setup panel's controls, rule icons and friends-only switches from the current settings.
  virtual void ShowSettings() = 0;
  virtual void HideAskPanel() = 0;
  // A tap on a player's picture: his statistics.
  virtual void PlayerLogoClick(const Player& player) = 0;
  // The online top table.
  virtual void ActionShowBestScoreOnline() = 0;
  // The setup panel over the online panel: the host picks the rules of the game he makes.
  virtual void ShowSetupOverOnline() = 0;
};

} // namespace durak
