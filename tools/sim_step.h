#pragma once
// `durak-sim step`: applies one rules operation to a game state read from standard input and
// prints the operation's result and the state after it, for checking the rules by hand and from
// scripts.

#include <iosfwd>
#include <span>
#include <string>

namespace durak::sim {

inline constexpr const char* kStepSummary =
    "apply one rules operation to a game state read from standard input";

// `args` are the words after "step". Returns the process exit code.
int RunStep(std::span<const std::string> args, std::istream& in, std::ostream& out,
            std::ostream& err);

void PrintStepHelp(std::ostream& out);

} // namespace durak::sim
