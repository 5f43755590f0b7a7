// The score board: the local best-player list in order with its bots in or out, the empty
// board, rows without a statistics entry, and the online list arriving late with the local
// player's own row first and pictures that may come after their rows are gone.

#include "screens/results/score_board.h"

#include "model/enums.h"
#include "platform/canvas.h"
#include "platform/controls/scroll_view.h"
#include "platform/image.h"
#include "results_fixture.h"
#include "screens/results/player_gui_table.h"
#include "screens/results/text_field_result.h"
#include "table/animate_icon.h"
#include "table/player_icon_gui.h"
#include "text/localization_text.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace durak {
namespace {

// Builds a player with exactly one statistics row. The field number decides whether a board row
// finds it: a player stored under field 0 shows blank score and wins while field 1 is selected.
Player Entry(std::string name, int32_t type, int32_t exp, int32_t win, int32_t field = 0) {
  Player player;
  player.dataplayer.playername = std::move(name);
  player.dataplayer.playertype = type;
  DataTopScore::Data row;
  row.field = field;
  row.exp = exp;
  row.win = win;
  player.datatopscore.datalist.push_back(row);
  return player;
}

class ScoreBoardTest : public ResultsScreenTest {
protected:
  // The tap callback is set in the body because tapped is declared after board and is constructed
  // only once the initializer list is done. It captures this, so the fixture has to outlive any
  // tap.
  ScoreBoardTest() : board(&BuildPanelResultScore(canvas, core, localization)) {
    board->PlayerLogoClick = [this](const Player& player) {
      tapped.push_back(player.dataplayer.playername);
    };
  }

  // Stored in the order the games added them; the board lists them by experience.
  void StoreLocalList() {
    // The experience runs 10, 40, 50, 20, 30, neither rising nor falling, so the expected order
    // cannot come from the stored order or its reverse.
    core.scoreController.UpdateLocalListBestPlayers({
        Entry("Vera", PlayerType::Human, 10, 1),
        Entry("Bot Oleg", PlayerType::CPU, 40, 4),
        Entry("Anna", PlayerType::Human, 50, 5),
        Entry("Bot Ivan", PlayerType::CPU, 20, 2),
        Entry("Boris", PlayerType::Human, 30, 3),
    });
  }

  // Looks the row up afresh on each call, so it follows a refill. A row that is not there makes
  // at() throw, which fails the test instead of reading past the end.
  PlayerGUITable& Row(size_t r) { return *board->plscorelist.at(r); }
  // The pointer to member picks which label to read, so one helper serves names, places, scores
  // and wins, from top to bottom as plscorelist holds them.
  std::vector<std::string> Column(Text* PlayerGUITable::*label) {
    std::vector<std::string> shown;
    for (PlayerGUITable* row : board->plscorelist)
      shown.push_back((row->*label)->text);
    return shown;
  }
  std::vector<float> RowAlphas() {
    std::vector<float> alphas;
    for (PlayerGUITable* row : board->plscorelist)
      alphas.push_back(row->bgimage->color.a);
    return alphas;
  }
  bool EmptyLabelShown() const { return board->emptyLabel->element().ActiveInHierarchy(); }
  bool CoverShown() const { return board->blockcontentresscore->ActiveInHierarchy(); }

