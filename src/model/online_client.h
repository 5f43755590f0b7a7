#pragma once
// What the game flow asks of the online client. The online client implements it; local games and
// headless runs leave it unset.

#include <cstdint>

namespace durak {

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
};

} // namespace durak
