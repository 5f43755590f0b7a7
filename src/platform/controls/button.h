#pragma once
// A pressable button: a click on it raises onClick, after the click sound.

#include "base/notification.h"
#include "platform/controls/selectable.h"

#include <functional>

namespace durak {

class Button : public Cloneable<Button, Selectable> {
public:
  Button() = default;
  // Settings and the click sound; the listeners stay with the original.
  Button(const Button& other) : Cloneable(other), clickSound(other.clickSound) {}

  Notification<> onClick;
  // Played before the listeners run, so a click that switches screens is still heard.
  std::function<void()> clickSound;

  // What a click does, for code that presses buttons by name; nothing unless usable.
  void Click() {
    if (Usable()) Activate();
  }

protected:
  void Activate() override {
    if (clickSound) clickSound();
    onClick.Raise();
  }
};

} // namespace durak
