/*
 * Brings the core from the end of one game to the start of the next. PrepareGame first clears the
 * old counters, has the seats and the first turn prepared, and only then fills in names, results
 * and seat types, since those are written into seats that must already exist. The game type
 * decides who sits where and which timer index applies. AllBots overrides the seat types, so it
 * has to run after PrepareGame to have a lasting effect.
 */
#include "model/game_setup.h"

#include "model/core_controller.h"
#include "model/enums.h"
#include "model/turn_steps.h"

namespace durak::setup {

void ResetCounters(CoreController& core) {
  FlagsLocal& flags = core.flagslocal;
  flags.turnscount = 0;
  flags.netscoresended = true;
  flags.guiready = false;
  flags.stopgame = false;
  GameTurn& turn = core.gameState.gameTurn;
  turn.gameturnindex = 0;
  turn.gameFinishStatus.finishgame = 0;
  // A new history, field by field, so that the list keeps its storage from game to game.
  GameHistory& history = turn.gameHistory;
  // Only the list is named in the initialiser, so the other members return to their defaults,
  // `card` to -1 among them. The list comes back with its old entries, which is why it is cleared
  // next.
  history = GameHistory{.outindexorder = std::move(history.outindexorder)};
  history.outindexorder.clear();
  // Logic starts out stopped, and RunLogicTurn returns without a word while it is; this lets bots
  // move.
  core.logic.ActiveLogic();
  turn.rubber = 1;
  turn.playerfirstturnindex = -1;
  turn.playerturnindex = -1;
  turn.playerlastturnindex = -1;
}

void PrepareGame(CoreController& core) {
  ResetCounters(core);
  core.playersController.PreparePlayers();
  turn::PrepareFirstTurn(core);

  GameState& state = core.gameState;
  std::vector<Player>& seats = state.players.playerslist;
  const std::vector<std::string>& names = core.configSystem.playernames;
  for (size_t i = 0; i < seats.size(); ++i) {
    if (i < names.size()) seats[i].dataplayer.playername = names[i];
    seats[i].datagamescore.resultat = ScoreResultat::ingame;
  }

  GameSettings& settings = state.gameSettings;
  switch (settings.indexgametype) {
  case GameType::Net:
    for (Player& seat : seats) {
      seat.dataplayer.playertype = PlayerType::Online;
      seat.dataplayer.playername = "...";
      seat.netdatalogin.netindex = "none";
    }
    if (!seats.empty()) {
      // The index and the prepared score go into localplayer first, because the assignment below
      // replaces the whole seat and would otherwise lose them.
      core.localplayer.dataplayer.playerindex = 0;
      core.localplayer.datagamescore = seats[0].datagamescore;
      seats[0] = core.localplayer;
    }
    settings.indextimerstarted = 2;
    break;
  case GameType::Single: {
    settings.robotplay = true;
    const ScoreController::BestPlayers best = core.scoreController.GetLocalBestPlayers();
    for (size_t i = 0; i < seats.size(); ++i) {
      seats[i].dataplayer.playertype = i == 0 ? PlayerType::Human : PlayerType::CPU;
      // A seat with no stored entry keeps the statistics it has.
      if (const Player* stored = ScoreController::GetPlayerByNameFromTopList(seats[i], best)) {
        seats[i].datatopscore = stored->datatopscore;
      }
    }
    settings.indextimerstarted = 0;
    break;
  }
  // Friend and Tutorial games keep the seat types and the timer index they came with.
  default:
    break;
  }
}

void AllBots(CoreController& core) {
  for (Player& seat : core.gameState.players.playerslist)
    seat.dataplayer.playertype = PlayerType::CPU;
}

} // namespace durak::setup
