/*
 * Builds and drives a one-line row with a label on one side and its value on the other.
 * BuildTemplate makes the row once per canvas, Awake connects the component to its parts by name,
 * and Showbg makes the background visible.
 */
#include "screens/results/text_field_result.h"

#include "platform/canvas.h"
#include "platform/element.h"
#include "platform/image.h"
#include "platform/text.h"
#include "screens/kit/panel_kit.h"

namespace durak {

using namespace panel_kit;

void TextFieldResult::Awake() {
  image = element().GetComponent<Image>();
  if (Element* found = element().Find("label")) label = found->GetComponent<Text>();
  if (Element* found = element().Find("value")) value = found->GetComponent<Text>();
}

void TextFieldResult::Showbg() {
  if (image) image->color = image->color.WithAlpha(kShownAlpha);
}

Element& TextFieldResult::BuildTemplate(Canvas& canvas) {
  if (Element* existing = canvas.FindTemplate(kTemplate)) return *existing;
  Element& row = canvas.templates().AddChild(kTemplate);
  row.SetAnchors({0, 1}, {1, 1});
  row.pivot = {0.5f, 1};
  row.sizeDelta = {0, kHeight};
  // Starts fully clear but already carries the tint, so Showbg has just the alpha to change.
  row.AddComponent<Image>(Picture{}, kRowTint.WithAlpha(0)).raycastTarget = false;

  Element& name = row.AddChild("label");
  Stretch(name, {24, 0}, {-24, 0});
  Text& nameText = name.AddComponent<Text>("", 28, kMuted);
  nameText.alignV = TextAlignV::Middle;
  nameText.wrap = false;

  Element& shown = row.AddChild("value");
  // Label and value span the same box, 24 in from each side; right alignment moves the value to
  // the far end.
  Stretch(shown, {24, 0}, {-24, 0});
  Text& shownText = shown.AddComponent<Text>("", 28, kTitleInk);
  shownText.bold = true;
  shownText.alignH = TextAlignH::Right;
  shownText.alignV = TextAlignV::Middle;
  shownText.wrap = false;

  // Added once both children exist, since Awake looks them up by name.
  row.AddComponent<TextFieldResult>();
  canvas.RegisterTemplate(kTemplate, row);
  return row;
}

} // namespace durak
