/*
 * Works out which seats a step pays or charges, and adds such a result to a player's statistics
 * text. CreditsOfStep compares the states before and after a step and lists the seats whose result
 * was settled by it. CreditedStatistics parses the current text, changes one field's row and
 * passes the result to StatisticsOf, which writes the text and the ranks from the same data so
 * that the two agree.
 */
#include "server/games/score_credit.h"

#include <algorithm>
#include <climits>

#include "base/date_time.h"
#include "base/json.h"
#include "games/server_game.h"
#include "model/enums.h"
#include "server/api/text_rules.h"

namespace durak::server {

std::vector<SeatCredit> CreditsOfStep(const GameState& before, const GameState& after) {
  const auto finished = [](const GameState& state) {
    return state.gameTurn.gameFinishStatus.finishgame > 0;
  };
  // True for the one step on which finishgame goes from zero to positive, so a later look at a
  // finished game charges no loss.
  const bool ended = finished(after) && !finished(before);
  std::vector<SeatCredit> credits;
  const auto& seats = after.players.playerslist;
  for (size_t i = 0; i < seats.size(); ++i) {
    const Player& player = seats[i];
    // A seat missing from the earlier state counts as still in the game.
    const int32_t was = i < before.players.playerslist.size()
                            ? before.players.playerslist[i].datagamescore.resultat
                            : ScoreResultat::ingame;
    const bool won = player.datagamescore.resultat == ScoreResultat::outgame &&
                     was != ScoreResultat::outgame && player.datagamescore.score > 0;
    // The fool is the one still holding cards when the game ends.
    const bool lost = ended && player.datagamescore.resultat != ScoreResultat::outgame &&
                      player.datagamescore.score <= 0;
    if (!won && !lost) continue;
    // A seat that a bot plays on for a player who left earns its player nothing.
    if (!games::PersonSeat(player) || player.netdatalogin.status == PlayerNetStatus::leftgame)
      continue;
    // A seat whose netindex does not parse as an id has no account to credit and is skipped.
    const std::optional<int64_t> account = ParseId(player.netdatalogin.netindex);
    if (!account) continue;
    credits.push_back(
        {static_cast<int32_t>(i), *account, won ? player.datagamescore.score : 0, won,
         player.datagamescore.date.empty() ? datetime::NowText() : player.datagamescore.date});
  }
  return credits;
}

StatisticsRecord StatisticsOf(const DataTopScore& stats) {
  StatisticsRecord record;
  record.text = json::ToText(stats);
  for (const DataTopScore::Data& row : stats.datalist) {
    // The first row of a field wins: two rows of field 0 with 40 and 10 points give one rank of
    // 40.
    const bool ranked = std::any_of(record.ranks.begin(), record.ranks.end(),
                                    [&row](const auto& rank) { return rank.field == row.field; });
    if (!ranked) record.ranks.push_back({row.field, row.exp});
  }
  return record;
}

StatisticsRecord CreditedStatistics(const std::optional<std::string>& current, int32_t field,
                                    int32_t points, std::optional<bool> won,
                                    std::string_view date) {
  DataTopScore stats;
  // A failed read may leave the record partly filled, so it is cleared before use.
  if (current && !json::FromText(*current, stats)) stats = {};
  auto row = std::find_if(stats.datalist.begin(), stats.datalist.end(),
                          [field](const DataTopScore::Data& d) { return d.field == field; });
  if (row == stats.datalist.end()) {
    DataTopScore::Data fresh;
    fresh.field = field;
    stats.datalist.push_back(fresh);
    // Adding to the list can move its rows, so the iterator is taken again.
    row = stats.datalist.end() - 1;
  }
  // The sum is made in 64 bits and then clamped: INT32_MAX plus 5 stays INT32_MAX instead of
  // overflowing.
  const int64_t exp = int64_t{row->exp} + points;
  row->exp = static_cast<int32_t>(std::clamp<int64_t>(exp, INT32_MIN, INT32_MAX));
  // With no value in `won`, the points and date change but neither count does.
  if (won) (*won ? row->win : row->lose) += 1;
  row->date = std::string(date);
  return StatisticsOf(stats);
}

} // namespace durak::server
