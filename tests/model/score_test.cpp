// Scores of players who go out, the fool, the results order and the local list of best players.

#include <gtest/gtest.h>

#include "base/json.h"
#include "fixture.h"

namespace durak {
namespace {

using test::C;
using test::Position;

using Ints = std::vector<int32_t>;
constexpr int32_t kOut = ScoreResultat::outgame;
constexpr int32_t kIn = ScoreResultat::ingame;
constexpr int32_t kLose = ScoreResultat::lose;

// Values come in seat order, so a whole table row can be compared at once.
Ints Scores(Position& p) {
  Ints scores;
  for (const Player& s : p.state().players.playerslist)
    scores.push_back(s.datagamescore.score);
  return scores;
}
Ints Results(Position& p) {
  Ints results;
  for (const Player& s : p.state().players.playerslist)
    results.push_back(s.datagamescore.resultat);
  return results;
}

// A player who goes out scores the number of seats still holding cards plus one, and all who go
// out in the same call get the same score. With five seats and two holding, seats 0 and 2 each get
// 3; when nobody holds cards any more, each gets 1.
TEST(CheckConditionScorePlayersTest, PlayersWithoutCardsGoOutAndScore) {
  struct Case {
    const char* name;
    int32_t seats;
    Ints holding;    // seats that still hold cards
    // Runs parallel to the scores in the next field: entry i of one belongs to entry i of the
    // other.
    Ints alreadyOut; // went out at an earlier refill, with the score given then
    Ints earlier;    // their scores
    Ints leftOnline; // left an online game (status 0, put out, no score)
    Ints scores, results, order;
  };
  for (const Case& c : std::vector<Case>{
           {"two players", 2, {1}, {}, {}, {}, {2, 0}, {kOut, kIn}, {0}},
           {"two out at once, two hold",
            5,
            {1, 3},
            {4},
            {5},
            {},
            {3, 0, 3, 0, 5},
            {kOut, kIn, kOut, kIn, kOut},
            {4, 0, 2}},
           {"the last two out at once",
            3,
            {},
            {0},
            {3},
            {},
            {3, 1, 1},
            {kOut, kOut, kOut},
            {0, 1, 2}},
           {"a player who left never scores",
            3,
            {1},
            {},
            {},
            {2},
            {2, 0, 0},
            {kOut, kIn, kOut},
            {2, 0}},
       }) {
    Position p(c.seats);
    // All seats start in the game; the loops below then put some of them out, so this has to come
    // first.
    for (int32_t s = 0; s < c.seats; ++s)
      p.score(s).resultat = kIn;
    // The rank depends on the seat, so no card is dealt twice.
    for (int32_t s : c.holding)
      p.Hand(s, {C(6 + s, 0)});
    // These seats enter the order before the call, which is why the expected order starts with
    // them: 4 was out, then 0 and 2 follow in seat order. Their earlier score must not change.
    for (size_t i = 0; i < c.alreadyOut.size(); ++i) {
      p.Out(c.alreadyOut[i]).score(c.alreadyOut[i]).score = c.earlier[i];
      p.turn().gameHistory.outindexorder.push_back(c.alreadyOut[i]);
    }
    // Such a seat has an empty hand too, but it is already out and listed, so it must neither
    // score nor be listed a second time.
    for (int32_t s : c.leftOnline) {
      p.Out(s).seat(s).netdatalogin.status = 0;
      p.turn().gameHistory.outindexorder.push_back(s);
    }
    p.core.scoreController.CheckConditionScorePlayers();
    EXPECT_EQ(Scores(p), c.scores) << c.name;
    EXPECT_EQ(Results(p), c.results) << c.name;
    EXPECT_EQ(p.turn().gameHistory.outindexorder, c.order) << c.name;
  }
}

// The setting selects the row by its field value. Seat 0 has rows for fields 0 and 1, and only the
// second may grow, from 4 to 6.
TEST(CheckConditionScorePlayersTest, ScoreIsAddedToTheRowInUse) {
  Position p(3);
  p.core.configSystem.indexfieldselectdefault = 1;
  p.Hand(2, {C(9, 0)});
  // The date of the game score is set beforehand, so the check below can tell that the row takes
  // over this date.
  p.score(0).date = "2024/03/01 10:00:00";
  p.seat(0).datatopscore.datalist.resize(2);
  p.seat(0).datatopscore.datalist[0].field = 0;
  p.seat(0).datatopscore.datalist[0].exp = 10;
  p.seat(0).datatopscore.datalist[1].field = 1;
  p.seat(0).datatopscore.datalist[1].exp = 4;
  p.core.scoreController.CheckConditionScorePlayers();
  // Two went out while one holds cards: 2 points each.
  const auto& rows = p.seat(0).datatopscore.datalist;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].exp, 10);
  EXPECT_EQ(rows[1].exp, 6);
  EXPECT_EQ(rows[1].date, "2024/03/01 10:00:00");
  // A player without the row gets one.
  const auto& fresh = p.seat(1).datatopscore.datalist;
  ASSERT_EQ(fresh.size(), 1u);
  EXPECT_EQ(fresh[0].field, 1);
  EXPECT_EQ(fresh[0].exp, 2);
  EXPECT_EQ(fresh[0].date, p.score(1).date);
  // Scoring happens once: a later refill adds nothing.
  p.core.scoreController.CheckConditionScorePlayers();
  // The reference is to the seat's own list, so this reads the state after the second call. A
  // value of 8 would mean the 2 points were added again.
  EXPECT_EQ(rows[1].exp, 6);
}

