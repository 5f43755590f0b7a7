#pragma once
// Components: behaviour attached to an element. The element tree calls the hooks:
//
//   Awake      once, when the component is added to an element of the canvas tree (for template
//              storage: when its element enters the tree; for an instance: after the whole copy
//              is built, before any OnEnable of the copy)
//   OnEnable   each time it becomes active: enabled, and its element active in hierarchy
//   Start      once, in the first frame update after it first became active, before its Update
//   Update     every frame while active
//   OnDisable  each time it stops being active, destruction included; its routines stop after it
//   OnDestroy  once, at the end of the frame Destroy was called in, or when the canvas goes
//
// Routines start only while the component is active, so an inactive one never has any running.

#include "platform/routine.h"

#include <memory>

namespace durak {

class Canvas;
class Element;

class Component : public RoutineOwner {
public:
  Component& operator=(const Component&) = delete;
  ~Component() override = default;

  // Valid from Awake on (not yet in the constructor).
  Element& element() const { return *element_; }
  Canvas& canvas() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Between OnEnable and OnDisable.
  bool isActiveAndEnabled() const { return active_; }
  // Destroy was called and the end of the frame has not come yet.
  bool destroyPending() const { return destroyPending_; }

  // The copy that goes into an instance of a template: settings only, never the element,
  // routines or lifecycle state (Component's own copy constructor sees to that; derive from
  // Cloneable<T> to get it). References to other elements are not rewired; find them again in
  // Awake. Components returning nullptr (the default) are left out of instances.
  virtual std::unique_ptr<Component> Clone() const { return nullptr; }

protected:
  Component() = default;
  Component(const Component& other)
      : RoutineOwner(), enabled_(other.enabled_), updates_(other.updates_) {}

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

private:
  friend class Element;
  friend class Canvas;

  bool CanStartRoutines() const override;
  bool WantsActive() const;
  // Calls OnEnable/OnDisable if the component's active state has changed.
  void SyncActive();
  // Whether the frame's update walk has work here: its Start still to run, or an Update.
  bool Walked() const { return active_ && (!started_ || updates_); }
  // Keeps the canvas's count of walked components after a change of active_ or started_.
  void CountWalked(bool walkedBefore);

  Element* element_ = nullptr;
  bool enabled_ = true;
  bool updates_ = true; // has an Update of its own (AddComponent tells)
  bool awoken_ = false;
  bool started_ = false;
  bool active_ = false;
  bool destroyPending_ = false;
  bool destroying_ = false;
};

// Clone() by copy construction: `class Button : public Cloneable<Button> { ... };`, or
// `Cloneable<FancyButton, Button>` below a cloneable base.
template <class T, class Base = Component> class Cloneable : public Base {
public:
  using Base::Base;
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<T>(static_cast<const T&>(*this));
  }
};

} // namespace durak
