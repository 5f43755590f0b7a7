// Pictures of the menu's screens as a player meets them, in Russian and in English, drawn by the
// software renderer from the build's own art into <build>/screenshots: the main menu, the game
// setup with a drop-down open, the settings, the looks, a question, the results, the best players,
// the help topics and a page, the coin panel and the advert. Look at them.

#include "app_table.h"

#include "platform/ads/rewarded_ads.h"
#include "platform/sdl/fonts.h"
#include "platform/sdl/picture_store.h"
#include "platform/sdl/renderer.h"
#include "screens/coins/coin_shop.h"

#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>

namespace durak::e2e {
namespace {

struct Language {
  const char* locale;
  const char* suffix;
};

class MenuPictures : public ::testing::TestWithParam<Language> {
protected:
  MenuPictures() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    table = std::make_unique<AppTable>(41, &pictures, GetParam().locale);
    // The faster advert of the tests: it loads in a second and rewards after three.
    table->screen->adverts->behaviour.loadSeconds = 1;
    table->screen->adverts->behaviour.rewardSeconds = 3;
    table->Run(0.5);
  }

  void Render(const std::string& name) {
    ASSERT_TRUE(fonts.ok()) << "DejaVu Sans not found";
    std::filesystem::create_directories(DURAK_SCREENSHOT_DIR);
    const std::string path =
        std::string(DURAK_SCREENSHOT_DIR) + "/" + name + "_" + GetParam().suffix + ".png";
    ASSERT_TRUE(sdl::RenderToPng(table->canvas, pictures, 720, 1280, path, &fonts));
    sdl::SurfacePtr png(IMG_Load(path.c_str()));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->w, 720);
    EXPECT_EQ(png->h, 1280);
  }

  Element& Find(Element& root, std::string_view path) {
    Element* found = root.Find(path);
    EXPECT_NE(found, nullptr) << path;
    return found ? *found : root;
  }
  void Press(Element& element) {
    table->Press(element);
    table->Run(0.4);
  }
  MenuController& menu() { return table->menu(); }

  sdl::PictureStore pictures{DURAK_ASSETS_DIR};
  sdl::FontSet fonts;
  std::unique_ptr<AppTable> table;
};

TEST_P(MenuPictures, MainMenuSetupAndSettings) {
  Render("menu_main");
  Press(Find(*menu().PanelMenu, "ToggleSelectGame/ButSingleGame"));
  Render("menu_setup");
  Press(menu().DropSelectCountCards->element());
  Render("menu_setup_deck_list");
  menu().DropSelectCountCards->Hide();
  table->Run(0.1);
  Press(menu().DropBots->element());
  Render("menu_setup_bots_list");
  menu().DropBots->Hide();
  table->Run(0.1);
  Press(Find(*menu().PanelStartSetting, "Card/ButClose"));
  Press(Find(*menu().PanelMenu, "ToggleSelectGame/ButSettings"));
  Render("menu_settings");
  Press(Find(*menu().PanelConfig, "Card/Rows/RowLooks/ButLooks"));
  Render("menu_looks");
}

TEST_P(MenuPictures, QuestionResultsAndBestPlayers) {
  table->StartSingle({4, 2, PlayerTrumpCount::One, PlayerTurnCount::All, false});
  Person person(*table, 41, 15);
  ASSERT_TRUE(PlayToResults(*table, person));
  table->Run(1.5);
  Render("menu_results");

  // The next game is left half-played: the menu offers to continue it.
  Press(*menu().ButPlayAgain);
  ASSERT_TRUE(table->WaitForPerson());
  Press(*table->gui().button_leave);
  Press(*FindButton(table->ask().element(), LocalizationText::index2.In(menu().Language())));
  Press(Find(*menu().PanelMenu, "ToggleSelectGame/ButSingleGame"));
  ASSERT_TRUE(table->QuestionShown());
  Render("menu_question");
  table->ask().Hide();

  Press(Find(*menu().PanelMenu, "BottomBar/ButBestScore"));
  table->Run(0.6);
  Render("menu_best_players");
}

TEST_P(MenuPictures, HelpCoinsAndTheAdvert) {
  Press(Find(*menu().PanelMenu, "BottomBar/ButHelp"));
  Render("menu_help_topics");
  Press(Find(*menu().PanelSubmenu, "Card/ButTopic7"));
  Render("menu_help_rules");
  menu().tutorial->HideTutorial();

  menu().coinShop->InOutCoin(4);
  Press(Find(*menu().PanelMenu, "BottomBar/ButCoins"));
  table->Run(2.5);
  Render("menu_coins");
  Press(*menu().coinShop->button_onecoin);
  ASSERT_TRUE(table->QuestionShown());
  Press(*table->ask().buttons.front());
  table->Run(1.5);
  ASSERT_NE(table->screen->adverts->showing(), nullptr);
  Render("menu_advert");
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, MenuPictures,
                         ::testing::Values(Language{"ru_RU.UTF-8", "ru"},
                                           Language{"en_GB.UTF-8", "en"}),
                         [](const auto& info) { return std::string(info.param.suffix); });

} // namespace
} // namespace durak::e2e
