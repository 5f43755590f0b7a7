#pragma once
// What the turn loop shows and plays: the table, its buttons and input, sounds and the menus it
// reaches. Every call has a do-nothing default, so with no view attached the loop runs headless
// (the simulator, the tests); the table screen attaches the real one.

#include <cstdint>
#include <vector>

#include "flow/timer_controller.h"
#include "model/player.h"

namespace durak {

class GameView {
public:
  virtual ~GameView() = default;

  // Input: closed (the pick dropped, the surface deaf) or opened for the player on move
  // (vibration, the pass or take button that applies, badges refreshed).
  virtual void CloseInput() {}
  virtual void OpenInput() {}
  // Pass, take and result buttons hidden.
  virtual void HideAllPanels() {}
  virtual void HidePassButton() {}
  virtual void PlayButton() {}

  // The table set up for a new game: seats, card objects, pictures, the opening pop-ups.
  virtual void BeginGame() {}
  virtual void PlayCardsPrepare() {}
  virtual void UpdatePlayers() {}
  virtual void UpdateField() {}
  virtual void TurnEnabled(const Player& /*player*/) {}
  virtual void FreshGuiData(const Player& /*player*/) {}

  // A count of the turn timer (indicator, warning sounds, the time-up pop-up).
  virtual void TimerTick(int32_t /*seconds*/, const TimerController::DataTimer& /*timer*/) {}
  // Online: the chat bubble and the lobby's waiting panel.
  virtual void OnlineRefresh() {}
  // The local online player's own score card once he is out.
  virtual void ShowPlayerCard(const Player& /*player*/) {}

  // End of the game: results in standings order, play-again or end button.
  virtual void ShowResult(const std::vector<Player>& /*results*/, bool /*online*/) {}
  // The player left the game: back to the menu.
  virtual void LeftGame(bool /*online*/) {}
};

} // namespace durak
