#pragma once
// An on/off switch, and groups of them with at most one on.

#include "base/notification.h"
#include "platform/controls/selectable.h"

#include <string>
#include <vector>

namespace durak {

class ToggleGroup;

class Toggle : public Cloneable<Toggle, Selectable> {
public:
  Toggle() = default;
  explicit Toggle(bool isOn) : isOn_(isOn) {}
  // Settings only: no listeners, no group (joinParentGroup finds one again).
  Toggle(const Toggle& other)
      : Cloneable(other), graphicPath(other.graphicPath), joinParentGroup(other.joinParentGroup),
        isOn_(other.isOn_) {}

  Notification<bool> onValueChanged;
  // The element shown while on (the check mark), by path from this element.
  std::string graphicPath = "Checkmark";
  // Join the nearest ToggleGroup on an ancestor when awoken.
  bool joinParentGroup = false;

  bool isOn() const { return isOn_; }
  // Raises onValueChanged when the value changes; in a group, turning on turns the one that was
  // on off (it raises too).
  void SetIsOn(bool isOn) { Set(isOn, true); }
  // The same with no notification, from this toggle or the one its group turns off.
  void SetIsOnWithoutNotify(bool isOn) { Set(isOn, false); }

  ToggleGroup* group() const { return group_; }
  // Joining while on, when the group already has one on, turns this one off without notice.
  void SetGroup(ToggleGroup* group);

  // What a click does; nothing unless usable.
  void Click() {
    if (Usable()) Activate();
  }

protected:
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  void Activate() override;

private:
  friend class ToggleGroup;
  void Set(bool isOn, bool notify);
  void ShowGraphic();

  bool isOn_ = false;
  ToggleGroup* group_ = nullptr;
};

class ToggleGroup : public Cloneable<ToggleGroup> {
public:
  ToggleGroup() = default;
  // The copy starts with no members; toggles join it as they awake.
  ToggleGroup(const ToggleGroup& other) : Cloneable(other), allowSwitchOff(other.allowSwitchOff) {}

  // Whether a click may turn the one that is on off, leaving none on.
  bool allowSwitchOff = false;

  // The first member that is on, if any.
  Toggle* ActiveToggle() const;
  const std::vector<Toggle*>& toggles() const { return toggles_; }
  void SetAllTogglesOff(bool notify = true);

protected:
  void OnDestroy() override;

private:
  friend class Toggle;
  // Turns every other member off.
  void TurnedOn(Toggle& toggle, bool notify);

  std::vector<Toggle*> toggles_;
};

} // namespace durak
