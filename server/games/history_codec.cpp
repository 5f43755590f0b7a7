#include "server/games/history_codec.h"

#include "base/json.h"

namespace durak::server {

namespace {

// JSON Pointer escaping of one key.
std::string PathPart(const std::string& key) {
  std::string out;
  for (const char c : key) {
    if (c == '~') {
      out += "~0";
    } else if (c == '/') {
      out += "~1";
    } else {
      out += c;
    }
  }
  return out;
}

// The JSON Patch from `from` to `to`: objects key by key, arrays of one length entry by entry, and
// an array that grew or shrank (a hand, a table line) replaced whole, which is shorter than the
// shifted entries a general diff writes. Records always carry all their keys.
void Diff(const json::Json& from, const json::Json& to, const std::string& path,
          json::Json& patch) {
  if (from == to) return;
  const auto replace = [&] { patch.push_back({{"op", "replace"}, {"path", path}, {"value", to}}); };
  if (from.is_object() && to.is_object() && from.size() == to.size()) {
    for (auto it = to.begin(); it != to.end(); ++it) {
      const auto old = from.find(it.key());
      if (old == from.end()) return replace();
    }
    for (auto it = to.begin(); it != to.end(); ++it)
      Diff(from.at(it.key()), it.value(), path + "/" + PathPart(it.key()), patch);
    return;
  }
  if (from.is_array() && to.is_array() && from.size() == to.size()) {
    for (std::size_t i = 0; i < to.size(); ++i)
      Diff(from[i], to[i], path + "/" + std::to_string(i), patch);
    return;
  }
  replace();
}

} // namespace

std::string EncodeTurn(const GameState* before, const GameState& state) {
  const json::Json whole = json::ToJson(state);
  if (!before) return whole.dump();
  json::Json patch = json::Json::array();
  Diff(json::ToJson(*before), whole, "", patch);
  return patch.dump();
}

std::optional<std::vector<GameState>> DecodeHistory(const std::vector<Store::HistoryRow>& rows,
                                                    const GameState* before) {
  std::vector<GameState> states;
  json::Json last;
  if (before) last = json::ToJson(*before);
  for (const Store::HistoryRow& row : rows) {
    json::Json text = json::Json::parse(row.state, nullptr, false);
    if (text.is_discarded()) return std::nullopt;
    if (text.is_array()) {
      // A patch needs the turn before it.
      if (states.empty() && !before) return std::nullopt;
      try {
        text = last.patch(text);
      } catch (const nlohmann::json::exception&) {
        return std::nullopt;
      }
    }
    GameState state;
    if (!json::FromJson(text, state)) return std::nullopt;
    last = std::move(text);
    states.push_back(std::move(state));
  }
  return states;
}

} // namespace durak::server
