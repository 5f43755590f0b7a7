/*
 * Keeps a toggle's value, its graphic and its group's limit of one in step. Clicks and the public
 * setters go through Set, which stores the value, shows the graphic, lets the group turn the
 * others off and only then notifies. Toggle and group hold plain pointers to each other, so each
 * clears the other's when destroyed.
 */
#include "platform/controls/toggle.h"

#include "platform/element.h"

#include <algorithm>

namespace durak {

void Toggle::Awake() {
  if (joinParentGroup && !group_) {
    for (Element* up = element().parent(); up; up = up->parent()) {
      if (auto* found = up->GetComponent<ToggleGroup>()) {
        SetGroup(found);
        break;
      }
    }
  }
  ShowGraphic();
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  ShowGraphic();
}

void Toggle::OnDestroy() {
  SetGroup(nullptr);
}

void Toggle::SetGroup(ToggleGroup* group) {
  if (group == group_) return;
  if (group_) std::erase(group_->toggles_, this);
  group_ = group;
  if (!group_) return;
  // Checked before joining, so a toggle found here is another member.
  if (isOn_ && group_->ActiveToggle()) {
    isOn_ = false;
    ShowGraphic();
  }
  group_->toggles_.push_back(this);
}

void Toggle::Activate() {
  if (isOn_ && group_ && !group_->allowSwitchOff) return;
  SetIsOn(!isOn_);
}

void Toggle::Set(bool isOn, bool notify) {
  if (isOn == isOn_) return;
  isOn_ = isOn;
  ShowGraphic();
  // Turning the others off cannot come back here, because Set(false) skips this call.
  if (isOn_ && group_) group_->TurnedOn(*this, notify);
  if (notify) onValueChanged.Raise(isOn_);
}

void Toggle::ShowGraphic() {
  if (Element* graphic = graphicPath.empty() ? nullptr : element().Find(graphicPath))
    graphic->SetActive(isOn_);
}

Toggle* ToggleGroup::ActiveToggle() const {
  const auto on =
      std::find_if(toggles_.begin(), toggles_.end(), [](Toggle* t) { return t->isOn(); });
  return on == toggles_.end() ? nullptr : *on;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
  const std::vector<Toggle*> members = toggles_;
  for (Toggle* toggle : members)
    toggle->Set(false, notify);
}

void ToggleGroup::TurnedOn(Toggle& toggle, bool notify) {
  // A copy, since listeners may change the membership during the loop.
  const std::vector<Toggle*> members = toggles_;
  for (Toggle* other : members) {
    if (other != &toggle) other->Set(false, notify);
  }
}

void ToggleGroup::OnDestroy() {
  for (Toggle* toggle : toggles_)
    toggle->group_ = nullptr;
  toggles_.clear();
}

} // namespace durak
