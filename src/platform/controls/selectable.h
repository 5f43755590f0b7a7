#pragma once
// What the pressable controls share: the interactable switch, the normal, pressed and disabled
// looks on a target Image, and the click that acts only while the control can be used.
//
// The looks multiply the Image's own colour: pressed darkens it to 85%, disabled fades it to 40%
// opacity. The control remembers the colour it wrote; when it finds another there, someone
// recoloured the Image, and that colour becomes the new normal one.

#include "platform/color.h"
#include "platform/component.h"
#include "platform/input.h"

#include <cstdint>
#include <string>

namespace durak {

class Image;

class Selectable : public Component, public PointerHandler {
public:
  enum class Look : int32_t { Normal, Pressed, Disabled };
  static constexpr Color kPressedTint{0.85f, 0.85f, 0.85f, 1};
  static constexpr Color kDisabledTint{1, 1, 1, 0.4f};

  bool interactable() const { return interactable_; }
  void SetInteractable(bool interactable);
  // Pressed only while the pointer that went down on it is still over it.
  Look look() const;

  // The Image the looks go on, by path from this element; empty for this element's own.
  std::string targetPath;
  Image* TargetImage() const;

protected:
  Selectable() = default;
  Selectable(const Selectable&) = default;

  // A click while usable.
  virtual void Activate() = 0;
  // Whether a click would do anything now.
  bool Usable() const { return interactable_ && isActiveAndEnabled(); }

  void OnEnable() override { ApplyLook(); }
  // Picks up recolouring of the target done by others.
  void Update() override { ApplyLook(); }
  void OnDisable() override;

  void OnPointerDown(const PointerData& data) override;
  void OnDrag(const PointerData& data) override;
  void OnPointerUp(const PointerData& data) override;
  void OnClick(const PointerData& data) override;

  void ApplyLook();

private:
  bool interactable_ = true;
  bool pressed_ = false;
  bool over_ = false;
  Color normalColor_;
  Color written_;
  bool hasWritten_ = false;
};

} // namespace durak
