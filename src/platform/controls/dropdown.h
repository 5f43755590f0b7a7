#pragma once
// A choice of one option from a list of texts. The caption (the Text at captionPath) shows the
// chosen one. A click opens the list: a copy of the inactive template element (templatePath)
// placed where the template sits, over a full-screen shade on top of the canvas, with one row
// per option copied from the template's item (itemPath, relative to the template) and stacked
// down from the top of the item's parent. A row's Text at itemTextPath gets the option, the
// element at itemCheckPath shows on the chosen row. Choosing a row, or a press on the shade,
// closes the list. The copy is placed unrotated and unscaled.

#include "base/notification.h"
#include "platform/controls/selectable.h"

#include <string>
#include <vector>

namespace durak {

class DropdownShade;
class Element;

class Dropdown : public Cloneable<Dropdown, Selectable> {
public:
  Dropdown() = default;
  // Settings, options and value; no listeners, closed.
  Dropdown(const Dropdown& other)
      : Cloneable(other), options(other.options), captionPath(other.captionPath),
        templatePath(other.templatePath), itemPath(other.itemPath),
        itemTextPath(other.itemTextPath), itemCheckPath(other.itemCheckPath), value_(other.value_) {
  }
  ~Dropdown() override;

  // Call RefreshShownValue after changing them.
  std::vector<std::string> options;
  std::string captionPath = "Label";
  std::string templatePath = "Template";
  std::string itemPath = "Content/Item";
  std::string itemTextPath = "Label";
  std::string itemCheckPath = "Checkmark";

  Notification<int> onValueChanged;

  int value() const { return value_; }
  // Clamped to the options; raises onValueChanged when it changes.
  void SetValue(int value) { Set(value, true); }
  void SetValueWithoutNotify(int value) { Set(value, false); }
  void RefreshShownValue();

  bool expanded() const { return shade_ != nullptr; }
  // The open list (the template's copy), null when closed.
  Element* list() const { return list_; }
  void Show();
  void Hide();

protected:
  void Awake() override { RefreshShownValue(); }
  void OnDisable() override;
  void Activate() override;

private:
  friend class DropdownShade;
  void Set(int value, bool notify);
  void Choose(int index);

  int value_ = 0;
  DropdownShade* shade_ = nullptr;
  Element* list_ = nullptr;
};

// The full-screen layer under an open list; a press on it closes the list. It tells its
// dropdown when something else destroys it.
class DropdownShade : public Component, public PointerHandler {
public:
  explicit DropdownShade(Dropdown& owner) : owner_(&owner) {}

  void OnClick(const PointerData&) override {
    if (owner_) owner_->Hide();
  }

protected:
  void OnDestroy() override;

private:
  friend class Dropdown;
  Dropdown* owner_;
};

} // namespace durak