// The seat still in the game becomes the loser and its index is stored. If the last players went
// out together, nobody loses and the index becomes -1. If everybody else left online, the
// remaining seat keeps its result and the index is not touched.
TEST(CheckDurakTest, TheOneLeftHoldingCardsIsTheFool) {
  struct Case {
    const char* name;
    Ints scores;
    Ints out;        // seats out, in the order they left
    Ints leftOnline; // among them, seats whose player left an online game
    bool robotplay;
    Ints results;
    // The value 7 is the one planted before the call, so it means that CheckDurak left the index
    // alone, unlike -1, which it has to write.
    int32_t fool;
  };
  for (const Case& c : std::vector<Case>{
           {"one left holding cards", {3, 0, 2}, {0, 2}, {}, false, {kOut, kLose, kOut}, 1},
           {"the last two out at once", {3, 1, 1}, {0, 1, 2}, {}, false, {kOut, kOut, kOut}, -1},
           {"everybody else left online", {0, 0, 0}, {1, 2}, {1, 2}, false, {kIn, kOut, kOut}, 7},
           {"left online, bots play on", {0, 2, 0}, {1, 2}, {2}, true, {kLose, kOut, kOut}, 0},
       }) {
    Position p(3);
    p.settings().indexgametype = GameType::Net;
    p.settings().robotplay = c.robotplay;
    p.turn().playerinfoolindex = 7; // stands out if left unchanged
    for (int32_t s = 0; s < 3; ++s) {
      p.score(s).resultat = kIn;
      p.score(s).score = c.scores[static_cast<size_t>(s)];
      p.Type(s, PlayerType::Online);
    }
    for (int32_t s : c.out)
      p.Out(s);
    // This must follow the loop that makes all seats Online, since it overwrites the type: a
    // player who left is a CPU seat with status 0.
    for (int32_t s : c.leftOnline)
      p.Type(s, PlayerType::CPU).seat(s).netdatalogin.status = 0;
    p.turn().gameHistory.outindexorder = c.out;
    p.core.scoreController.CheckDurak();
    EXPECT_EQ(Results(p), c.results) << c.name;
    EXPECT_EQ(p.turn().playerinfoolindex, c.fool) << c.name;
  }
}

// Sets just what the comparisons of game scores need; the other values keep their defaults.
Player Scored(const char* name, int32_t score, const char* date) {
  Player player;
  player.dataplayer.playername = name;
  player.datagamescore.score = score;
  player.datagamescore.date = date;
  return player;
}

Player Ranked(const char* name, int32_t type, int32_t field, int32_t exp, const char* date) {
  Player player;
  player.dataplayer.playername = name;
  player.dataplayer.playertype = type;
  // The reference points into the list and is good until the list grows, so the row is filled at
  // once.
  DataTopScore::Data& row = player.datatopscore.datalist.emplace_back();
  row.field = field;
  row.exp = exp;
  row.date = date;
  return player;
}

