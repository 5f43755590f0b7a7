#pragma once
// The records of the lobby and game replies, as the game server writes them and the online
// client reads them.

#include <cstdint>
#include <string>
#include <vector>

#include "model/game_state.h"

namespace durak {

// One open game of the lobby; a seat whose netindex is "none" is free, seat 0 is the host.
struct NetGame {
  Players players;
  GameSettings gameSettings;
  GameTurn gameTurn; // netindex: the game's id; timestreamsecond: seconds since it was made

  friend bool operator==(const NetGame&, const NetGame&) = default;
  static void Fields(auto& self, auto&& field) {
    field("players", self.players);
    field("gameSettings", self.gameSettings);
    field("gameTurn", self.gameTurn);
  }
};

// The reply of gamelist.php.
struct NetGameLobby {
  std::vector<int32_t> indexfield;
  std::vector<NetGame> netgameslist;

  friend bool operator==(const NetGameLobby&, const NetGameLobby&) = default;
  static void Fields(auto& self, auto&& field) {
    field("indexfield", self.indexfield);
    field("netgameslist", self.netgameslist);
  }
};

// The reply of gamemake.php and gamejoin.php: after a make the new game's id in dataconnect,
// after a join "700" (joined, at seat index) or "701" (cannot be joined).
struct DataConnect {
  std::string error;
  std::string dataconnect;
  int32_t index = 0;

  friend bool operator==(const DataConnect&, const DataConnect&) = default;
  static void Fields(auto& self, auto&& field) {
    field("error", self.error);
    field("dataconnect", self.dataconnect);
    field("index", self.index);
  }
};

} // namespace durak
