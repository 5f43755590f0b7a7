/*
 * Shows the rules of a game as a row of six slots, four with pictures and two with numbers. Build
 * lays out the row and stores its parts in the component; UpdateIcons then fills them from the
 * settings and can be called again for another game.
 */
#include "table/icon_type_game_controller.h"

#include "model/game_settings.h"
#include "platform/text.h"
#include "table/table_build.h"

#include <string>

namespace durak {

using namespace table_build;

namespace {

// A value outside the list leaves the icon's picture as it was.
void Pick(Image* icon, const std::vector<Picture>& pictures, int32_t value) {
  if (!icon) return;
  if (value >= 0 && value < static_cast<int32_t>(pictures.size())) {
    icon->picture = pictures[static_cast<size_t>(value)];
  }
}

} // namespace

void IconTypeGameController::UpdateIcons(const GameSettings& gameSettings) {
  Pick(throwicon, throwtype, gameSettings.throwall);
  Pick(trumpicon, trumptype, gameSettings.trumpcount);
  Pick(reverceicon, revercetype, gameSettings.reverce ? 1 : 0);
  if (playercount) playercount->text = std::to_string(gameSettings.MaxPlayers());
  if (cardscount) cardscount->text = std::to_string(gameSettings.MaxCardsDeck());
  // Only this slot is switched on and off; the slots have fixed places, so the others do not move
  // up.
  if (roboticon) roboticon->element().SetActive(gameSettings.robotplay);
}

IconTypeGameController& IconTypeGameController::Build(Element& parent, float size) {
  Element& row = parent.AddChild("icontypegame");
  const float step = size + 8;
  // Six slots with gaps of 8 and none after the last. For size 64 the step is 72 and the row 424
  // wide, with slot centres from -180 to 180.
  row.sizeDelta = {step * 6 - 8, size};
  auto& icons = row.AddComponent<IconTypeGameController>();
  float x = -row.sizeDelta.x / 2 + size / 2;
  // Each call moves x one step on, so the order of the calls below is the order of the icons from
  // left to right.
  auto slot = [&](std::string name) -> Element& {
    Element& box = Box(row, std::move(name), {x, 0}, {size, size});
    x += step;
    return box;
  };
  auto icon = [&](std::string name) {
    Image& image = Decoration(slot(std::move(name)), {}, {1, 1, 1, 1});
    image.preserveAspect = true;
    return &image;
  };
  auto count = [&](std::string name) {
    Element& box = slot(std::move(name));
    Decoration(box, {}, {0, 0, 0, 0.3f});
    return &Label(box, "text", "", size * 0.45f, kTableText, true);
  };
  icons.throwicon = icon("throwicon");
  icons.trumpicon = icon("trumpicon");
  icons.reverceicon = icon("reverceicon");
  icons.playercount = count("playercount");
  icons.cardscount = count("cardscount");
  Element& robot = slot("roboticon");
  icons.roboticon = &Decoration(robot, Picture{"bot/0"}, {1, 1, 1, 1});
  return icons;
}

} // namespace durak
