// The result panel over a finished table: badges in the standings order popping in one after
// another, the fool and the epaulettes, the pictures taken over from the table, taps on them,
// and rebuilding.

#include "screens/results/result_game.h"

#include "base/random.h"
#include "effects/tweens.h"
#include "model/cards.h"
#include "model/enums.h"
#include "platform/controls/button.h"
#include "results_fixture.h"
#include "table/animate_icon.h"
#include "table/gui_controller.h"
#include "table/gui_place_players.h"
#include "table/player_gui.h"
#include "table/player_icon_gui.h"
#include "table/table_view.h"
#include "text/localization_text.h"

#include <memory>
#include <string>
#include <vector>

namespace durak {
namespace {

class ResultGameTest : public ResultsScreenTest {
protected:
  void SetUp() override {
    core.SetRandom(std::make_unique<SeededRandom>(3));
    Element& screen = canvas.AddChild("table");
    screen.SetAnchors({0, 0}, {1, 1});
    screen.sizeDelta = {};
    gui = &GuiController::Build(screen, core, &localization, nullptr);
    view = std::make_unique<TableView>(*gui);
    result = &BuildPanelResult(canvas, core, localization);
    result->gUIPlacePlayers = gui->gUIPlacePlayers;
    result->button_result = gui->button_result;
    result->PlayerLogoClick = [this](const Player& player) {
      tapped.push_back(player.dataplayer.playername);
    };
  }

  // A finished game of four: Vera went out first, then Anna, then Oleg; Ivan is the fool and
  // wears the epaulettes.
  void FinishedGame() {
    Player& fool = AddFinishedGame({"Anna", "Ivan", "Vera", "Oleg"}, 1);
    fool.datagamescore.turntype = PlayerTurnType::Cover;
    Run(kFrame);
    view->BeginGame();
    gui->gUIPlacePlayers->SetPlayerLogo(*core.gameState.players.At(0), Picture{"avatars/anna"});
    Run(1);
  }

  PlayerGUI& Badge(size_t i) { return *result->playersguilist.at(i); }

  GuiController* gui = nullptr;
  std::unique_ptr<TableView> view;
  ResultGame* result = nullptr;
  std::vector<std::string> tapped;
};

TEST_F(ResultGameTest, BadgesPopInOneAfterAnotherInTheStandingsOrder) {
  FinishedGame();
  const std::vector<Player> standings = core.scoreController.PreResultatPlayerGameScore();
  ASSERT_EQ(standings.size(), 4u);
  const double start = loop.Time();
  result->ShowResult(standings);
  EXPECT_TRUE(result->IsShown());
  EXPECT_TRUE(gui->button_result->activeSelf());
  ASSERT_EQ(result->playersguilist.size(), 4u);

  // When each badge first shows at all.
  std::vector<double> appeared(4, -1);
  for (int frame = 0; frame < 128; ++frame) {
    for (size_t i = 0; i < 4; ++i) {
      if (appeared[i] < 0 && Badge(i).element().localScale.x > 0) appeared[i] = loop.Time() - start;
    }
    Run(kFrame);
  }
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(appeared[i], 0.2 * static_cast<double>(i), 3 * kFrame);
    EXPECT_EQ(Badge(i).element().localScale, (Vec2{1, 1}));
  }

  const char* order[] = {"Vera", "Anna", "Oleg", "Ivan"};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(order[i]);
    PlayerGUI& badge = Badge(i);
    EXPECT_EQ(badge.nameplayer->text, order[i]);
    EXPECT_EQ(badge.element().anchoredPosition, ResultGame::CellPosition(i, 4));
    const bool fool = i == 3;
    EXPECT_EQ(badge.dunce->activeSelf(), fool);
    EXPECT_EQ(badge.playerIconGUI->epaulettesL->element().parent()->activeSelf(), fool);
    EXPECT_EQ(badge.playerIconGUI->epaulettesR->element().parent()->activeSelf(), fool);
    // The score shows for everyone, the fool's 0 included; the table's marks do not.
    EXPECT_TRUE(badge.score.Shown());
    EXPECT_EQ(badge.score.Value(), std::to_string(standings[i].datagamescore.score));
    EXPECT_FALSE(badge.playerIconGUI->trick->activeSelf());
    EXPECT_FALSE(badge.place.Shown());
    EXPECT_FALSE(badge.subscore.Shown());
    EXPECT_FALSE(badge.shadow->activeSelf());
  }
  PlayerGUI& fool = Badge(3);
  EXPECT_EQ(fool.dunce->Find("text")->GetComponent<Text>()->text,
            LocalizationText::index50_4.In(Localization::kRussian));
  EXPECT_EQ(fool.playerIconGUI->epaulettesL->picture, gui->AtlasShirt[Card::Make(9, 0).cardindex]);
  EXPECT_EQ(fool.playerIconGUI->epaulettesR->picture, gui->AtlasShirt[Card::Make(9, 1).cardindex]);
  // Two badges in each of the two rows.
  EXPECT_LT(Badge(0).element().anchoredPosition.x, Badge(1).element().anchoredPosition.x);
  EXPECT_EQ(Badge(0).element().anchoredPosition.y, Badge(1).element().anchoredPosition.y);
  EXPECT_GT(Badge(1).element().anchoredPosition.y, Badge(2).element().anchoredPosition.y);

