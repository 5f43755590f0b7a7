/*
 * Opens a list of options as a copied template under a shade on the canvas root, and closes it
 * again on a choice. Dropdown and shade point at each other, and whichever goes first clears the
 * other's pointer. Every value change passes through Set, which clamps it and refreshes the
 * caption before listeners run.
 */
#include "platform/controls/dropdown.h"

#include "platform/canvas.h"
#include "platform/controls/button.h"
#include "platform/element.h"
#include "platform/text.h"

#include <algorithm>

namespace durak {

Dropdown::~Dropdown() {
  if (shade_) shade_->owner_ = nullptr;
}

void DropdownShade::OnDestroy() {
  if (!owner_) return;
  owner_->shade_ = nullptr;
  owner_->list_ = nullptr;
  owner_ = nullptr;
}

void Dropdown::Set(int value, bool notify) {
  const int last = static_cast<int>(options.size()) - 1;
  // With three options, 7 becomes 2; with none, last is -1 and the inner max keeps the range
  // valid, giving 0.
  value = std::clamp(value, 0, std::max(last, 0));
  const bool changed = value != value_;
  value_ = value;
  RefreshShownValue();
  if (changed && notify) onValueChanged.Raise(value_);
}

void Dropdown::RefreshShownValue() {
  Element* caption = element().Find(captionPath);
  Text* label = caption ? caption->GetComponent<Text>() : nullptr;
  if (!label) return;
  const bool valid = value_ >= 0 && static_cast<size_t>(value_) < options.size();
  label->text = valid ? options[static_cast<size_t>(value_)] : std::string();
}

void Dropdown::Activate() {
  if (expanded())
    Hide();
  else
    Show();
}

void Dropdown::OnDisable() {
  // The open list hangs under the canvas root, not under this element, so it would stay on screen
  // otherwise.
  Hide();
  Selectable::OnDisable();
}

void Dropdown::Show() {
  if (expanded() || !isActiveAndEnabled()) return;
  Element* original = element().Find(templatePath);
  if (!original || !original->Find(itemPath)) return;
  Canvas& root = canvas();

  Element& shade = root.AddChild("Dropdown Shade");
  shade.SetAnchors({0, 0}, {1, 1});
  shade.sizeDelta = {};
  shade_ = &shade.AddComponent<DropdownShade>(*this);

  Element* copy = root.Instantiate(*original, shade);
  if (!copy) return;
  list_ = copy;
  copy->SetName("Dropdown List");
  // The same place on screen as the template, under the shade's bottom-left corner.
  const Vec2 where = original->WorldPosition();
  copy->SetAnchors({0, 0}, {0, 0});
  copy->sizeDelta = original->RectSize();
  copy->localRotationZ = 0;
  copy->localScale = {1, 1};
  copy->anchoredPosition = {};
  // Measured at zero offset, the gap is the offset needed: a template at (40, 300) and a copy at
  // (0, 10) give (40, 290).
  copy->anchoredPosition = where - copy->WorldPosition();

  Element* item = copy->Find(itemPath);
  Element* content = item->parent();
  // The item stays as the hidden pattern, and rows copied from it are set up before being shown.
  item->SetActive(false);
  const float rowHeight = item->RectSize().y;
  for (size_t i = 0; i < options.size(); ++i) {
    Element* row = root.Instantiate(*item, *content);
    if (!row) break;
    row->SetName("Item " + std::to_string(i) + ": " + options[i]);
    row->anchorMin.y = 1;
    row->anchorMax.y = 1;
    row->pivot.y = 1;
    row->sizeDelta.y = rowHeight;
    // Rows hang from the top edge: at height 40, row 2 sits at -80.
    row->anchoredPosition.y = -rowHeight * static_cast<float>(i);
    if (Element* text = row->Find(itemTextPath)) {
      if (auto* label = text->GetComponent<Text>()) label->text = options[i];
    }
    if (Element* check = itemCheckPath.empty() ? nullptr : row->Find(itemCheckPath))
      check->SetActive(static_cast<int>(i) == value_);
    Button* button = row->GetComponent<Button>();
    if (!button) button = &row->AddComponent<Button>();
    button->onClick.Add([this, i] { Choose(static_cast<int>(i)); });
    row->SetActive(true);
  }
  if (content->anchorMin.y == content->anchorMax.y)
    content->sizeDelta.y = rowHeight * static_cast<float>(options.size());
  copy->SetActive(true);
}

void Dropdown::Hide() {
  if (!shade_) return;
  // Cut before destruction, so the old shade's OnDestroy cannot clear the pointers of a list
  // reopened meanwhile.
  shade_->owner_ = nullptr;
  Destroy(shade_->element());
  shade_ = nullptr;
  list_ = nullptr;
}

void Dropdown::Choose(int index) {
  SetValue(index);
  Hide();
}

} // namespace durak
