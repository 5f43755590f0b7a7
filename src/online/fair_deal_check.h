#pragma once
// What one device checks of an online game's deal ("durak-deal-v1") once the server reveals its
// seed: the seed against the commitment seen when the game was joined, this device's own seed at
// its seat, and the recomputed deal against the first hand and the trump the device was dealt.

#include <optional>
#include <string>
#include <vector>

#include "model/game_state.h"

namespace durak {

class FairDealCheck {
public:
  // A new game made or joined with `clientseed`.
  void Begin(std::string clientseed);
  const std::string& ClientSeed() const { return clientseed_; }
  // Every table state of the game, as polled.
  void Seen(const GameState& state);
  // The verdict on a finished game; nothing when no game was begun. `why` says what failed.
  std::optional<bool> Check(const GameState& finished, int32_t seat, std::string* why) const;

private:
  std::string clientseed_;
  std::string commitment_;             // the first one seen
  std::optional<GameState> firstDeal_; // the first state of the game seen, when it was the deal
  std::optional<std::optional<Card>> firstTrump_;
  bool begun_ = false;
};

} // namespace durak