std::vector<std::string> Names(const std::vector<Player>& players) {
  std::vector<std::string> names;
  for (const Player& player : players)
    names.push_back(player.dataplayer.playername);
  return names;
}

// Players c and d both have 2 points, and d has the earlier date. The earlier date comes first in
// both directions, so the second order is not the first one reversed: d stays ahead of c.
TEST(ResultsOrderTest, ByScoreThenEarlierDate) {
  const std::vector<Player> players = {
      Scored("a", 0, "2024/01/01 00:00:00"), Scored("b", 4, "2024/01/01 00:00:00"),
      Scored("c", 2, "2024/01/01 00:00:05"), Scored("d", 2, "2023/12/31 23:59:59"),
      Scored("e", 3, "2024/01/01 00:00:00")};
  std::vector<Player> best = players;
  std::stable_sort(best.begin(), best.end(), ScoreController::SortBestScores{});
  EXPECT_EQ(Names(best), (std::vector<std::string>{"b", "e", "d", "c", "a"}));
  std::vector<Player> worst = players;
  std::stable_sort(worst.begin(), worst.end(), ScoreController::SortDownBestScores{});
  EXPECT_EQ(Names(worst), (std::vector<std::string>{"a", "d", "c", "e", "b"}));

  Position p(5);
  for (int32_t s = 0; s < 5; ++s)
    p.seat(s) = players[static_cast<size_t>(s)];
  // The controller must give the same order from its own seats as the comparison does on a plain
  // list.
  EXPECT_EQ(Names(p.core.scoreController.PreResultatPlayerGameScore()), Names(best));
}

// Only rows of field 0 count here. The 50 belongs to field 1 and is ignored, so that player ties
// at 0 with the one dated 2019 and comes after it because of the later date. The two with 9 are
// also split by date.
TEST(ResultsOrderTest, SortBestExpUsesTheRowOfTheField) {
  std::vector<Player> players = {
      Ranked("low", 1, 0, 3, "2020/01/01 00:00:00"),
      Ranked("other field", 1, 1, 50, "2020/01/01 00:00:00"), // counts as 0, dated now
      Ranked("high", 1, 0, 9, "2022/01/01 00:00:00"),
      Ranked("high, earlier", 1, 0, 9, "2021/06/30 23:00:00"),
      Ranked("zero, dated", 1, 0, 0, "2019/01/01 00:00:00"),
  };
  std::stable_sort(players.begin(), players.end(), ScoreController::SortBestExp(0));
  EXPECT_EQ(Names(players), (std::vector<std::string>{"high, earlier", "high", "low", "zero, dated",
                                                      "other field"}));
}

// A store that counts its commits.
class CountingStore final : public PreferenceStore {
public:
  int32_t commits = 0;

protected:
  // Only counts and reports success, which lets a test check how often the list is written.
  bool Commit() override {
    ++commits;
    return true;
  }
};

class BestPlayersTest : public ::testing::Test {
protected:
  // The plain pointer is taken before the move, because the local unique_ptr is empty afterwards.
  // The core then owns the store, so the pointer must not be deleted here.
  BestPlayersTest() : p(3) {
    auto store = std::make_unique<CountingStore>();
    prefs = store.get();
    p.core.SetPreferences(std::move(store));
  }
  // Parses the stored text, so the tests check what was really written and not a list in memory.
  // Text that can't be parsed fails the test but does not stop it.
  ScoreController::BestPlayers Stored() {
    ScoreController::BestPlayers list;
    EXPECT_TRUE(json::FromText(prefs->GetString("localscore_"), list));
    return list;
  }
  // The count is reset after saving, so it covers only the commits of the code under test.
  void Store(const ScoreController::BestPlayers& list) {
    prefs->SetString("localscore_", json::ToText(list));
    prefs->Save();
    prefs->commits = 0;
  }
  void Update() {
    p.core.scoreController.UpdateLocalListBestPlayers(p.state().players.playerslist);
  }
  Position p;
  CountingStore* prefs;
};

