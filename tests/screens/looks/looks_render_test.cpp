// Pictures of the looks panel over the themed menu background (in two themes), the background
// with the card show, the coin panel and the rewarded advert on top of it, drawn by the SDL
// renderer from the build's own pictures into the build's screenshots directory: look at them.

#include "effects/layout_helpers.h"
#include "effects/text_effects.h"
#include "model/core_controller.h"
#include "platform/ads/rewarded_ads.h"
#include "platform/sdl/fonts.h"
#include "platform/sdl/picture_store.h"
#include "platform/sdl/renderer.h"
#include "platform/text.h"
#include "screens/coins/coin_shop.h"
#include "screens/coins/rewarded_ad_controller.h"
#include "screens/dialogs/ask_panel.h"
#include "screens/looks/card_looks.h"
#include "screens/looks/random_cards_menu.h"
#include "screens/looks/theme_controller.h"
#include "screens/screens_fixture.h"
#include "table/gui_controller.h"
#include "text/localization.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace durak {
namespace {

// What the canvas's components point at outlives the canvas.
struct LooksRenderServices {
  CoreController core;
  Localization localization;
};

class LooksRenderTest : public LooksRenderServices, public ScreensTest {
protected:
  LooksRenderTest() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    core.SetRandom(std::make_unique<SeededRandom>(11));
    localization.Selectlang(Localization::kEnglish);

    // The menu's own layers, as the menu lists them with the theme.
    Element& menu = canvas.AddChild("Menu");
    menu.SetAnchors({0, 0}, {1, 1});
    menu.sizeDelta = {};
    theme = &menu.AddComponent<ThemeController>(core);
    Element& bg = menu.AddChild("Background");
    bg.SetAnchors({0, 0}, {1, 1});
    bg.sizeDelta = {};
    bg.AddComponent<Image>().raycastTarget = false;
    theme->bgimage.push_back(&bg);
    Element& pattern = menu.AddChild("Pattern");
    pattern.SetAnchors({0, 0}, {1, 1});
    pattern.sizeDelta = {};
    pattern.AddComponent<Image>().raycastTarget = false;
    theme->subbgimage.push_back(&pattern);
    Element& title = menu.AddChild("Title");
    title.SetAnchors({0.5f, 1}, {0.5f, 1});
    title.pivot = {0.5f, 1};
    title.anchoredPosition = {0, -90};
    title.sizeDelta = {640, 100};
    auto& titleText = title.AddComponent<Text>("Durak", 72, Color{1, 1, 1, 1});
    titleText.bold = true;
    titleText.alignH = TextAlignH::Center;
    titleText.alignV = TextAlignV::Middle;

    gui = &menu.AddComponent<GuiController>(core);
    gui->pictures = &pictures;
    show = &BuildRandomCardsMenu(menu, core, gui, 6, {0, 300});

    BuildAskPanelTemplate(canvas);
    ask = canvas.Instantiate("prefAskPanel", canvas)->GetComponent<AskPanel>();
    looks = BuildLooksPanel(canvas, core, &localization, theme);
    looks.cardLooks->guiController = gui;
    looks.cardLooks->randomCardsMenu = show;
    shop = &BuildCoinPanel(canvas, core, &localization, ask, theme);
    sdk = &ads::RewardedAdsStandIn::Build(canvas);
    sdk->behaviour.language = Localization::kEnglish;
    canvas.AddChild("Ads").AddComponent<RewardedAdController>(*sdk, "demo-rewarded");
    Run(kFrame);
    looks.cardLooks->ApplyStored();
  }

  // Draws the canvas and checks the picture is there at full size.
  void Render(const std::string& name) {
    ASSERT_TRUE(fonts.ok()) << "DejaVu Sans not found";
    const std::filesystem::path dir = DURAK_SCREENSHOT_DIR;
    std::filesystem::create_directories(dir);
    const std::string path = (dir / name).string();
    ASSERT_TRUE(sdl::RenderToPng(canvas, pictures, 720, 1280, path, &fonts));
    sdl::SurfacePtr png(IMG_Load(path.c_str()));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->w, 720);
    EXPECT_EQ(png->h, 1280);
  }

  sdl::PictureStore pictures{DURAK_ASSETS_DIR};
  sdl::FontSet fonts;
  ThemeController* theme = nullptr;
  GuiController* gui = nullptr;
  RandomCardsMenu* show = nullptr;
  AskPanel* ask = nullptr;
  LooksPanel looks;
  CoinShop* shop = nullptr;
  ads::RewardedAdsStandIn* sdk = nullptr;
};

TEST_F(LooksRenderTest, LooksPanelInTwoThemes) {
  looks.root->SetActive(true);
  Tap(*looks.selectedScrollShirt->Buttonslist[2]);
  Tap(*looks.selectedScrollFace->Buttonslist[1]);
  Run(0.5);
  EXPECT_EQ(core.configSystem.selectshirt, 2);
  EXPECT_EQ(core.configSystem.selectface, 1);
  Render("looks_panel_felt.png");

  Tap(*looks.selectedScrollTheme->Buttonslist[1]);
  Run(0.5);
  EXPECT_EQ(theme->themeindex, 1);
  Render("looks_panel_night.png");

  // Behind the panel: the themed background and the card show in the chosen faces.
  Tap(looks.buttonClose->element());
  Run(0.2);
  Render("looks_menu_night.png");
}

TEST_F(LooksRenderTest, CoinPanelAndTheAdvertOverIt) {
  core.gameShop.coin = 4;
  core.saveController.ShopSave();
  theme->ChangeThemeBG(2);
  theme->ChangeThemeWhiteButton(2);
  theme->ChangeThemeActButton(2);
  shop->ShowPanelShop(true);
  shop->UpdateCoin();
  Run(2.5); // the advert loads meanwhile
  Render("coins_panel.png");

  Tap(*shop->button_onecoin);
  Run(0.3);
  ASSERT_TRUE(ask->IsShown());
  Tap(*ask->buttons.front());
  Run(2.2);
  ASSERT_NE(sdk->showing(), nullptr);
  Render("coins_advert.png");
}

} // namespace
} // namespace durak
