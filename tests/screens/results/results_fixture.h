#pragma once
// A phone-sized canvas on a driven clock with the model and the language it shows, both made
// before the canvas so they outlive the components that point at them. Frames are 1/64 s.

#include "model/core_controller.h"
#include "platform/canvas.h"
#include "platform/element.h"
#include "platform/input.h"
#include "platform/loop.h"
#include "platform/text.h"
#include "text/localization.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace durak {

class ResultsScreenTest : public ::testing::Test {
protected:
  static constexpr double kFrame = 1.0 / 64;

  void Run(double seconds) { loop.RunFor(seconds, kFrame); }
  void Tap(const Element& element) { InputSystem::Of(canvas).Tap(element); }
  void Type(const std::string& characters) {
    InputSystem::Of(canvas).DispatchText({TextInputKind::Characters, characters});
  }
  void Key(TextInputKind kind) { InputSystem::Of(canvas).DispatchText({kind, {}}); }
  static const std::string& TextAt(const Element& root, std::string_view path) {
    static const std::string kMissing = "<missing>";
    const Element* found = root.Find(path);
    const Text* text = found ? found->GetComponent<Text>() : nullptr;
    return text ? text->text : kMissing;
  }

  CoreController core;
  Localization localization;
  Loop loop;
  Canvas canvas{loop};
};

} // namespace durak
