// libFuzzer target for the online client's readers of the server's replies. The first byte picks
// the record, the rest is the body as it arrives: a table state (gametable.php), the lobby
// (gamelist.php), a login reply (login, loginfree, registration, password reset), the account
// data (datagetscore.php), the top table (datagettopscores.php) and the reply of a make or join.
//
// A body that is not the record must leave it as it was; one that is must come back the same
// when the client writes it out again, since the client posts its records back to the server. A
// table state then goes where the client hands it, the local server's reception.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/json.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "model/game_state.h"
#include "model/net_records.h"
#include "model/player.h"
#include "model/score_controller.h"

namespace {

using namespace durak;

template <class T> bool ReadsLikeTheClient(std::string_view body, T& record) {
  const T before = record;
  if (!json::FromText(body, record)) {
    if (!(record == before)) std::abort();
    return false;
  }
  T again{};
  if (!json::FromText(json::ToText(record), again) || !(again == record)) std::abort();
  return true;
}

void TableState(std::string_view body) {
  static CoreController core;
  GameState state;
  if (!ReadsLikeTheClient(body, state)) return;
  core.gameState.gameSettings.indexgametype = GameType::Net;
  core.serverController.ServerReceptionOnBoard(state);
}

template <class T> void Reply(std::string_view body) {
  T record{};
  ReadsLikeTheClient(body, record);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 6) {
  case 0:
    TableState(body);
    break;
  case 1:
    Reply<NetGameLobby>(body);
    break;
  case 2:
    Reply<NetDataLogin>(body);
    break;
  case 3:
    Reply<Player>(body);
    break;
  case 4:
    Reply<ScoreController::BestPlayers>(body);
    break;
  default:
    Reply<DataConnect>(body);
    break;
  }
  return 0;
}
