#include "server/games/poll_text.h"

#include <array>
#include <span>
#include <string_view>

#include "base/json.h"

namespace durak::server {

namespace {

constexpr std::array<std::string_view, 2> kTurnSeconds = {"gameTurn", "timestreamsecond"};

// Writes `node` as dump() does, into `head` up to the value at `path` and into `tail` after it.
// `out` is the text being written to: `head` until the hole is passed.
void Write(const json::Json& node, std::span<const std::string_view> path, std::string*& out,
           std::string& tail) {
  if (path.empty()) {
    out = &tail;
    return;
  }
  *out += '{';
  bool first = true;
  for (const auto& [key, value] : node.items()) {
    if (!first) *out += ',';
    first = false;
    *out += json::Json(key).dump();
    *out += ':';
    if (key == path.front() && value.is_object() == (path.size() > 1)) {
      Write(value, path.subspan(1), out, tail);
    } else {
      *out += value.dump();
    }
  }
  *out += '}';
}

} // namespace

PollText CutAtTurnSeconds(const GameState& view) {
  std::string head, tail;
  std::string* out = &head;
  Write(json::ToJson(view), kTurnSeconds, out, tail);
  return {std::make_shared<const std::string>(std::move(head)),
          std::make_shared<const std::string>(std::move(tail))};
}

} // namespace durak::server