  // The person keeps the picture of the table; the bots stop blinking on their open-eyed face,
  // each blink on its own badge's picture.
  EXPECT_EQ(Badge(1).playerIconGUI->UserImage->picture, Picture{"avatars/anna"});
  for (size_t i = 0; i < 4; ++i) {
    const Image* picture = Badge(i).playerIconGUI->UserImage;
    EXPECT_EQ(picture->element().GetComponent<AnimateIcon>()->spriteIcon, picture);
  }
  EXPECT_EQ(Badge(0).playerIconGUI->UserImage->picture, gui->gUIPlacePlayers->lastikLogo[0]);
  const Picture still = Badge(0).playerIconGUI->UserImage->picture;
  Run(3);
  EXPECT_EQ(Badge(0).playerIconGUI->UserImage->picture, still);

  Tap(Badge(3).playerIconGUI->UserImage->element());
  Tap(Badge(1).playerIconGUI->UserImage->element());
  EXPECT_EQ(tapped, (std::vector<std::string>{"Ivan", "Anna"}));
}

TEST_F(ResultGameTest, ClosingKeepsThePanelAndShowingAgainRebuildsIt) {
  FinishedGame();
  result->ShowResult(core.scoreController.PreResultatPlayerGameScore());
  Run(1);
  PlayerGUI* first = &Badge(0);
  Tap(result->ButClose->element());
  EXPECT_FALSE(result->IsShown());

  // The table's results button brings back the same badges, nothing rebuilt.
  result->Reopen();
  Run(kFrame);
  EXPECT_TRUE(result->IsShown());
  ASSERT_EQ(result->playersguilist.size(), 4u);
  EXPECT_EQ(&Badge(0), first);

  // A new result replaces the badges; the old ones are gone at the end of the frame.
  std::vector<Player> two(core.gameState.players.playerslist.begin(),
                          core.gameState.players.playerslist.begin() + 2);
  result->ShowResult(two);
  Run(kFrame);
  ASSERT_EQ(result->playersguilist.size(), 2u);
  EXPECT_EQ(result->content->ChildCount(), 2u);
  EXPECT_EQ(Badge(0).nameplayer->text, "Anna");
  EXPECT_EQ(Badge(1).nameplayer->text, "Ivan");
}

TEST_F(ResultGameTest, BadgesSitInCentredRowsOfUpToThree) {
  struct Case {
    size_t n;
    std::vector<Vec2> cells;
  };
  const float w = ResultGame::kCell.x;
  const float h = ResultGame::kCell.y;
  const Case cases[] = {
      {2, {{-w / 2, -h / 2}, {w / 2, -h / 2}}},
      {3, {{-w, -h / 2}, {0, -h / 2}, {w, -h / 2}}},
      {4, {{-w / 2, -h / 2}, {w / 2, -h / 2}, {-w / 2, -1.5f * h}, {w / 2, -1.5f * h}}},
      {5, {{-w, -h / 2}, {0, -h / 2}, {w, -h / 2}, {-w / 2, -1.5f * h}, {w / 2, -1.5f * h}}},
  };
  for (const Case& c : cases) {
    for (size_t i = 0; i < c.n; ++i) {
      SCOPED_TRACE(::testing::Message() << c.n << " players, badge " << i);
      EXPECT_EQ(ResultGame::CellPosition(i, c.n), c.cells[i]);
    }
  }
}

} // namespace
} // namespace durak
