/*
 * Builds the card template and drives its copies: which side shows, the base scale, and the tweens
 * towards a target. SetGuiCell has to record the natural size before a displayed size can be set,
 * because the scale is the quotient of the two. The base scale is kept apart from the element's
 * current scale, so sizes asked for in the middle of a tween stay steady.
 */
#include "table/gui_card.h"

#include "effects/tweens.h"
#include "platform/canvas.h"
#include "platform/element.h"
#include "platform/image.h"

namespace durak {

namespace {

constexpr const char* kFace = "Face";
constexpr const char* kShirt = "Shirt";

// Fast start, soft landing.
AnimationCurve EaseOut() {
  return AnimationCurve({{0, 0, 2, 2}, {1, 1, 0, 0}});
}

Element& FillingChild(Element& parent, const char* name) {
  Element& child = parent.AddChild(name);
  // Anchors at opposite corners with no extra size make the child follow the card's own area.
  child.SetAnchors({0, 0}, {1, 1});
  child.sizeDelta = {0, 0};
  Image& image = child.AddComponent<Image>();
  // The tap controller finds cards by position; the pictures must not swallow presses.
  image.raycastTarget = false;
  return child;
}

} // namespace

void GuiCard::Awake() {
  // A copy carries the template's pointers; find its own.
  Element* f = element().Find(kFace);
  Element* s = element().Find(kShirt);
  // A missing picture or tween leaves a null pointer, which the methods below check before use.
  face = f ? f->GetComponent<Image>() : nullptr;
  shirt = s ? s->GetComponent<Image>() : nullptr;
  move_ = element().GetComponent<AnimeMoveGUI>();
  rotate_ = element().GetComponent<AnimeRotateGUI>();
  scale_ = element().GetComponent<AnimeScaleGUI>();
}

void GuiCard::SetGuiCell() {
  const Vec2 size = element().RectSize();
  startSize_ = {size.x, size.y, 0};
}

// Switches the face alone; the back stays active and is simply covered.
void GuiCard::FaceUp(bool act) {
  if (face) face->element().SetActive(act);
}

bool GuiCard::IsFaceUp() const {
  return face && face->element().activeSelf();
}

// Leaves the current scale out, so a card shrunk into a small fan still reports its full table
// size to the layout.
Vec3 GuiCard::ScaleSize() const {
  const Vec2 size = element().RectSize();
  return {size.x * startScale.x, size.y * startScale.y, 0};
}

void GuiCard::ScaleSize(Vec3 size) {
  // Until SetGuiCell has run the natural size is zero, and the call changes nothing.
  if (startSize_.x == 0 || startSize_.y == 0) return;
  startScale = {size.x / startSize_.x, size.y / startSize_.y, 0};
  element().localScale = startScale.xy();
}

void GuiCard::SetProportionsScaleX(float setX) {
  if (startSize_.x == 0) return;
  // A width of 110 on a natural 220 x 308 gives a scale of 0.5 and so a height of 154.
  const float s = setX / startSize_.x;
  startScale = {s, s, 0};
  element().localScale = {s, s};
}

void GuiCard::SetProportionsScaleY(float setY) {
  if (startSize_.y == 0) return;
  const float s = setY / startSize_.y;
  startScale = {s, s, 0};
  element().localScale = {s, s};
}

Vec2 GuiCard::Center() const {
  const Vec2 size = element().RectSize();
  return element().anchoredPosition + Vec2{size.x * startScale.x, size.y * startScale.y} * 0.5f;
}

void GuiCard::Center(Vec2 point) {
  // Uses the current scale, unlike the getter, which uses the base scale.
  const Vec2 size = element().RectSize() * element().localScale;
  element().anchoredPosition = point - size * 0.5f;
}

void GuiCard::MoveTo(Vec2 position) {
  if (move_) move_->RunAnimeTo({position.x, position.y, 0});
}

void GuiCard::TurnTo(float degrees) {
  if (rotate_) rotate_->RunAnimeTo({0, 0, degrees});
}

// Takes the final local scale, not a factor; the caller multiplies by the base scale first.
void GuiCard::ScaleTo(Vec2 scale) {
  if (scale_) scale_->RunAnimeTo({scale.x, scale.y, 0});
}

Vec2 GuiCard::MoveTarget() const {
  return move_ ? move_->To.xy() : element().anchoredPosition;
}

// Combines the tweens' end values, so that a press can be tested against where a moving card will
// be. Without a tween the element's present value stands in.
Affine2 GuiCard::TargetPlacement() const {
  const Element& object = element();
  const float degrees = rotate_ ? rotate_->To.z : object.localRotationZ;
  const Vec2 scale = scale_ ? scale_->To.xy() : object.localScale;
  // The anchor's offset in the layer stays; only the anchored position travels.
  const Vec2 anchor = object.LocalPosition() - object.anchoredPosition;
  return Affine2::Placement(anchor + MoveTarget(), degrees, scale);
}

Element& CardTemplate(Canvas& canvas) {
  if (Element* existing = canvas.FindTemplate(kCardTemplate)) return *existing;
  Element& card = canvas.templates().AddChild(std::string(kCardTemplate));
  card.sizeDelta = kCardNaturalSize;
  // The back goes in before the face, so that the face is drawn over it.
  FillingChild(card, kShirt);
  FillingChild(card, kFace);

  auto& move = card.AddComponent<AnimeMoveGUI>();
  move.continuemove = true; // from wherever the card is, never from a fixed start
  move.Timer = kCardTravel;
  move.animationCurve = EaseOut();
  auto& rotate = card.AddComponent<AnimeRotateGUI>();
  rotate.Timer = kCardTravel;
  rotate.animationCurve = EaseOut();
  auto& scale = card.AddComponent<AnimeScaleGUI>();
  scale.ScaleTimer = kCardTravel;
  scale.animationCurveScale = EaseOut();
  // Awake looks up the pictures and the tweens, so they are put on the card before this component.
  card.AddComponent<GuiCard>();
  canvas.RegisterTemplate(std::string(kCardTemplate), card);
  return card;
}

} // namespace durak
