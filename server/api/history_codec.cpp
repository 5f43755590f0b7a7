/*
 * Packs a game's turns as JSON, whole when no earlier state is given and otherwise as a JSON Patch
 * against it, and unpacks rows by replaying them in order.
 */
#include "server/api/history_codec.h"

#include "platform/json.h"

namespace durak::server {

std::string EncodeTurn(const GameState* before, const GameState& state) {
  const json::Json whole = json::ToJson(state);
  if (!before) return whole.dump();
  // A patch is a JSON array, which is how DecodeHistory tells it from a whole state.
  return json::Json::diff(json::ToJson(*before), whole).dump();
}

std::optional<std::vector<GameState>> DecodeHistory(const std::vector<Store::HistoryRow>& rows) {
  std::vector<GameState> states;
  json::Json last;
  for (const Store::HistoryRow& row : rows) {
    // The false turns exceptions off: bad text comes back as a discarded value.
    json::Json text = json::Json::parse(row.state, nullptr, false);
    if (text.is_discarded()) return std::nullopt;
    if (text.is_array()) {
      // A patch needs the turn before it.
      if (states.empty()) return std::nullopt;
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
