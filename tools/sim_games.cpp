#include "tools/sim_games.h"

#include <utility>

#include "flow/headless_table.h"
#include "model/bot_game.h"
#include "model/enums.h"
#include "model/game_setup.h"
#include "model/settings_rules.h"

namespace durak::sim {

// The dispatcher refreshes the field before it runs the pending step, so the view sees every
// step as it starts.
class StatsView : public GameView {
public:
  explicit StatsView(BotGames& games) : games_(games) {}
  void UpdateField() override { games_.Dispatched(); }

private:
  BotGames& games_;
};

GameSettings SettingsOf(const Rules& rules) {
  GameSettings settings;
  settings.indexgametype = GameType::Single;
  settings.indexmaxplayers = rules.players - settings_rules::kMinPlayers;
  settings.indexmaxcardsindeck = rules.deckIndex;
  settings.trumpcount = rules.trump;
  settings.throwall = rules.throwall;
  settings.reverce = rules.reverce;
  return settings;
}

BotGames::BotGames(const Rules& rules, uint64_t seed, bool save, bool loop,
                   std::vector<BotLevel> bots) {
  core_.SetRandom(std::make_unique<SeededRandom>(seed));
  core_.saveController.enabled = save;
  core_.gameState.gameSettings = SettingsOf(rules);
  core_.logic.botlevels = std::move(bots);
  stats_.fools.assign(static_cast<size_t>(rules.players), 0);
  if (loop) {
    table_ = std::make_unique<HeadlessTable>(core_);
    view_ = std::make_unique<StatsView>(*this);
    table_->game().AttachView(*view_);
    // The clock jumps from event to event: a strong bot thinking on a thread would be waited for
    // by frames of no time.
    table_->game().ThinkInPlace();
  }
}

BotGames::~BotGames() = default;

// Between two dispatches of `turnplayers` exactly one player acted; a change of defender across
// such an action is a transfer.
void BotGames::Dispatched() {
  const int32_t pending = core_.gameState.gameTurn.gameturnevent;
  const Player* cover = core_.playersController.GetCoverPlayer();
  const int32_t defender = cover ? cover->dataplayer.playerindex : -1;
  if (previous_ == GameTurnEvent::turnplayers) {
    ++stats_.moves;
    if (defender != defender_) ++stats_.transfers;
  }
  if (pending == GameTurnEvent::endcircle) ++stats_.rounds;
  previous_ = pending;
  defender_ = defender;
}

bool BotGames::PlayOne() {
  previous_ = -1;
  if (table_) {
    table_->StartGame(/*allBots=*/true);
    if (!table_->RunToEnd()) return false;
  } else {
    // As HeadlessTable::StartGame, then the turn loop's steps without the loop. The person's seat
    // of a Single game, seat 0, is the one whose hand the table shows.
    setup::PrepareGame(core_);
    setup::AllBots(core_);
    core_.serverController.ServerSendBegin();
    if (!turn::PlayBotGame(core_, positions_, 0, [this] { Dispatched(); })) return false;
  }
  const GameState& state = core_.gameState;
  const GameTurn& turn = state.gameTurn;
  ++stats_.games;
  bool drawn = false;
  for (const Player& seat : state.players.playerslist) {
    drawn = drawn || seat.datagamescore.resultat == ScoreResultat::draw;
  }
  stats_.draws += drawn ? 1 : 0;
  const auto seats = static_cast<int32_t>(stats_.fools.size());
  if (turn.playerinfoolindex >= 0 && turn.playerinfoolindex < seats) {
    ++stats_.fools[static_cast<size_t>(turn.playerinfoolindex)];
  } else {
    ++stats_.noFool;
  }
  stats_.epaulettes += turn.gameHistory.anyevent == GameHistoryEnyEvent::epaulettes ? 1 : 0;
  return true;
}

} // namespace durak::sim
