#pragma once
// Scores of players who go out, the fool, the results order and the local list of best players.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "model/player.h"
#include "model/store_keys.h"

namespace durak {

class CoreController;

class ScoreController {
public:
  CoreController* coreController = nullptr;

  static constexpr std::string_view kLocalScoreKey = storekeys::kLocalScore;

  struct BestPlayers {
    std::string title;
    std::vector<Player> players;

    friend bool operator==(const BestPlayers&, const BestPlayers&) = default;
    static void Fields(auto& self, auto&& field) {
      field("title", self.title);
      field("players", self.players);
    }
  };

  // Comparers: each says whether `a` is listed before `b`. An entry without a date counts as made
  // at `now`, read once when the comparer is made so that one sort sees one moment.
  struct SortBestExp {
    int32_t field;
    std::time_t now;
    explicit SortBestExp(int32_t _field);
    bool operator()(const Player& a, const Player& b) const;
  };
  struct SortBestScores {
    std::time_t now = std::time(nullptr);
    bool operator()(const Player& a, const Player& b) const;
  };
  struct SortDownBestScores {
    std::time_t now = std::time(nullptr);
    bool operator()(const Player& a, const Player& b) const;
  };
  using SortLeftOut = SortBestScores;

  void CheckConditionScorePlayers();
  void GameScoreToNetScore(Player& player);
  void CheckDurak();
  // The seats in results order, best first. The list is the controller's own, overwritten by the
  // next call, so that showing a game's results allocates nothing once warmed up.
  const std::vector<Player>& PreResultatPlayerGameScore();
  void UpdateLocalListBestPlayers(const std::vector<Player>& players);
  BestPlayers GetLocalBestPlayers() const;
  static const Player* GetPlayerByNameFromTopList(const Player& player,
                                                  const BestPlayers& bestPlayers);
  void CurrentScoreToLocalplayer(const Player& currentplayer);
  // Takes the score rows of a seat about to be reset; their text storage serves the rows of the
  // next games, so that a game once warmed up allocates none.
  void KeepRows(std::vector<DataTopScore::Data>& rows);

private:
  DataTopScore::Data& GetNetScoreOnField(Player& player);
  BestPlayers ReadLocalList() const;
  std::vector<DataTopScore::Data> spareRows_; // never part of the game state
  // Gives `rows` exactly `count` rows, moving rows from and to the spare ones; a row it adds
  // holds whatever it held before and is there to be assigned over.
  void FitRows(std::vector<DataTopScore::Data>& rows, size_t count);
  // What PreResultatPlayerGameScore returns, and its order of seats.
  std::vector<Player> standings_;
  std::vector<int32_t> standingsOrder_;
};

} // namespace durak
