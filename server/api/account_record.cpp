/*
 * Builds the Player record for an account row, reading statistics, friends and likers from the
 * store afresh on each call.
 */
#include "server/api/account_record.h"

#include "base/json.h"
#include "model/enums.h"
#include "server/api/text_rules.h"

namespace durak::server {

std::string ShownName(int64_t id, std::string_view name) {
  std::string shown = CleanPlayerName(name);
  // Account 42 with a name that cleans to nothing shows as "Player42".
  return shown.empty() ? "Player" + std::to_string(id) : shown;
}

Player AccountPlayer(Store& store, const Account& account, std::string_view scorename) {
  Player player;
  player.dataplayer.playertype = PlayerType::Online;
  player.dataplayer.playername = ShownName(account.id, account.name);
  // A stored text that does not read shows as no statistics.
  if (auto stats = store.Statistics(account.id, scorename);
      !stats || !json::FromText(*stats, player.datatopscore)) {
    // Also reached when the store has no statistics; the reset wipes whatever a failed read left
    // in the record.
    player.datatopscore = {};
  }
  player.netdatalogin.netindex = std::to_string(account.id);
  player.netparameters.activation = account.activation;
  player.netparameters.verify = account.verify;
  player.netparameters.friendslistindex = store.Friends(account.id);
  player.netparameters.likerslistindex = store.Likers(account.id);
  return player;
}

} // namespace durak::server
