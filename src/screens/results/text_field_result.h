#pragma once
// A label and its value on one line over a background, the row of the player statistics panel.
// Children, found by name when it awakes: label, value; the background is the row's own Image.

#include "platform/component.h"

namespace durak {

class Canvas;
class Element;
class Image;
class Text;

class TextFieldResult : public Cloneable<TextFieldResult> {
public:
  static constexpr const char* kTemplate = "prefTextFieldResult";
  static constexpr float kHeight = 72;
  static constexpr float kShownAlpha = 0.5f;

  Text* label = nullptr;
  Text* value = nullptr;
  Image* image = nullptr;

  // The background at half opacity, its colour kept.
  void Showbg();

  // The row template (stretched to its parent's width, kHeight high, background clear) among
  // the canvas's templates, registered as kTemplate; an existing one is returned as it is.
  static Element& BuildTemplate(Canvas& canvas);

protected:
  void Awake() override;
};

} // namespace durak
