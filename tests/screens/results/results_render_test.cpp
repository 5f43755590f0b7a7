// Pictures of the result panel over a finished table, the score board, the name list and a help
// page, in Russian and English, drawn by the SDL renderer from the build's own pictures into
// the build's screenshots directory (results_panel_ru.png, score_board_en.png, ...): look at
// them.

#include "base/random.h"
#include "model/cards.h"
#include "model/enums.h"
#include "platform/controls/button.h"
#include "platform/sdl/fonts.h"
#include "platform/sdl/picture_store.h"
#include "platform/sdl/renderer.h"
#include "results_fixture.h"
#include "screens/results/player_name_list.h"
#include "screens/results/result_game.h"
#include "screens/results/score_board.h"
#include "screens/tutorial/tutorial.h"
#include "table/gui_controller.h"
#include "table/gui_place_players.h"
#include "table/player_gui.h"
#include "table/table_view.h"

#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace durak {
namespace {

// Each test runs once per language. SetUp builds a table from the real pictures and fonts; a test
// then opens its panel over it, lets the clock run until the panel has settled, and draws the
// whole canvas to a file.
class ResultsRenderTest : public ResultsScreenTest, public ::testing::WithParamInterface<int32_t> {
protected:
  void SetUp() override {
    // SDL then needs no display. The last argument replaces a driver already set in the
    // environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // A fatal failure in SetUp keeps the test body from running, so no test draws without a font.
    ASSERT_TRUE(fonts.ok()) << "DejaVu Sans not found";
    // Chosen before the table and the panels are built, so they are made in the language under
    // test.
    localization.Selectlang(GetParam());
    // A fixed seed keeps random choices the same from run to run, so pictures can be compared.
    core.SetRandom(std::make_unique<SeededRandom>(11));
    Element& screen = canvas.AddChild("table");
    screen.SetAnchors({0, 0}, {1, 1});
    screen.sizeDelta = {};
    gui = &GuiController::Build(screen, core, &localization, &pictures);
    view = std::make_unique<TableView>(*gui);
  }

  std::string Language() const { return GetParam() == Localization::kEnglish ? "en" : "ru"; }

  // The file is read back to prove that it decodes and has the full size; what it shows is left to
  // the eye. A failed ASSERT here leaves only this helper, and the calling test goes on.
  void Render(const std::string& name) {
    const std::filesystem::path dir = DURAK_SCREENSHOT_DIR;
    std::filesystem::create_directories(dir);
    const std::string path = (dir / (name + "_" + Language() + ".png")).string();
    ASSERT_TRUE(sdl::RenderToPng(canvas, pictures, 720, 1280, path, &fonts));
    sdl::SurfacePtr png(IMG_Load(path.c_str()));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->w, 720);
    EXPECT_EQ(png->h, 1280);
  }

  // One statistics row per player. Only the number of likes varies: 3 gives a list of three ones.
  static Player Entry(std::string name, int32_t type, int32_t exp, int32_t win, size_t likes = 0) {
    Player player;
    player.dataplayer.playername = std::move(name);
    player.dataplayer.playertype = type;
    DataTopScore::Data row;
    row.exp = exp;
    row.win = win;
    player.datatopscore.datalist.push_back(row);
    player.netparameters.likerslistindex.assign(likes, 1);
    return player;
  }

  sdl::FontSet fonts;
  sdl::PictureStore pictures{DURAK_ASSETS_DIR};
  GuiController* gui = nullptr;
  // Declared last and so destroyed first, before the pictures and fonts and before the base's
  // canvas that holds the table.
  std::unique_ptr<TableView> view;
};

