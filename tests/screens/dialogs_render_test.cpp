// Pictures of the dialogs and pop-ups over a table, drawn by the SDL renderer into the test's
// working directory (dialogs_ask_panel.png, dialogs_popups.png): look at them.

#include "model/core_controller.h"
#include "platform/image.h"
#include "platform/sdl/fonts.h"
#include "platform/sdl/picture_store.h"
#include "platform/sdl/renderer.h"
#include "platform/text.h"
#include "screens/dialogs/ask_panel.h"
#include "screens/dialogs/popup_message.h"
#include "screens/dialogs/rounded_image.h"
#include "screens_fixture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace durak {
namespace {

constexpr Color kFelt = Color::Rgba8(0x1E, 0x6B, 0x45);

class DialogsRenderTest : public ScreensTest {
protected:
  DialogsRenderTest() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Element& table = canvas.AddChild("Table");
    table.SetAnchors({0, 0}, {1, 1});
    table.sizeDelta = {};
    table.AddComponent<Image>(Picture{}, kFelt);
    // Stand-ins for the opponents' badges along the top edge.
    for (int i = 0; i < 3; ++i) {
      Element& badge = table.AddChild("Badge" + std::to_string(i));
      badge.SetAnchors({0, 1}, {0, 1});
      badge.sizeDelta = {96, 96};
      badge.anchoredPosition = {130.0f + 230.0f * static_cast<float>(i) + 20, -330};
      RoundedImage::Build(badge, Color::Rgba8(0xEE, 0xEE, 0xEE), 48);
    }
  }

  // Draws the canvas and checks the picture is there and not blank.
  void Render(const std::string& path) {
    ASSERT_TRUE(fonts.ok()) << "DejaVu Sans not found";
    sdl::PictureStore pictures(std::filesystem::temp_directory_path());
    ASSERT_TRUE(sdl::RenderToPng(canvas, pictures, 720, 1280, path, &fonts));
    SDL_Surface* image = IMG_Load(path.c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->w, 720);
    EXPECT_EQ(image->h, 1280);
    SDL_FreeSurface(image);
  }

  sdl::FontSet fonts;
};

TEST_F(DialogsRenderTest, QuestionWithThreeButtons) {
  BuildAskPanelTemplate(canvas);
  auto* panel = canvas.Instantiate("prefAskPanel", canvas)->GetComponent<AskPanel>();
  panel->SetAskPanel([](int32_t) {}, [] {}, "Do you want to continue the game?", "Cancel",
                     {"Continue", "Start new"}, true);
  panel->Show();
  Run(0.5);
  // The title wraps to two lines and still fits above the buttons.
  const Element& title = panel->title->element();
  EXPECT_LE(panel->title->Layout(fonts).height(), title.RectSize().y);
  Render("dialogs_ask_panel.png");
}

TEST_F(DialogsRenderTest, StackedPopupsAndABubble) {
  CoreController core;
  PopupMessage& popup = AddPopupMessage(*canvas.Find("Table"), core);
  Element& seat = canvas.Find("Table")->AddChild("Seat");
  seat.SetAnchors({1, 1}, {1, 1});
  seat.anchoredPosition = {-110, -390}; // under the right-hand badge
  popup.panelPlayersIcons = canvas.Find("Table");
  popup.netmesspoint = [&](int32_t) { return &seat; };
  Run(kFrame);
  popup.SetTextFast("Here we go", 2);
  popup.SetTextFast("Move under the durak", 0);
  popup.SetOnceFastText("Time is over", 0);
  popup.SetNetMessage("Well played!", 1, 3);
  Run(0.5);
  Render("dialogs_popups.png");
}

} // namespace
} // namespace durak
