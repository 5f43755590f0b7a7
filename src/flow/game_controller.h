#pragma once
// The table's flow: the per-turn dispatcher and everything that moves a game from one turn to the
// next, on delayed routines of game time. What each step does to the game state is in
// model/turn_steps.h; this class adds the timing, the timer and the view around it.

#include <cstdint>
#include <optional>
#include <vector>

#include "flow/game_view.h"
#include "flow/timer_controller.h"
#include "model/logic.h"
#include "model/turn_steps.h"
#include "platform/component.h"
#include "platform/delayed_call.h"
#include "platform/routine.h"

namespace durak {

class CoreController;
class OnlineClient;

class GameController : public Component {
public:
  explicit GameController(CoreController& core) : coreController(&core) {}

  CoreController* coreController;
  // The screen's view; until one is attached the loop runs headless on a view whose hooks all
  // keep their defaults.
  void AttachView(GameView& view) { view_ = &view; }
  // Made when the table comes up.
  TimerController* timerController = nullptr;
  // The online client, handed to the local server when the table comes up; none offline.
  OnlineClient* netController = nullptr;

  double speedrobotturn = 0.5; // pause after a bot's move before the turn moves on
  double speednext = 0.5;      // pause before a move is sent
  double normalspeed = 0.5;
  double fastspeed = 0.1; // once the person of a Single game is out
  static constexpr double kOnlineSpeed = 0.0001;

  // Turn loop.
  void UpdateServerDataOnceTurn();
  void UpdateServerData();
  // Online, after a refused move was taken back: the table shows the turn as the server has it
  // and offers the input it gives; nothing of the turn runs again.
  void UpdateServerDataRefused();
  void SetOpenPlayer();
  void ActionSetTurn(bool delay);
  // The person on move plays a card picked on his hand: it goes onto the table, the view shows
  // it, and the turn moves on after `speednext`.
  void ActionPlayCard(const turn::CardMove& move);
  void ActionPass();
  void ActionTake();
  void PrepareFirstTurn();
  void delayServerSendTurn();
  void CheckOutPlayerHuman();

  // Start and end of a game.
  void ActionSetGUIBeginGame();
  void TimerControllerLocalData(int32_t _timer);
  void SetOnlyOnline();
  void ShowCalculateEndGame();
  // The leave button: asks "Leave the game?" and leaves on yes.
  void ActionEndGame();
  // The player's "yes" to leaving: the loop halts, the bots stop, the menu returns.
  void LeaveGame();

  // The game has ended and its results are settled.
  bool GameOver() const { return gameover_; }
  // A strong bot thinks in the frame that plays its move instead of on a thread of its own: for
  // a loop whose clock jumps from event to event, where frames of no time would only wait.
  void ThinkInPlace() { thinkInPlace_ = true; }

protected:
  void Start() override;
  void OnDestroy() override;

private:
  // A bot has moved: the pause `speedrobotturn`, then ActionRoseTurn.
  void BotMoved();
  // After a bot's move and the pause `speedrobotturn`: the turn moves on.
  void ActionRoseTurn();
  // A strong bot's move: thought out off the main thread, then played, then ActionRoseTurn.
  Routine ActionStrongTurn(const Player& bot);
  // The move sent after the pause `speednext`.
  void delaysend();
  bool Online() const;
  bool LocalSeatOnMove() const;
  int32_t LocalSeat() const;
  void UpdateGUI();
  // Online: what the server's seconds leave of the turn time. A game without a turn time has
  // nothing to count down, as offline: its seconds never close the input nor move for anyone.
  std::optional<int32_t> OnlineSecondsLeft() const;

  GameView headless_;
  GameView* view_ = &headless_;
  RepeatedPositions positions_;
  bool gameover_ = false;
  bool thinkInPlace_ = false;
  // The shown hand is sorted and nothing since can have put it out of order.
  bool handInOrder_ = false;
  turn::HandOrder handOrder_; // whether a round step's cards put it out of order
  Notification<>::Id onceTurnId_ = 0, dataId_ = 0, refusedId_ = 0;
  Notification<int32_t>::Id timerId_ = 0;
  // Members of the owner: made after its routine list, gone before it.
  DelayedCall<&GameController::ActionRoseTurn> roseTurn_{*this};
  DelayedCall<&GameController::delaysend> send_{*this};
  // What follows a bot's move, made once rather than at every move.
  const Logic::Response botMoved_ = [this](const std::vector<Card>&) { BotMoved(); };
};

} // namespace durak