// A seat enters the list only with experience above zero in the row of the field in use. Seat 1
// has none there, and the 8 of seat 2 belongs to another field, so one entry is left.
TEST_F(BestPlayersTest, EntersSeatsWithExperienceInTheRowInUse) {
  p.seat(0) = Ranked("Ann", PlayerType::Human, 0, 4, "2024/01/01 00:00:00");
  p.seat(1) = Ranked("Bot", PlayerType::CPU, 0, 0, "2024/01/01 00:00:00"); // no experience yet
  p.seat(2) = Ranked("Cy", PlayerType::CPU, 1, 8, "2024/01/01 00:00:00");  // another row
  // A score other than zero is needed here, or the later check could not tell a dropped score from
  // a copied one.
  p.seat(0).datagamescore.score = 4;
  Update();
  // The whole update must be written in one commit.
  EXPECT_EQ(prefs->commits, 1);
  const ScoreController::BestPlayers list = Stored();
  ASSERT_EQ(list.players.size(), 1u);
  const Player& entry = list.players[0];
  EXPECT_EQ(entry.dataplayer.playername, "Ann");
  EXPECT_EQ(entry.dataplayer.playertype, PlayerType::Human);
  EXPECT_EQ(entry.datatopscore, p.seat(0).datatopscore);
  // Only name, type and statistics are carried.
  EXPECT_EQ(entry.datagamescore.score, 0);
  EXPECT_EQ(entry.dataplayer.playerindex, -1);
}

// Name and type together identify an entry. The human Ann replaces the old one at position 1,
// raising 3 to 7, while the CPU player Ann and the lowercase name match nothing and are appended
// in seat order at 3 and 4.
TEST_F(BestPlayersTest, SameNameAndTypeUpdatesTheEntryInPlace) {
  ScoreController::BestPlayers old;
  old.title = "kept";
  old.players = {Ranked("Bot", PlayerType::CPU, 0, 5, "2020/01/01 00:00:00"),
                 Ranked("Ann", PlayerType::Human, 0, 3, "2020/01/01 00:00:00"),
                 Ranked("Zed", PlayerType::Human, 0, 1, "2020/01/01 00:00:00")};
  Store(old);
  p.seat(0) = Ranked("Ann", PlayerType::Human, 0, 7, "2024/01/01 00:00:00");
  p.seat(1) = Ranked("Ann", PlayerType::CPU, 0, 2, "2024/01/01 00:00:00");   // another type
  p.seat(2) = Ranked("ann", PlayerType::Human, 0, 2, "2024/01/01 00:00:00"); // names are exact
  Update();
  const ScoreController::BestPlayers list = Stored();
  // The title isn't built from the seats, so it survives only if the stored list is loaded and
  // changed, not created anew.
  EXPECT_EQ(list.title, "kept");
  ASSERT_EQ(Names(list.players), (std::vector<std::string>{"Bot", "Ann", "Zed", "Ann", "ann"}));
  EXPECT_EQ(list.players[1].datatopscore.datalist[0].exp, 7);
  EXPECT_EQ(list.players[3].dataplayer.playertype, PlayerType::CPU);
  EXPECT_EQ(list.players[3].datatopscore.datalist[0].exp, 2);
}

// Only the CPU type is affected by the setting: an Online player is kept either way.
TEST_F(BestPlayersTest, BotsAreLeftOutWhenConfigured) {
  for (bool robotistopscore : {true, false}) {
    // Without this the second pass would start from the list of the first, which already holds
    // Bot. It also shows that a missing key counts as an empty list.
    prefs->DeleteKey("localscore_");
    p.core.configSystem.robotistopscore = robotistopscore;
    p.seat(0) = Ranked("Ann", PlayerType::Human, 0, 3, "2024/01/01 00:00:00");
    p.seat(1) = Ranked("Bot", PlayerType::CPU, 0, 2, "2024/01/01 00:00:00");
    p.seat(2) = Ranked("Net", PlayerType::Online, 0, 1, "2024/01/01 00:00:00");
    Update();
    EXPECT_EQ(Names(Stored().players), robotistopscore
                                           ? (std::vector<std::string>{"Ann", "Bot", "Net"})
                                           : (std::vector<std::string>{"Ann", "Net"}));
  }
}

