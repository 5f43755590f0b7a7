#pragma once
// What the game flow asks of the online client. The online client implements it; local games and
// headless runs leave it unset.

#include <cstdint>
#include <optional>

#include "base/notification.h"

namespace durak {

struct GameState;
struct Player;

class OnlineClient {
public:
  virtual ~OnlineClient() = default;
  // Creates the online game from the current state.
  virtual void ButtonGameMake() = 0;
  // Posts the move just made.
  virtual void Turn() = 0;
  // Sends the local player's result once he has gone out.
  virtual void SendScore(const Player& player) = 0;
  // Stops polling the game.
  virtual void StopTiks() = 0;
  // Leaves the online game.
  virtual void ButtonCloseGame() = 0;
  // The newest turn taken in and the local player's record, as the polls need them.
  virtual void SetShadow(int32_t shadowturnscount, const Player& shadowlocalpl) = 0;
  // Every state the table poll brings, for the table's flow to hand to the local server; none
  // for a client that polls nothing.
  virtual Notification<const GameState&>* TableStates() { return nullptr; }
  // A new game's table is set up: no friend request, complaint or like sent in it yet.
  virtual void DropOnlineSenderCounter() {}
  // At the end of a game: whether its deal checks out against what this device saw of it (the
  // commitment, its own seed, its first hand and the trump); nothing when it cannot be checked.
  virtual std::optional<bool> CheckFairDeal(const GameState& /*finished*/) { return std::nullopt; }
};

} // namespace durak
