// The bots' blinking pictures on the seats the table makes from its badge template: each seat
// blinks on its own picture, and the template's picture stays as it was.

#include "base/random.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "platform/canvas.h"
#include "table/animate_icon.h"
#include "table/gui_controller.h"
#include "table/gui_place_players.h"
#include "table/player_gui.h"
#include "table/player_icon_gui.h"
#include "text/localization.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace durak {
namespace {

TEST(SeatBlink, EveryBotBlinksOnItsOwnPictureAndTheTemplateKeepsItsOwn) {
  CoreController core;
  core.SetRandom(std::make_unique<SeededRandom>(3));
  Localization localization;
  Loop loop;
  Canvas canvas{loop};
  Element& screen = canvas.AddChild("table");
  GuiController& gui = GuiController::Build(screen, core, &localization, nullptr);
  GUIPlacePlayers& seats = *gui.gUIPlacePlayers;
  for (int32_t k = 0; k < 3; ++k) {
    Player& player = core.gameState.players.AddNew();
    player.dataplayer.playerindex = k;
    player.dataplayer.playertype = k == 0 ? PlayerType::Human : PlayerType::CPU;
  }
  loop.Step(0);
  seats.MakePlayers();
  Element* prefab = canvas.FindTemplate(PlayerGUI::kTemplate);
  ASSERT_NE(prefab, nullptr);
  const Element* templateIcon = prefab->Find("icon/UserImage");
  ASSERT_NE(templateIcon, nullptr);
  const Image* templatePicture = templateIcon->GetComponent<Image>();
  const Picture before = templatePicture->picture;

  for (int32_t seat = 1; seat < 3; ++seat)
    seats.SetLogoLastic(*core.gameState.players.At(seat));
  // The first start plays a whole blink at once, frame by frame.
  std::set<std::string> shown[3];
  for (int step = 0; step < 4; ++step) {
    loop.RunFor(AnimateIcon::kStep, AnimateIcon::kStep);
    for (int32_t seat = 0; seat < 3; ++seat)
      shown[seat].insert(seats.GetPlayerGui(seat)->playerIconGUI->UserImage->picture.name);
  }
  for (int32_t seat = 1; seat < 3; ++seat) {
    SCOPED_TRACE(seat);
    const AnimateIcon* blink =
        seats.GetPlayerGui(seat)->playerIconGUI->UserImage->element().GetComponent<AnimateIcon>();
    EXPECT_EQ(blink->spriteIcon, seats.GetPlayerGui(seat)->playerIconGUI->UserImage);
    EXPECT_GE(shown[seat].size(), 2u) << "the bot's picture does not blink";
  }
  EXPECT_EQ(shown[0].size(), 1u) << "the person's picture blinks";
  EXPECT_EQ(templatePicture->picture, before);
}

} // namespace
} // namespace durak
