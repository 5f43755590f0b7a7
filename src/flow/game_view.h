#pragma once
// What the turn loop shows and plays: the table, its buttons and input, sounds and the menus it
// reaches. Every call has a default that does nothing beyond other calls (a question is answered
// at once), so with no view attached the loop runs headless (the simulator, the tests); the table
// screen attaches the real one.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "flow/timer_controller.h"
#include "model/player.h"

namespace durak {

class GameController;

class GameView {
public:
  virtual ~GameView() = default;

  // The table's flow has come up (its timer made): the screen hands its controllers their
  // references to one another.
  virtual void Activated(GameController& /*game*/) {}

  // Input: closed (the pick dropped, the surface deaf) or opened for the player on move
  // (vibration, the pass or take button that applies, badges refreshed).
  virtual void CloseInput() {}
  virtual void OpenInput() {}
  // Pass, take and result buttons hidden.
  virtual void HideAllPanels() {}
  virtual void HidePassButton() {}
  virtual void PlayButton() {}

  // The table set up for a new game: menus closed, seats, card objects, pictures.
  virtual void BeginGame() {}
  // The pop-ups that open a game; `underFool` when the first move goes under the last game's
  // fool.
  virtual void OpeningMessages(bool /*underFool*/) {}
  virtual void PlayCardsPrepare() {}
  virtual void UpdatePlayers() {}
  virtual void UpdateField() {}
  // A person's card has gone onto the table: it flies to its line, and the pass or take button
  // that now applies shows.
  virtual void CardPlayed() { UpdateField(); }
  virtual void TurnEnabled(const Player& /*player*/) {}
  virtual void FreshGuiData(const Player& /*player*/) {}

  // A count of the turn timer (indicator, warning sounds, the time-up pop-up).
  virtual void TimerTick(int32_t /*seconds*/, const TimerController::DataTimer& /*timer*/) {}
  // Online: the chat bubble and the lobby's waiting panel.
  virtual void OnlineRefresh() {}
  // Online: the last chat message, at the seat of its sender.
  virtual void NetMessage(const std::string& /*text*/, int32_t /*seat*/) {}
  // The local online player's own score card once he is out.
  virtual void ShowPlayerCard(const Player& /*player*/) {}
  // After every taken turn: an open player card follows the game.
  virtual void UpdateScores() {}

  // End of the game: results in standings order, play-again or end button.
  virtual void ShowResult(const std::vector<Player>& /*results*/, bool /*online*/) {}
  // The outcome of the online game's deal check, under the results.
  virtual void ShowFairDeal(bool /*verified*/) {}
  // "Leave the game?": `leave` runs on yes and never on cancel.
  virtual void AskEndGame(std::function<void()> leave) { leave(); }
  // The player left the game: back to the menu.
  virtual void LeftGame(bool /*online*/) {}
};

} // namespace durak
