#include "model/score_controller.h"

#include <algorithm>

#include "base/json.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "model/stored_record.h"

namespace durak {

namespace {

std::time_t Moment(const std::string& date, std::time_t fallback) {
  return datetime::Parse(date).value_or(fallback);
}

// Orders by game score, then the earlier creation date first; an undated entry counts as made at
// `now`, one moment for the whole sort.
bool ByScore(const Player& a, const Player& b, bool highestFirst, std::time_t now) {
  const DataGameScore& sa = a.datagamescore;
  const DataGameScore& sb = b.datagamescore;
  if (sa.score != sb.score) return highestFirst ? sa.score > sb.score : sa.score < sb.score;
  // The seats of one game mostly share their date; reading a date costs a time-zone lookup.
  if (sa.date == sb.date) return false;
  return Moment(sa.date, now) < Moment(sb.date, now);
}

// One local-list entry per name and player type; names compare exactly.
bool SameEntry(const Player& entry, const Player& player) {
  return entry.dataplayer.playername == player.dataplayer.playername &&
         entry.dataplayer.playertype == player.dataplayer.playertype;
}

} // namespace

ScoreController::SortBestExp::SortBestExp(int32_t _field)
    : field(_field), now(std::time(nullptr)) {}

bool ScoreController::SortBestExp::operator()(const Player& a, const Player& b) const {
  auto key = [this](const Player& p) -> std::pair<int32_t, std::time_t> {
    for (const DataTopScore::Data& row : p.datatopscore.datalist) {
      if (row.field == field) return {row.exp, Moment(row.date, now)};
    }
    return {0, now};
  };
  auto [expA, dateA] = key(a);
  auto [expB, dateB] = key(b);
  if (expA != expB) return expA > expB;
  return dateA < dateB;
}

bool ScoreController::SortBestScores::operator()(const Player& a, const Player& b) const {
  return ByScore(a, b, true, now);
}

bool ScoreController::SortDownBestScores::operator()(const Player& a, const Player& b) const {
  return ByScore(a, b, false, now);
}

void ScoreController::CheckConditionScorePlayers() {
  GameState& state = coreController->gameState;
  std::vector<Player>& seats = state.players.playerslist;
  const CardsOnField& field = state.cardsonfield;
  const int32_t count = state.players.Count();
  int32_t holding = 0;
  for (int32_t seat = 0; seat < count; ++seat) {
    holding += field.HandCount(seat) > 0 ? 1 : 0;
  }
  const int32_t points = 1 + holding;
  for (int32_t seat = 0; seat < count; ++seat) {
    Player& player = seats[seat];
    if (field.HandCount(seat) == 0 && PlayersController::InGame(player)) {
      coreController->playersController.AddOutOrderPlayers(player);
      player.datagamescore.resultat = ScoreResultat::outgame;
    }
  }
  for (Player& player : seats) {
    if (player.datagamescore.resultat == ScoreResultat::outgame &&
        player.datagamescore.score == 0 && player.netdatalogin.status != 0) {
      player.datagamescore.score = points;
      GameScoreToNetScore(player);
    }
  }
}

DataTopScore::Data& ScoreController::GetNetScoreOnField(Player& player) {
  const int32_t field = coreController->configSystem.indexfieldselectdefault;
  for (DataTopScore::Data& row : player.datatopscore.datalist) {
    if (row.field == field) return row;
  }
  std::vector<DataTopScore::Data>& rows = player.datatopscore.datalist;
  if (spareRows_.empty()) {
    rows.emplace_back();
  } else {
    std::string date = std::move(spareRows_.back().date);
    spareRows_.pop_back();
    date = datetime::NowText();
    rows.push_back(DataTopScore::Data{.date = std::move(date)});
  }
  DataTopScore::Data& row = rows.back();
  row.field = field;
  return row;
}

void ScoreController::KeepRows(std::vector<DataTopScore::Data>& rows) {
  FitRows(rows, 0);
}

void ScoreController::FitRows(std::vector<DataTopScore::Data>& rows, size_t count) {
  // Six seats with a row or two each, in the game and in the results list, are the most kept.
  constexpr size_t kKept = 32;
  while (rows.size() > count) {
    if (spareRows_.size() < kKept) spareRows_.push_back(std::move(rows.back()));
    rows.pop_back();
  }
  while (rows.size() < count) {
    if (spareRows_.empty()) {
      rows.emplace_back();
    } else {
      rows.push_back(std::move(spareRows_.back()));
      spareRows_.pop_back();
    }
  }
}

void ScoreController::GameScoreToNetScore(Player& player) {
  DataTopScore::Data& row = GetNetScoreOnField(player);
  row.date = player.datagamescore.date;
  row.field = coreController->configSystem.indexfieldselectdefault;
  // Saturate rather than wrap: a total at the top of the range stays there.
  const int64_t total = int64_t{row.exp} + player.datagamescore.score;
  row.exp = static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

void ScoreController::CheckDurak() {
  GameState& state = coreController->gameState;
  const auto& order = state.gameTurn.gameHistory.outindexorder;
  if (!order.empty()) {
    const Player* last = state.players.At(order.back());
    // The last one out left an online game and nobody plays on for him: there is no fool.
    if (last && last->netdatalogin.status == 0 &&
        !coreController->playersController.CheckRobotTurn(*last)) {
      return;
    }
  }
  state.gameTurn.playerinfoolindex = -1;
  for (Player& player : state.players.playerslist) {
    // Seats of a drawn game keep their result: nobody is the fool.
    if (player.datagamescore.score == 0 && PlayersController::InGame(player) &&
        player.datagamescore.resultat != ScoreResultat::draw) {
      player.datagamescore.resultat = ScoreResultat::lose;
      state.gameTurn.playerinfoolindex = player.dataplayer.playerindex;
    }
  }
}

const std::vector<Player>& ScoreController::PreResultatPlayerGameScore() {
  const std::vector<Player>& seats = coreController->gameState.players.playerslist;
  // A stable insertion sort of the seat numbers (a game has six seats at most), then the seats
  // copied over the last list's records, which keep their storage.
  const SortBestScores before;
  std::vector<int32_t>& order = standingsOrder_;
  order.clear();
  for (int32_t seat = 0; seat < static_cast<int32_t>(seats.size()); ++seat) {
    auto at = order.end();
    while (at != order.begin() && before(seats[seat], seats[*(at - 1)]))
      --at;
    order.insert(at, seat);
  }
  standings_.resize(seats.size());
  for (size_t i = 0; i < order.size(); ++i) {
    // With as many score rows as the seat, the copy assigns row over row.
    FitRows(standings_[i].datatopscore.datalist, seats[order[i]].datatopscore.datalist.size());
    standings_[i] = seats[order[i]];
  }
  return standings_;
}

ScoreController::BestPlayers ScoreController::ReadLocalList() const {
  BestPlayers list;
  LoadStoredRecord(coreController->preferences(), kLocalScoreKey, list);
  return list;
}

void ScoreController::UpdateLocalListBestPlayers(const std::vector<Player>& players) {
  BestPlayers list = ReadLocalList();
  const ConfigSystem& config = coreController->configSystem;
  for (const Player& seat : players) {
    if (seat.dataplayer.playertype == PlayerType::CPU && !config.robotistopscore) continue;
    for (const DataTopScore::Data& row : seat.datatopscore.datalist) {
      if (row.field != config.indexfieldselectdefault || row.exp < 1) continue;
      auto entry = std::find_if(list.players.begin(), list.players.end(),
                                [&seat](const Player& e) { return SameEntry(e, seat); });
      if (entry != list.players.end()) {
        entry->datatopscore = seat.datatopscore;
        entry->dataplayer.playername = seat.dataplayer.playername;
        entry->dataplayer.playertype = seat.dataplayer.playertype;
      } else {
        Player& added = list.players.emplace_back();
        added.dataplayer.playername = seat.dataplayer.playername;
        added.dataplayer.playertype = seat.dataplayer.playertype;
        added.datatopscore = seat.datatopscore;
      }
    }
  }
  // Over 100 entries: drop those just before position 100, keeping the oldest and the new ones.
  const int32_t count = static_cast<int32_t>(list.players.size());
  if (count > 100) {
    const int32_t first = std::max(0, 200 - count);
    list.players.erase(list.players.begin() + first, list.players.begin() + 100);
  }
  PreferenceStore& prefs = coreController->preferences();
  prefs.SetString(kLocalScoreKey, json::ToText(list));
  prefs.Save();
}

ScoreController::BestPlayers ScoreController::GetLocalBestPlayers() const {
  BestPlayers list = ReadLocalList();
  std::stable_sort(list.players.begin(), list.players.end(),
                   SortBestExp(coreController->configSystem.indexfieldselectdefault));
  return list;
}

const Player* ScoreController::GetPlayerByNameFromTopList(const Player& player,
                                                          const BestPlayers& bestPlayers) {
  for (const Player& entry : bestPlayers.players) {
    if (SameEntry(entry, player)) return &entry;
  }
  return nullptr;
}

void ScoreController::CurrentScoreToLocalplayer(const Player& currentplayer) {
  coreController->localplayer.datatopscore = currentplayer.datatopscore;
  coreController->localplayer.datagamescore = currentplayer.datagamescore;
}

} // namespace durak
