// The player statistics panel: which rows a player gets and what they say, the alternating row
// backgrounds, the panel following the game turn by turn, its picture, and the ways out.

#include "screens/results/net_score_gui.h"

#include "effects/tweens.h"
#include "platform/image.h"
#include "results_fixture.h"
#include "screens/results/text_field_result.h"
#include "table/player_icon_gui.h"
#include "text/localization_text.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace durak {
namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

// Sets only the two values the expected totals are worked out from. Whatever else a row holds
// keeps its default.
DataTopScore::Data StatRow(int32_t field, int32_t exp) {
  DataTopScore::Data row;
  row.field = field;
  row.exp = exp;
  return row;
}

// An online player with no seat, net index or login status set; a test that depends on one of
// these writes it afterwards. A resultat of -1 stands for no result in this game.
Player Someone(std::string name, int32_t resultat, int32_t score,
               std::vector<DataTopScore::Data> rows) {
  Player player;
  player.dataplayer.playername = std::move(name);
  player.dataplayer.playertype = PlayerType::Online;
  player.datagamescore.resultat = resultat;
  player.datagamescore.score = score;
  player.datatopscore.datalist = std::move(rows);
  return player;
}

class NetScoreGUITest : public ResultsScreenTest {
protected:
  // The picture request is replaced by a recorder. Nothing is answered until a test calls the
  // stored function, so the test decides when, and in which order, pictures arrive.
  NetScoreGUITest() : stats(&BuildPanelNetScore(canvas, core, localization)) {
    stats->GetNetTexture2D = [this](const std::string& netindex,
                                    std::function<void(const Picture&)> answer) {
      fetches.emplace_back(netindex, std::move(answer));
    };
  }

  // Reads the texts back from the panel's live rows, top to bottom, so a whole panel can be
  // compared with one list.
  Rows Shown() const {
    Rows rows;
    for (const TextFieldResult* row : stats->Rows())
      rows.emplace_back(row->label->text, row->value->text);
    return rows;
  }
  // Opened as the menu opens it.
  void Open(const Player& player) {
    // The panel is filled before it is switched on, and the fade comes last. UpdateScores
    // refreshes only an open panel, so tests of the refresh start here.
    stats->SetScore(player);
    stats->element().SetActive(true);
    stats->Container->GetComponent<AnimeFadeGroup>()->StartFade();
  }

  NetScoreGUI* stats;
  std::vector<std::pair<std::string, std::function<void(const Picture&)>>> fetches;
};

