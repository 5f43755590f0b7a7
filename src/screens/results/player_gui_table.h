#pragma once
// One row of a player table: the place, the player's picture with its marks (the seat badge's
// picture, PlayerIconGUI), the name with the likes and the rating bar under it, the experience
// and the win count. The score boards list players with it; the lobby's game list uses the same
// row with the game's name and rule icons.
//
// Children of the row, found by name when it awakes (template copies included): bgimage, place,
// icon, nameplayer, likes/count, rating (with its bar rating/line), labelGamename, score,
// bestword and, in lobby rows, iconTypeGame.

#include "platform/component.h"
#include "platform/image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace durak {

class Canvas;
class Element;
class IconTypeGameController;
class PlayerIconGUI;
class Text;
class ratingstarcontroller;
struct Player;

class PlayerGUITable : public Cloneable<PlayerGUITable> {
public:
  static constexpr const char* kTemplate = "prefPlayerGUITable";
  static constexpr const char* kGameTemplate = "prefPlayerGUITableGame";
  static constexpr float kHeight = 112;
  // Where the columns sit, so a header above the rows can line up with them: the place's centre
  // from the left edge, the name's left edge, and the centres of the experience and the win
  // count from the right edge.
  static constexpr float kPlaceX = 50;
  static constexpr float kNameX = 196;
  static constexpr float kScoreX = 180;
  static constexpr float kWinX = 56;

  std::string netgameindex;
  PlayerIconGUI* playerIconGUI = nullptr;
  Text* nameplayer = nullptr;
  Text* score = nullptr;
  Text* bestword = nullptr;
  Text* place = nullptr;
  Image* bgimage = nullptr;
  IconTypeGameController* iconTypeGameController = nullptr;
  Text* likes = nullptr;
  ratingstarcontroller* rating = nullptr;
  Text* labelGamename = nullptr;

  // The row shows the player's statistics entry of statistics field `field`.
  void SetScore(const Player& player, int32_t field);
  // Nothing shown for 0.
  void SetPlace(int32_t _place);
  // The background's colour is kept.
  void SetBGImageAlpha(float _alpha);
  void Clear();
  void ClearScore();

  // The row template (stretched to its parent's width, kHeight high) among the canvas's
  // templates, registered as kTemplate, or with the lobby's rule icons (hidden) as
  // kGameTemplate; an existing one is returned as it is. Its picture is the seat badge's and
  // blinks with `botFrames` for bots.
  static Element& BuildTemplate(Canvas& canvas, const std::vector<Picture>& botFrames,
                                bool withGameIcons = false);

protected:
  void Awake() override;

private:
  Element* LikesHolder() const;
};

} // namespace durak