// Over 100 entries, those just before position 100 go (positions 200 - count up to 99 of the
// list with the new entries appended), so the oldest entries and, from a full list, the new ones
// remain.
TEST_F(BestPlayersTest, ListIsTrimmedToOneHundred) {
  struct Case {
    int32_t stored, added;
    std::vector<int32_t> removed; // positions in the stored list followed by the new entries
  };
  // With 100 stored and 3 added the count is 103, so positions 97 to 99 go and the new entries at
  // 100 to 102 stay. With 99 and 2 only position 99 goes, which is the first new entry. A count of
  // exactly 100 removes nothing.
  for (const Case& c :
       std::vector<Case>{{100, 2, {98, 99}}, {100, 3, {97, 98, 99}}, {99, 2, {99}}, {98, 2, {}}}) {
    ScoreController::BestPlayers old;
    for (int32_t i = 0; i < c.stored; ++i) {
      // The experience starts at 1 and the names differ from the new ones, so no seat can match a
      // stored entry and update it in place.
      old.players.push_back(Ranked(("old" + std::to_string(i)).c_str(), PlayerType::Human, 0, 1 + i,
                                   "2020/01/01 00:00:00"));
    }
    Store(old);
    const char* fresh[] = {"new0", "new1", "new2"};
    std::vector<std::string> all = Names(old.players);
    for (int32_t s = 0; s < 3; ++s) {
      // Seats past the number to add get no experience, which keeps them out of the list.
      p.seat(s) =
          Ranked(fresh[s], PlayerType::Human, 0, s < c.added ? 5 : 0, "2024/01/01 00:00:00");
      if (s < c.added) all.push_back(fresh[s]);
    }
    Update();
    std::vector<std::string> expected;
    // Positions refer to the list before trimming, so the expected names are picked from the full
    // list instead of being erased one by one, which would shift the later positions.
    for (int32_t i = 0; i < static_cast<int32_t>(all.size()); ++i) {
      if (std::find(c.removed.begin(), c.removed.end(), i) == c.removed.end()) {
        expected.push_back(all[static_cast<size_t>(i)]);
      }
    }
    EXPECT_EQ(Names(Stored().players), expected) << c.stored << " + " << c.added;
  }
}

TEST_F(BestPlayersTest, GetLocalBestPlayersSortsWithoutWritingBack) {
  // With nothing stored yet, the result is an empty list.
  EXPECT_TRUE(p.core.scoreController.GetLocalBestPlayers().players.empty());
  p.core.configSystem.indexfieldselectdefault = 1;
  ScoreController::BestPlayers old;
  // Field 1 is in use, so c counts as 0 despite its 99 and comes last. Players b and d tie at 8,
  // and d leads with the earlier date.
  old.players = {Ranked("a", PlayerType::Human, 1, 3, "2020/01/01 00:00:00"),
                 Ranked("b", PlayerType::Human, 1, 8, "2021/01/01 00:00:00"),
                 Ranked("c", PlayerType::Human, 0, 99, "2020/01/01 00:00:00"),
                 Ranked("d", PlayerType::Human, 1, 8, "2020/05/01 00:00:00")};
  Store(old);
  const std::string stored = prefs->GetString("localscore_");
  EXPECT_EQ(Names(p.core.scoreController.GetLocalBestPlayers().players),
            (std::vector<std::string>{"d", "b", "a", "c"}));
  // Comparing the raw text shows that the sorting was done on a loaded copy and the stored order
  // is still a, b, c, d.
  EXPECT_EQ(prefs->GetString("localscore_"), stored);
}

TEST(GetPlayerByNameFromTopListTest, MatchesExactNameAndType) {
  ScoreController::BestPlayers list;
  list.players = {Ranked("Ann", PlayerType::CPU, 0, 1, "2020/01/01 00:00:00"),
                  Ranked("Ann", PlayerType::Human, 0, 2, "2020/01/01 00:00:00")};
  Player seat;
  seat.dataplayer.playername = "Ann";
  seat.dataplayer.playertype = PlayerType::Human;
  // The result points into the list passed in, so it is valid only as long as that list lives and
  // isn't resized. The first entry has the right name but the wrong type and must be skipped.
  EXPECT_EQ(ScoreController::GetPlayerByNameFromTopList(seat, list), &list.players[1]);
  // A difference in letter case alone means no match, which is reported as null.
  seat.dataplayer.playername = "ANN";
  EXPECT_EQ(ScoreController::GetPlayerByNameFromTopList(seat, list), nullptr);
}

} // namespace
} // namespace durak
