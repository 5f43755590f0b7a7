#pragma once
// Players' statistics per score table and the top table read from them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace durak::server {

// A player's statistics for one score table: the text the app reads (DataTopScore JSON), and
// the points of each field that the top table ranks by, as the caller read them from the text.
struct StatisticsRecord {
  struct FieldPoints {
    int32_t field = 0;
    int32_t exp = 0;
  };
  std::string text;
  std::vector<FieldPoints> ranks;
};

class ScoreStore {
public:
  virtual ~ScoreStore() = default;

  // The player's statistics text for a score table; nullopt when none yet.
  virtual std::optional<std::string> Statistics(int64_t id, std::string_view scorename) = 0;
  // Replaces the text and the ranks of the player's row.
  virtual bool PutStatistics(int64_t id, std::string_view scorename,
                             const StatisticsRecord& record) = 0;

  // A row of the online top table: the account and its statistics text for the score table.
  struct TopScoreRow {
    int64_t id = 0;
    std::string name;
    std::string statistics; // DataTopScore JSON
  };
  // Confirmed accounts ranked with a positive `exp` in `field`, best first (ties: the older
  // account).
  virtual std::vector<TopScoreRow> TopScores(std::string_view scorename, int32_t field,
                                             int limit) = 0;
};

} // namespace durak::server
