/*
 * Holds the small text helpers that the subcommands use to read option values and files and to
 * report bad input. Parsers and ReadFile return nullopt instead of printing. The caller then words
 * the message, often with Quote, and ends through FailBadInput, whose result is the exit code.
 */
#include "tools/sim_cli.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

namespace durak::sim {

namespace {

template <class T> std::optional<T> ParseWhole(std::string_view text) {
  // from_chars takes no '+', no '-' for unsigned types, and reports a value that does not fit.
  T value{};
  const char* end = text.data() + text.size();
  auto [stop, ec] = std::from_chars(text.data(), end, value);
  // "7x" stops before the end, and a number too large for T sets `ec`. Both are refused.
  if (text.empty() || ec != std::errc{} || stop != end) return std::nullopt;
  return value;
}

} // namespace

int FailBadInput(std::ostream& err, std::string_view context, std::string_view message) {
  std::string line = std::string(context) + ": " + std::string(message);
  for (char& c : line) {
    // The cast matters where char is signed: bytes of UTF-8 text would be negative there and all
    // turn into '?'.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  err << line << '\n';
  err.flush();
  return kExitBadInput;
}

std::optional<int32_t> ParseInt32(std::string_view text) {
  return ParseWhole<int32_t>(text);
}

std::optional<uint64_t> ParseSeed(std::string_view text) {
  return ParseWhole<uint64_t>(text);
}

std::string Quote(std::string_view text) {
  // Built piecewise: GCC 12 at -O3 takes `"'" + std::string(...)` for an overlapping copy
  // (-Wrestrict).
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '\'';
  quoted += text;
  quoted += '\'';
  return quoted;
}

std::optional<std::string> ReadFile(const std::string& path, std::string* error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    *error = "cannot read " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::ostringstream content;
  // An empty file inserts nothing, which sets failbit on `content` and not on `file`, so it gives
  // an empty string, not an error.
  content << file.rdbuf();
  if (file.bad()) {
    *error = "cannot read " + path;
    return std::nullopt;
  }
  return std::move(content).str();
}

} // namespace durak::sim
