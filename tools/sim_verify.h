#pragma once
// `durak-sim verify-deal`: reads a finished online game's state and recomputes its first deal
// from the revealed seed ("durak-deal-v1"), for any player who wants to check that the deal was
// not arranged.

#include <iosfwd>
#include <span>
#include <string>

namespace durak::sim {

inline constexpr const char* kVerifySummary =
    "recompute a finished online game's deal from its revealed seed (standard input)";

// `args` are the words after "verify-deal". Exit 0 when the deal checks out, 1 when it does not,
// kExitBadInput for input that is no game state.
int RunVerifyDeal(std::span<const std::string> args, std::istream& in, std::ostream& out,
                  std::ostream& err);

} // namespace durak::sim