TEST_P(ResultsRenderTest, ResultPanelOverTheFinishedTable) {
  const bool english = GetParam() == Localization::kEnglish;
  // In seat order. The scores 3, 0, 4, 2 put Vera first, then Anna and Oleg, with Ivan as the
  // fool.
  AddFinishedGame({english ? "Anna" : "Анна", english ? "Bot Ivan" : "Бот Иван",
                   english ? "Bot Vera" : "Бот Вера", english ? "Bot Oleg" : "Бот Олег"},
                  2);
  Run(kFrame);
  view->BeginGame();
  Run(1);

  ResultGame& result = BuildPanelResult(canvas, core, localization);
  // The builder does not connect the panel to the table, so both links are made before ShowResult,
  // which uses the table's pictures and its results button.
  result.gUIPlacePlayers = gui->gUIPlacePlayers;
  result.button_result = gui->button_result;
  result.ShowResult(core.scoreController.PreResultatPlayerGameScore());
  // Switched on by hand so that the button is in the picture.
  result.ButPlayAgain->element().SetActive(true);
  // Badges start 0.2 s apart, the fourth at 0.6 s, so after 2 s all of them stand at full size.
  Run(2);
  Render("results_panel");

  // The fool's chip reads on one line inside its pill, which stays on the badge's tile.
  const PlayerGUI* loser = nullptr;
  for (const PlayerGUI* badge : result.playersguilist)
    if (badge->dunce && badge->dunce->activeSelf()) loser = badge;
  ASSERT_NE(loser, nullptr);
  const Text& mark = *loser->dunce->Find("text")->GetComponent<Text>();
  // Laid out with the same fonts as the drawing, so the measured lines are those in the picture.
  const TextLayout layout = mark.Layout(fonts);
  ASSERT_EQ(layout.lines.size(), 1u);
  // The 0.01 allows for rounding in the measured width.
  EXPECT_LE(layout.lines[0].width, mark.element().RectSize().x + 0.01f) << mark.text;
  EXPECT_LT(mark.element().RectSize().x, loser->dunce->RectSize().x) << "a margin in the pill";
  // Tiny type would pass the width checks, so the size has a floor as well.
  EXPECT_GE(layout.fontSize, 14);
  const Element& tile = *loser->element().Find("tile");
  EXPECT_LE(loser->dunce->RectSize().x, tile.RectSize().x);
}

TEST_P(ResultsRenderTest, LocalScoreBoard) {
  const bool english = GetParam() == Localization::kEnglish;
  // Seven players in falling order of exp, people and bots in turn, so both kinds of row are
  // drawn, with and without likes.
  core.scoreController.UpdateLocalListBestPlayers({
      Entry(english ? "Anna" : "Анна", PlayerType::Human, 148, 21, 3),
      Entry(english ? "Bot Oleg" : "Бот Олег", PlayerType::CPU, 131, 18),
      Entry(english ? "Boris" : "Борис", PlayerType::Human, 97, 12, 1),
      Entry(english ? "Bot Ivan" : "Бот Иван", PlayerType::CPU, 88, 10),
      Entry(english ? "Vera" : "Вера", PlayerType::Human, 64, 7),
      Entry(english ? "Bot Pyotr" : "Бот Пётр", PlayerType::CPU, 41, 4),
      Entry(english ? "Gleb" : "Глеб", PlayerType::Human, 12, 1),
  });
  ScoreBoard& board = BuildPanelResultScore(canvas, core, localization);
  board.ActionShowBestScore();
  Run(1);
  Render("score_board");
}

TEST_P(ResultsRenderTest, OnlineScoreBoardLoadingThenLoaded) {
  ScoreBoard& board = BuildPanelResultScore(canvas, core, localization);
  std::function<void(const ScoreBoard::BestPlayers&)> answer;
  // The reply is kept and not called, which holds the board in its loading state for the first
  // picture.
  board.GetOnlineScore = [&answer](auto reply) { answer = std::move(reply); };
  board.ActionShowBestScoreOnline();
  Run(0.6);
  Render("score_board_online_loading");

  // In the model before the answer comes. His 35 is far below the lowest listed score, 7702.
  core.localplayer =
      Entry(GetParam() == Localization::kEnglish ? "Me" : "Я", PlayerType::Human, 35, 3, 2);
  ScoreBoard::BestPlayers top;
  top.players = {Entry("Champion", PlayerType::Online, 12840, 1021, 57),
                 Entry("Durak_Master", PlayerType::Online, 9310, 804, 12),
                 Entry("Katya", PlayerType::Online, 7702, 650)};
  // Calling an empty std::function would throw, so the test stops here if the board never asked.
  ASSERT_TRUE(answer);
  answer(top);
  Run(0.5);
  Render("score_board_online");
}

TEST_P(ResultsRenderTest, NameListAndHelpPage) {
  const bool english = GetParam() == Localization::kEnglish;
  // The rows are built from the stored names, so these are set before the list is shown.
  core.configSystem.playernames = {english ? "Anna" : "Анна", "№2", "№3", "№4", "№5", "№6"};
  PlayerNameList& names = BuildPanelPlayerName(canvas, core, localization);
  names.ShowListPlayersName();
  Run(1);
  Render("name_list");
  // Closed so that the name list is not in the picture of the help page.
  names.Close();

  Tutorial& tutorial = BuildPanelTutorial(canvas, localization, &fonts);
  tutorial.ViewTutorByIndex(7);
  Run(1);
  Render("help_rules");
}

INSTANTIATE_TEST_SUITE_P(Languages, ResultsRenderTest,
                         ::testing::Values(Localization::kRussian, Localization::kEnglish),
                         [](const auto& info) {
                           // Names the runs by language instead of by number; googletest needs
                           // these suffixes to be unique.
                           return info.param == Localization::kEnglish ? "English" : "Russian";
                         });

} // namespace
} // namespace durak
