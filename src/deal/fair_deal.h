#pragma once
// "durak-deal-v1": a deal that every player can check once the game is over. The server commits
// to a secret seed before anybody joins, every seat adds a seed of its own, and the deck is
// shuffled from an HMAC-SHA256 stream over both; the seed is revealed at the end.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/random.h"
#include "model/core_controller.h"
#include "model/game_state.h"

namespace durak::fairdeal {

inline constexpr std::string_view kAlgorithm = "durak-deal-v1";
inline constexpr size_t kSeedBytes = 32;
inline constexpr size_t kClientSeedChars = 32;
using Seed = std::array<uint8_t, kSeedBytes>;

std::string Hex(std::span<const uint8_t> bytes);
std::optional<Seed> SeedFromHex(std::string_view hex);
// 32 lowercase hexadecimal characters.
bool IsClientSeed(std::string_view seed);
// A device's seed for a game it makes or joins: 16 bytes from the system's secure source.
std::string NewClientSeed();
// Lowercase hex of SHA-256 over the seed's 32 raw bytes.
std::string Commitment(const Seed& serverseed);
// "durak-deal-v1|<game id>|<seed of seat 0>|<seed of seat 1>|..."
std::string Message(std::string_view gameid, const std::vector<std::string>& clientseeds);

// The draws: HMAC-SHA256(serverseed, message + "|" + k) for k = 0, 1, ... in a row, taken 8 bytes
// at a time as big-endian numbers; a uniform draw below n rejects the numbers at or above the
// largest multiple of n.
class Stream final : public Random {
public:
  Stream(const Seed& serverseed, std::string message);
  uint64_t Next();
  uint64_t Uniform(uint64_t n);
  int32_t Range(int32_t minInclusive, int32_t maxExclusive) override;

private:
  void Refill();
  Seed key_;
  std::string message_;
  uint64_t block_ = 0;
  std::array<uint8_t, 32> bytes_{};
  size_t used_ = bytes_.size();
};

// The first deal of the game in `core`: its seats and settings, its id (`gameTurn.netindex`) and
// the seats' seeds (`gameTurn.fairdeal.clientseeds`). The rules engine deals, turns the trump and
// gives the roles from a Fisher-Yates shuffle of its unshuffled deck; the first attacker, when
// drawn, is the stream's next draw.
void Deal(CoreController& core, const Seed& serverseed);

struct Verdict {
  bool commitmentMatches = false;   // SHA-256 of the revealed seed is the commitment
  std::optional<std::string> fault; // what does not agree with the recomputed deal
  GameState deal;                   // the first deal, recomputed (when the seed could be read)
  bool Verified() const { return commitmentMatches && !fault; }
};

// Checks a finished game's state: its revealed seed against its commitment, and its trump
// against the deal the seed gives. A state of the deal itself (turn 1) must hold that deal.
Verdict Verify(const GameState& state);

// Two deals hold the same cards in every hand, the deck and the trumps (each hand in any order).
bool SameDeal(const GameState& a, const GameState& b);

} // namespace durak::fairdeal
