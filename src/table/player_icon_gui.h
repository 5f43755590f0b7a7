#pragma once
// A seat's picture with its marks: the turn ring behind it, the verified, bot, defender and
// winner marks, and the two epaulette cards on either side. The picture's element takes the taps.
//
// Children of the component's element, found by name when it awakes (template copies included):
//   turn, UserImage, pass, trick, ver, robot, iconwin, epaulettesLholder/epaulettesL,
//   epaulettesRholder/epaulettesR.

#include "platform/color.h"
#include "platform/component.h"
#include "platform/image.h"

#include <functional>
#include <vector>

namespace durak {

class AnimateIcon;
class Element;
struct Player;

class PlayerIconGUI : public Cloneable<PlayerIconGUI> {
public:
  // The ring is full yellow until the last seconds, then reddens as it runs out.
  static constexpr float kTurnWarnSeconds = 10;
  static constexpr Color kTurnColor = Color::Rgba8(0xFF, 0xD5, 0x4F);
  static constexpr Color kTurnEndColor = Color::Rgba8(0xE5, 0x39, 0x35);
  static constexpr float kFadeSeconds = 0.3f;

  Image* UserImage = nullptr;
  Image* turn = nullptr;
  Element* pass = nullptr;
  Element* trick = nullptr;
  Element* ver = nullptr;
  Element* robot = nullptr;
  Element* iconwin = nullptr;
  Image* epaulettesL = nullptr;
  Image* epaulettesR = nullptr;

  // Set by whoever makes the seat: the picture shown when there is none, and the card faces
  // (picture k the face of cardindex k) the epaulettes are drawn with.
  Picture defaultpicture;
  const std::vector<Picture>* atlasShirt = nullptr;

  void SetTurnIcons(const Player& player);
  // Ring filled to timeleft / maxtime, coloured by the seconds left.
  void SetFillingTurn(float maxtime, float timeleft);
  static Color TurnColor(float timeleft);
  // A downloaded picture; an empty one shows the default picture.
  void SetIconTexture(const Picture& texture, bool smooth);
  void SetIconSprite(const Picture& sprite);
  void AnimateIcon(bool act);
  // A mark shown or hidden together with the holder it sits in.
  void EpaulettesActive(Image* mark, bool select);
  void SetAction(std::function<void()> action);
  void UncheckRayCast();

  const Picture& texture() const { return texture_; }

protected:
  void Awake() override;
  void OnDestroy() override;

private:
  void ShowPicture(const Picture& picture, bool smooth);
  void SetEpaulette(Image* mark, int32_t cardindex);
  durak::AnimateIcon* Animation() const;

  // The downloaded picture, released with the badge.
  Picture texture_;
};

} // namespace durak
