#pragma once
// What the subcommands of durak-sim share: exit codes and the parsing of command-line values.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace durak::sim {

inline constexpr int kExitOk = 0;
// Something went wrong inside the tool itself.
inline constexpr int kExitInternal = 1;
// The command line, a file or standard input was not what the subcommand accepts.
inline constexpr int kExitBadInput = 2;

// Writes "`context`: `message`" as one line to `err` (control characters become '?', so a value
// echoed from the command line cannot break the line) and returns kExitBadInput.
int FailBadInput(std::ostream& err, std::string_view context, std::string_view message);

// The whole text as a decimal 32-bit integer; nullopt for anything else (also "", "+", "7x").
std::optional<int32_t> ParseInt32(std::string_view text);
// The whole text as an unsigned decimal 64-bit integer: the form of every --seed.
std::optional<uint64_t> ParseSeed(std::string_view text);

// `text` in single quotes, for echoing a command-line value in an error message.
std::string Quote(std::string_view text);

// The whole content of a file; nullopt with `error` set when it cannot be read.
std::optional<std::string> ReadFile(const std::string& path, std::string* error);

} // namespace durak::sim
