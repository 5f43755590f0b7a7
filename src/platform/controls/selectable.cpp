/*
 * Pointer events and the interactable switch only change flags; look() picks a look from those
 * flags, and ApplyLook paints it onto the target Image. ApplyLook runs again on every update, so
 * it tints the remembered normal colour rather than what the Image shows now.
 */
#include "platform/controls/selectable.h"

#include "platform/element.h"
#include "platform/image.h"

namespace durak {

void Selectable::SetInteractable(bool interactable) {
  if (interactable_ == interactable) return;
  interactable_ = interactable;
  if (!interactable) pressed_ = false;
  ApplyLook();
}

Selectable::Look Selectable::look() const {
  if (!interactable_) return Look::Disabled;
  return pressed_ && over_ ? Look::Pressed : Look::Normal;
}

Image* Selectable::TargetImage() const {
  Element* target = targetPath.empty() ? &element() : element().Find(targetPath);
  return target ? target->GetComponent<Image>() : nullptr;
}

void Selectable::ApplyLook() {
  Image* image = TargetImage();
  if (!image) return;
  // Without this test the tint would pile up: a pressed white Image would go to 0.85, then to
  // about 0.72 on the next pass.
  if (!hasWritten_ || image->color != written_) normalColor_ = image->color;
  Color tint;
  switch (look()) {
  case Look::Normal:
    break;
  case Look::Pressed:
    tint = kPressedTint;
    break;
  case Look::Disabled:
    tint = kDisabledTint;
    break;
  }
  written_ = normalColor_ * tint;
  hasWritten_ = true;
  image->color = written_;
}

void Selectable::OnDisable() {
  pressed_ = false;
  ApplyLook();
}

void Selectable::OnPointerDown(const PointerData&) {
  if (!interactable_) return;
  pressed_ = true;
  // A drag corrects this once the pointer leaves.
  over_ = true;
  ApplyLook();
}

void Selectable::OnDrag(const PointerData& data) {
  if (!pressed_) return;
  over_ = element().ContainsWorldPoint(data.position);
  ApplyLook();
}

void Selectable::OnPointerUp(const PointerData&) {
  pressed_ = false;
  ApplyLook();
}

void Selectable::OnClick(const PointerData&) {
  if (Usable()) Activate();
}

} // namespace durak