TEST_F(NetScoreGUITest, RowsSayWhatThePlayerHasDone) {
  // Taken from the same text table as the panel, in Russian, the language these tests start in.
  const std::string finished(LocalizationText::ResultLabel(ScoreResultat::outgame).ru);
  struct Case {
    const char* name;
    Player player;
    int32_t status;
    Rows rows;
  };
  // In the first case the total is 12, neither the first row's 5 nor the sum 17, and the 70 of
  // field 1 is passed over. Status 0 puts its own word in place of the result. Without a result
  // the exit score row goes too, so Anna's 4 is not shown. Scores below zero read as 0.
  const Case cases[] = {
      {"a result, still in the game: the last row of the field is the total",
       Someone("Vera", ScoreResultat::outgame, 3, {StatRow(0, 5), StatRow(1, 70), StatRow(0, 12)}),
       1,
       {{"Имя:", "Vera"}, {"Результат:", finished}, {"Счёт выхода:", "3"}, {"Общ.опыт:", "12"}}},
      {"left the game",
       Someone("Oleg", ScoreResultat::lose, 0, {StatRow(0, 8)}),
       0,
       {{"Имя:", "Oleg"}, {"Результат:", "покинул"}, {"Счёт выхода:", "0"}, {"Общ.опыт:", "8"}}},
      {"no result in this game",
       Someone("Anna", -1, 4, {StatRow(0, 30)}),
       1,
       {{"Имя:", "Anna"}, {"Общ.опыт:", "30"}}},
      {"no row for the field",
       Someone("Boris", -1, 0, {StatRow(1, 99)}),
       1,
       {{"Имя:", "Boris"}, {"Общ.опыт:", "0"}}},
      {"negative numbers",
       Someone("Ivan", ScoreResultat::outgame, -2, {StatRow(0, -5)}),
       1,
       {{"Имя:", "Ivan"}, {"Результат:", finished}, {"Счёт выхода:", "0"}, {"Общ.опыт:", "0"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Player player = c.player;
    player.netdatalogin.status = c.status;
    stats->SetScore(player);
    // Every case refills the same panel, so a frame passes before the children are counted: going
    // from Oleg's four rows to Anna's two must leave two.
    Run(kFrame);
    EXPECT_EQ(Shown(), c.rows);
    // Only the rows of the last fill are in the panel.
    EXPECT_EQ(stats->Container->ChildCount(), c.rows.size());
    std::vector<float> alphas, tops;
    for (const TextFieldResult* row : stats->Rows()) {
      alphas.push_back(row->image->color.a);
      tops.push_back(row->element().anchoredPosition.y);
    }
    // Odd rows are tinted and even ones clear, and each row sits one height below the last: for
    // four rows 0, -h, -2h, -3h. The expected numbers come from the panel's own constants, so
    // exact comparison of floats holds.
    std::vector<float> zebra, stacked;
    for (size_t r = 0; r < c.rows.size(); ++r) {
      zebra.push_back(r % 2 == 1 ? TextFieldResult::kShownAlpha : 0);
      stacked.push_back(-TextFieldResult::kHeight * static_cast<float>(r));
    }
    EXPECT_EQ(alphas, zebra);
    EXPECT_EQ(tops, stacked);
  }

  // The labels follow the language of the moment.
  localization.Selectlang(Localization::kEnglish);
  // The status is kept in the case and not in its player, so the copy needs it set again.
  Player left = cases[1].player;
  left.netdatalogin.status = 0;
  stats->SetScore(left);
  EXPECT_EQ(
      Shown(),
      (Rows{{"Name:", "Oleg"}, {"Result:", "left"}, {"Exit scores:", "0"}, {"Total score:", "8"}}));
}

TEST_F(NetScoreGUITest, AnOpenPanelFollowsThePlayersSeatAndAClosedOneStays) {
  for (int32_t seat = 0; seat < 3; ++seat) {
    Player& player = core.gameState.players.AddNew();
    // The assignment overwrites the whole player, so the seat and net index have to be written
    // after it.
    player = Someone("P" + std::to_string(seat), ScoreResultat::ingame, 0, {StatRow(0, 10)});
    player.dataplayer.playerindex = seat;
    player.netdatalogin.netindex = std::to_string(40 + seat);
  }
  Open(*core.gameState.players.At(1));
  Run(0.5);
  // A reference into the model: the edits below reach the panel only through UpdateScores.
  Player& seat = *core.gameState.players.At(1);
  seat.datagamescore.resultat = ScoreResultat::outgame;
  seat.datagamescore.score = 2;
  seat.datatopscore.datalist[0].exp = 12;
  stats->UpdateScores();
  // Rows 2 and 3 are the exit score and the total, which read 0 and 10 when the panel was opened.
  EXPECT_EQ(Shown()[2], (std::pair<std::string, std::string>{"Счёт выхода:", "2"}));
  EXPECT_EQ(Shown()[3], (std::pair<std::string, std::string>{"Общ.опыт:", "12"}));

  // A seat now held by someone else, or a seat that is not there, leaves the panel as it is.
  const Rows before = Shown();
  // The seat is still 1, but its net index goes from 41 to 99, so the new score of 5 must not
  // replace the 2 on show.
  seat.netdatalogin.netindex = "99";
  seat.datagamescore.score = 5;
  stats->UpdateScores();
  EXPECT_EQ(Shown(), before);
  Player stranger = Someone("Far", -1, 0, {});
  // Only seats 0 to 2 exist, so the refresh finds nobody at 7 and the panel keeps what SetScore
  // gave it.
  stranger.dataplayer.playerindex = 7;
  stats->SetScore(stranger);
  stats->UpdateScores();
  EXPECT_EQ(Shown()[0].second, "Far");

  // Closed, the panel is not rebuilt.
  Open(*core.gameState.players.At(2));
  // No frame runs between closing and the refresh, so the panel must count as closed at once.
  stats->Close();
  core.gameState.players.At(2)->datagamescore.score = 4;
  stats->UpdateScores();
  EXPECT_EQ(Shown()[2].second, "0");
}

TEST_F(NetScoreGUITest, ThePictureIsFetchedOncePerPlayerAndALateOneIsDropped) {
  Player first = Someone("First", -1, 0, {});
  first.netdatalogin.netindex = "5";
  Player second = Someone("Second", -1, 0, {});
  second.netdatalogin.netindex = "6";
  Player bot = Someone("Bot", -1, 0, {});
  bot.dataplayer.playertype = PlayerType::CPU;
  bot.netdatalogin.netindex = "7";
  PlayerIconGUI& icon = *stats->playerIconGUI;

  Open(first);
  // The same net index again, so the first request still stands.
  stats->SetScore(first);
  ASSERT_EQ(fetches.size(), 1u) << "the turn-by-turn refresh asks nothing again";
  EXPECT_EQ(fetches[0].first, "5");
  EXPECT_EQ(icon.UserImage->picture, Picture{"userempty"});
  stats->SetScore(second);
  ASSERT_EQ(fetches.size(), 2u);
  // The first player's picture comes after the panel has moved on: it is not shown.
  fetches[0].second(Picture{"av5"});
  EXPECT_EQ(icon.UserImage->picture, Picture{"userempty"});
  // This answer belongs to the player now on show, so it is taken.
  fetches[1].second(Picture{"av6"});
  EXPECT_EQ(icon.UserImage->picture, Picture{"av6"});
  // One that could not be had leaves the default.
  stats->SetScore(first);
  // An empty picture is how a failed fetch answers. The icon last showed av6, so the default has
  // to be put back when the player changes.
  fetches.back().second(Picture{});
  EXPECT_EQ(icon.UserImage->picture, Picture{"userempty"});

  // A bot shows its own face and its mark, with nothing fetched.
  const size_t asked = fetches.size();
  // The bot has a net index too, so it is the player type that keeps the request from being made.
  stats->SetScore(bot);
  EXPECT_EQ(fetches.size(), asked);
  EXPECT_EQ(icon.UserImage->picture, Picture{"bot/0"});
  EXPECT_TRUE(icon.robot->activeSelf());
  // The round's marks of the table stay off the panel.
  bot.datagamescore.turntype = PlayerTurnType::Cover;
  // Both marks are set in the model, so their absence from the icon is the panel's doing.
  bot.datagamescore.epaulettesL = 7;
  stats->SetScore(bot);
  EXPECT_FALSE(icon.trick->activeSelf());
  EXPECT_FALSE(icon.epaulettesL->element().activeSelf());
}

TEST_F(NetScoreGUITest, ATapBesideTheCardOrOnTheCrossClosesItAndTheCardKeepsIt) {
  const Element& panel = stats->element();
  const Element& card = *panel.Find("Card");
  struct Case {
    const char* name;
    std::function<void()> tap;
    bool staysOpen;
  };
  const Case cases[] = {
      {"the card", [&] { Tap(*card.Find("Body")); }, true},
      {"the backdrop above the card",
       [&] {
         // A point 40 to the right of the corner and 40 below it, as y grows upwards: on the
         // backdrop but clear of the card.
         const Vec2 topLeft = panel.Find("Backdrop")->WorldCorners()[1];
         InputSystem::Of(canvas).Tap(topLeft + Vec2{40, -40});
       },
       false},
      {"the close button", [&] { Tap(*card.Find("ButClose")); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Opened anew for each case, since a tap that closes the panel would leave nothing for the
    // next one to hit.
    Open(Someone("Vera", -1, 0, {}));
    Run(0.5);
    c.tap();
    Run(kFrame);
    EXPECT_EQ(stats->IsShown(), c.staysOpen);
  }
}

} // namespace
} // namespace durak
