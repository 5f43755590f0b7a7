#pragma once
// A card on the table: which card it shows, how big it is at its base scale, and the three tweens
// that carry it to the targets the layout hands out. The layout never places a card directly.

#include <cstdint>
#include <string_view>

#include "effects/vec3.h"
#include "platform/component.h"
#include "platform/geometry.h"

namespace durak {

class AnimeMoveGUI;
class AnimeRotateGUI;
class AnimeScaleGUI;
class Canvas;
class Element;
class Image;

class GuiCard : public Cloneable<GuiCard> {
public:
  int32_t cardindex = -1;
  Image* face = nullptr;  // drawn over the back while shown
  Image* shirt = nullptr; // the back
  Vec3 startScale{1, 1, 0};

  // Records the natural size of the object's area.
  void SetGuiCell();
  // The face shown (true) or hidden so that the back shows.
  void FaceUp(bool act);
  bool IsFaceUp() const;

  // The displayed size at base scale.
  Vec3 ScaleSize() const;
  // Scales the object so that it has this displayed size; the scale becomes the base scale.
  void ScaleSize(Vec3 size);
  // Uniform base scale giving this displayed width (or height), proportions kept.
  void SetProportionsScaleX(float setX);
  void SetProportionsScaleY(float setY);

  // The object's position plus half its size at base scale.
  Vec2 Center() const;
  // Places the object so that its centre, by its current scale, is at the point.
  void Center(Vec2 point);

  // The tweens, each from wherever the card is now.
  void MoveTo(Vec2 position);
  void TurnTo(float degrees);
  void ScaleTo(Vec2 scale);
  // The move tween's last target: where the card is going (or went).
  Vec2 MoveTarget() const;
  // How the card will sit in its layer once its tweens land: the targets of all three.
  Affine2 TargetPlacement() const;

  AnimeMoveGUI* move() const { return move_; }
  AnimeRotateGUI* rotate() const { return rotate_; }
  AnimeScaleGUI* scale() const { return scale_; }

protected:
  void Awake() override;

private:
  Vec3 startSize_;
  AnimeMoveGUI* move_ = nullptr;
  AnimeRotateGUI* rotate_ = nullptr;
  AnimeScaleGUI* scale_ = nullptr;
};

// The card template: an element with the back and the face images filling it, GuiCard and the
// move, rotate and scale tweens. The natural size is that of the card pictures.
inline constexpr std::string_view kCardTemplate = "prefGuiCard";
inline constexpr Vec2 kCardNaturalSize{220, 308};
// How long a card takes to reach a new target.
inline constexpr float kCardTravel = 0.3f;
// Registered under kCardTemplate; built once per canvas, later calls return the registered one.
Element& CardTemplate(Canvas& canvas);

} // namespace durak