  ScoreBoard* board;
  std::vector<std::string> tapped;
};

TEST_F(ScoreBoardTest, LocalListInOrderOfExperienceWithOrWithoutBots) {
  StoreLocalList();
  struct Case {
    bool robotistopscore;
    std::vector<std::string> names;
    std::vector<std::string> scores;
    std::vector<std::string> wins;
  };
  // The longer list comes first on purpose: going from five rows to three shows whether the second
  // fill gets rid of the rows of the first.
  const Case cases[] = {
      {true,
       {"Anna", "Bot Oleg", "Boris", "Bot Ivan", "Vera"},
       {"50", "40", "30", "20", "10"},
       {"5", "4", "3", "2", "1"}},
      {false, {"Anna", "Boris", "Vera"}, {"50", "30", "10"}, {"5", "3", "1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.robotistopscore ? "bots listed" : "bots left out");
    // Set before the board is shown, because the list is filtered as it is filled. The stored list
    // stays the same in both passes.
    core.configSystem.robotistopscore = c.robotistopscore;
    board->ActionShowBestScore();
    Run(kFrame);
    EXPECT_TRUE(board->IsShown());
    EXPECT_FALSE(CoverShown());
    // This fixture leaves the language alone, so the heading is expected in Russian;
    // OnlineScoreBoardTest switches to English.
    EXPECT_EQ(board->ResultScoreText->text, LocalizationText::index30.In(Localization::kRussian));
    EXPECT_EQ(Column(&PlayerGUITable::nameplayer), c.names);
    EXPECT_EQ(Column(&PlayerGUITable::score), c.scores);
    EXPECT_EQ(Column(&PlayerGUITable::bestword), c.wins);
    const size_t n = c.names.size();
    std::vector<std::string> places;
    std::vector<float> alphas;
    for (size_t r = 0; r < n; ++r) {
      places.push_back(std::to_string(r + 1));
      // Every second row is tinted, starting with the second: five rows give 0, 0.4, 0, 0.4, 0.
      // The vectors are compared exactly, so the literal has to be a float like the colour's
      // alpha.
      alphas.push_back(r % 2 == 1 ? 0.4f : 0);
      // Rows hang down from the top edge, the first at 0 and the third at minus two row heights.
      EXPECT_EQ(Row(r).element().anchoredPosition.y,
                -PlayerGUITable::kHeight * static_cast<float>(r));
    }
    EXPECT_EQ(Column(&PlayerGUITable::place), places);
    EXPECT_EQ(RowAlphas(), alphas);
    EXPECT_FALSE(EmptyLabelShown());
    // The scrolled area is the rows plus a fixed 100, which is also all that is left when the list
    // is empty.
    EXPECT_EQ(board->content->sizeDelta.y, PlayerGUITable::kHeight * static_cast<float>(n) + 100);
    // Only what the board shows is on it: the rows of the last fill.
    EXPECT_EQ(board->content->ChildCount(), n + 1);
  }

  // Bots show their own face, marked as bots; people the default picture.
  core.configSystem.robotistopscore = true;
  board->ActionShowBestScore();
  // With the bots back in, row 1 is Bot Oleg and row 0 is Anna. The pictures are checked before a
  // frame runs, so the fill must have set them itself.
  EXPECT_EQ(Row(1).playerIconGUI->UserImage->picture, Picture{"bot/0"});
  EXPECT_TRUE(Row(1).playerIconGUI->robot->activeSelf());
  EXPECT_EQ(Row(0).playerIconGUI->UserImage->picture, Picture{"userempty"});
  EXPECT_FALSE(Row(0).playerIconGUI->robot->activeSelf());
  const Image* picture = Row(1).playerIconGUI->UserImage;
  // The animation has to drive the very image the row shows, so the pointers are compared and not
  // the pictures.
  EXPECT_EQ(picture->element().GetComponent<AnimateIcon>()->spriteIcon, picture);
  Run(kFrame);
  // Row 2 is Boris only while the bots are listed; without them it would be Vera.
  Tap(Row(2).playerIconGUI->UserImage->element());
  EXPECT_EQ(tapped, std::vector<std::string>{"Boris"});
}

TEST_F(ScoreBoardTest, AnEmptyListShowsOnlyItsLabel) {
  board->ActionShowBestScore();
  Run(kFrame);
  EXPECT_TRUE(board->plscorelist.empty());
  EXPECT_TRUE(EmptyLabelShown());
  EXPECT_EQ(board->content->sizeDelta.y, 100);
  // A long list scrolled down before shows from the top again.
  std::vector<Player> many;
  for (int32_t k = 1; k <= 12; ++k)
    many.push_back(Entry("P" + std::to_string(k), PlayerType::Human, k, 0));
  core.scoreController.UpdateLocalListBestPlayers(many);
  board->ActionShowBestScore();
  Run(kFrame);
  board->scrollView->SetContentPosition({0, 200});
  Run(kFrame);
  // Proves that the list really was scrolled. If twelve rows fitted the view and the position went
  // back to 0, the check after the next fill would pass without testing anything.
  ASSERT_GT(board->scrollView->ContentPosition().y, 0);
  board->ActionShowBestScore();
  // No frame runs in between, so the jump to the top has to happen within the call.
  EXPECT_EQ(board->scrollView->ContentPosition().y, 0);
  EXPECT_FALSE(EmptyLabelShown());
}

TEST_F(ScoreBoardTest, RowShowsTheEntryOfTheSelectedFieldAndTheLikes) {
  board->ShowPanelScoreBoard(0);
  ScoreBoard::BestPlayers list;
  Player both = Entry("Both", PlayerType::Human, 7, 1, 0);
  DataTopScore::Data other;
  other.field = 1;
  other.exp = 70;
  other.win = 9;
  both.datatopscore.datalist.push_back(other);
  both.netparameters.likerslistindex = {4, 8, 15};
  list.players = {Entry("Field 0 only", PlayerType::Human, 5, 2, 0), both};
  core.configSystem.indexfieldselectdefault = 1;
  // The list is handed over directly, past the score controller, and keeps its order: the player
  // with 70 stays second. Having no entry for field 1, the first row shows blanks and not zeros.
  board->UpdateScoreBoard(list, ScoreBoard::kIconsLocal);
  ASSERT_EQ(board->plscorelist.size(), 2u);
  EXPECT_EQ(Column(&PlayerGUITable::score), (std::vector<std::string>{"", "70"}));
  EXPECT_EQ(Column(&PlayerGUITable::bestword), (std::vector<std::string>{"", "9"}));
  EXPECT_FALSE(Row(0).likes->element().parent()->activeSelf());
  EXPECT_TRUE(Row(1).likes->element().parent()->activeSelf());
  // The text is the number of likers, three here, whatever their indices are.
  EXPECT_EQ(Row(1).likes->text, "3");

  // Clearing a row empties it whatever it showed.
  Row(1).Clear();
  EXPECT_EQ(Row(1).nameplayer->text, "");
  EXPECT_EQ(Row(1).score->text, "");
  // Likes are a count, so a cleared row goes back to "0" where the other labels become blank.
  EXPECT_EQ(Row(1).likes->text, "0");
  EXPECT_FALSE(Row(1).labelGamename->element().activeSelf());
}

// Replaces both network calls with recorders that keep the answer callbacks, so a test decides
// when, in which order and whether each answer comes.
class OnlineScoreBoardTest : public ScoreBoardTest {
protected:
  OnlineScoreBoardTest() {
    // The board is already built by the base constructor, so its texts must follow a language
    // chosen later.
    localization.Selectlang(Localization::kEnglish);
    core.localplayer = Entry("Me", PlayerType::Human, 12, 1);
    core.localplayer.netdatalogin.netindex = "77";
    board->GetOnlineScore = [this](std::function<void(const ScoreBoard::BestPlayers&)> answer) {
      lists.push_back(std::move(answer));
    };
    board->GetNetTexture2D = [this](const std::string& netindex,
                                    std::function<void(const Picture&)> answer) {
      pictures.emplace_back(netindex, std::move(answer));
    };
  }

  // The list comes without the local player, whose row the board has to add itself from
  // core.localplayer.
  static ScoreBoard::BestPlayers Top() {
    ScoreBoard::BestPlayers top;
    top.players = {Entry("Zoe", PlayerType::Online, 900, 90),
                   Entry("Yan", PlayerType::Online, 800, 80)};
    top.players[0].netdatalogin.netindex = "5";
    top.players[1].netdatalogin.netindex = "6";
    return top;
  }

  std::vector<std::function<void(const ScoreBoard::BestPlayers&)>> lists;
  std::vector<std::pair<std::string, std::function<void(const Picture&)>>> pictures;
};

TEST_F(OnlineScoreBoardTest, CoveredUntilTheListArrivesThenMeFirst) {
  board->ActionShowBestScoreOnline();
  Run(0.5);
  EXPECT_EQ(board->selectshowscoreboard(), ScoreBoard::kOnline);
  EXPECT_EQ(board->ResultScoreText->text, "Best of Top Online");
  EXPECT_TRUE(CoverShown());
  EXPECT_TRUE(board->plscorelist.empty());
  ASSERT_EQ(lists.size(), 1u);

  lists[0](Top());
  EXPECT_FALSE(CoverShown());
  EXPECT_EQ(Column(&PlayerGUITable::nameplayer), (std::vector<std::string>{"Me", "Zoe", "Yan"}));
  // The player's own row takes no number, so Zoe in the second row is still place 1. The tint goes
  // by row and not by place, which is why hers is the tinted one.
  EXPECT_EQ(Column(&PlayerGUITable::place), (std::vector<std::string>{"This is me", "1", "2"}));
  EXPECT_EQ(Column(&PlayerGUITable::score), (std::vector<std::string>{"12", "900", "800"}));
  EXPECT_EQ(RowAlphas(), (std::vector<float>{0, 0.4f, 0}));
  EXPECT_EQ(board->content->sizeDelta.y, 3 * PlayerGUITable::kHeight + 100);

  // Every row asks for its picture; a picture that comes shows, one that does not leaves the
  // default.
  ASSERT_EQ(pictures.size(), 3u);
  EXPECT_EQ(pictures[0].first, "77");
  EXPECT_EQ(pictures[1].first, "5");
  EXPECT_EQ(pictures[2].first, "6");
  // The answers come out of order and one is an empty picture, so each has to find its row through
  // its own callback.
  pictures[1].second(Picture{"net/av5"});
  pictures[2].second(Picture{});
  EXPECT_EQ(Row(1).playerIconGUI->UserImage->picture, Picture{"net/av5"});
  EXPECT_EQ(Row(2).playerIconGUI->UserImage->picture, Picture{"userempty"});
  Run(kFrame);
  Tap(Row(0).playerIconGUI->UserImage->element());
  EXPECT_EQ(tapped, std::vector<std::string>{"Me"});

  // The board rebuilt: a picture for a row that has gone is dropped.
  board->ActionShowBestScore();
  Run(kFrame);
  // This answer was held back for the player's own row. Nothing is stored locally, so the refill
  // has left no rows and the callback must cope with its row being gone.
  pictures[0].second(Picture{"net/av77"});
  for (PlayerGUITable* row : board->plscorelist)
    EXPECT_NE(row->playerIconGUI->UserImage->picture, Picture{"net/av77"});
}

TEST_F(OnlineScoreBoardTest, AListThatComesTooLateIsDropped) {
  // Closed while loading.
  board->ActionShowBestScoreOnline();
  board->ActionCloseBestScore();
  EXPECT_FALSE(board->IsShown());
  // Requests are never removed from lists, so the indices run on through the test: 0 is the closed
  // board, 1 the switched one, 2 and 3 the repeated request.
  lists.at(0)(Top());
  EXPECT_TRUE(board->plscorelist.empty());

  // Switched to the local board while loading.
  board->ActionShowBestScoreOnline();
  board->ActionShowBestScore();
  lists.at(1)(Top());
  // The local list is empty, so any row here could only come from the late answer.
  EXPECT_TRUE(board->plscorelist.empty());
  EXPECT_EQ(board->ResultScoreText->text, "Best players");

  // Asked twice: only the second answer counts.
  board->ActionShowBestScoreOnline();
  board->ActionShowBestScoreOnline();
  lists.at(2)(Top());
  EXPECT_TRUE(board->plscorelist.empty());
  // The outdated answer must not lift the cover either, since the newer request is still waiting.
  EXPECT_TRUE(CoverShown());
  lists.at(3)(Top());
  EXPECT_EQ(board->plscorelist.size(), 3u);
  EXPECT_FALSE(CoverShown());
}

TEST_F(ScoreBoardTest, WithoutAnOnlineClientTheCoverStays) {
  // GetOnlineScore is not set in this fixture, so the board must get by without calling it.
  board->ActionShowBestScoreOnline();
  Run(1);
  EXPECT_TRUE(CoverShown());
  EXPECT_TRUE(board->plscorelist.empty());
  // Kinds other than the two boards change nothing.
  board->SetSelectShowScoreBoard(5);
  // With kind 5 selected the click loads neither list, so the cover from the online attempt is
  // still there.
  board->ClickButfieldScore();
  EXPECT_TRUE(CoverShown());
}

TEST_F(ScoreBoardTest, StatisticsRowShowsItsBackgroundAtHalfOpacity) {
  Element& list = canvas.AddChild("Container");
  auto* row = canvas.Instantiate(TextFieldResult::BuildTemplate(canvas), list)
                  ->GetComponent<TextFieldResult>();
  ASSERT_TRUE(row->label && row->value && row->image);
  const Color before = row->image->color;
  EXPECT_EQ(before.a, 0);
  row->Showbg();
  // Only the opacity may change, so the expected colour is the one read before Showbg with a new
  // alpha.
  EXPECT_EQ(row->image->color, before.WithAlpha(TextFieldResult::kShownAlpha));
}

} // namespace
} // namespace durak
