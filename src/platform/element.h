#pragma once
// The element tree: named elements with ordered children (sibling order is draw order, later on
// top), an active flag that counts only when all ancestors are active, a rectangle transform and
// components. Every element belongs to one Canvas, the root, which owns the tree; elements are
// made with AddChild or Instantiate and go only through Destroy (at the end of the frame), so a
// pointer to an element stays valid for the rest of the frame whatever hooks do.

#include "platform/component.h"
#include "platform/geometry.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace durak {

class Canvas;

// Where an element's rectangle sits in its parent's rectangle. The anchors are fractions of the
// parent rectangle; with both at one point the element has size sizeDelta, and as they spread
// the element stretches with the parent (sizeDelta then adds to the spread). anchoredPosition
// is the pivot's offset from the anchor point that the pivot picks between the anchors.
struct RectTransform {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{};
  Vec2 sizeDelta{100, 100};
  Vec2 localScale{1, 1};
  float localRotationZ = 0; // degrees, counter-clockwise

  // The corners' offsets from their anchors (bottom-left, top-right).
  Vec2 offsetMin() const { return anchoredPosition - sizeDelta * pivot; }
  Vec2 offsetMax() const { return anchoredPosition + sizeDelta * (Vec2{1, 1} - pivot); }
  // Move one corner, keeping the other where it is.
  void SetOffsetMin(Vec2 value);
  void SetOffsetMax(Vec2 value);
  void SetAnchors(Vec2 min, Vec2 max) {
    anchorMin = min;
    anchorMax = max;
  }
};

class Element : public RectTransform {
public:
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;
  virtual ~Element();

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  Canvas& canvas() const { return *canvas_; }
  // Null for the canvas and for the template storage root.
  Element* parent() const { return parent_; }

  size_t ChildCount() const { return children_.size(); }
  Element& Child(size_t index) const { return *children_[index]; }
  size_t SiblingIndex() const;
  // Clamped to the sibling range.
  void SetSiblingIndex(size_t index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(SIZE_MAX); }

  // A new active child, last among its siblings.
  Element& AddChild(std::string name);
  // Moves this element (keeping its local transform) to the end of newParent's children. Refused
  // for roots, for a parent in another canvas and for a parent inside this element's subtree.
  bool SetParent(Element& newParent);
  // Children by name path relative to this element ("panel/button"); the first match per step.
  Element* Find(std::string_view path) const;
  bool IsChildOf(const Element& ancestor) const;

  bool activeSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  bool destroyPending() const { return destroyPending_; }

  template <class T, class... Args> T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& added = *component;
    added.updates_ = HasOwnUpdate<T>();
    Attach(std::move(component));
    return added;
  }
  template <class T> T* GetComponent() const {
    for (const auto& component : components_) {
      if (auto* found = dynamic_cast<T*>(component.get())) return found;
    }
    return nullptr;
  }
  // This element first, then its subtree depth first in sibling order; inactive elements are
  // skipped unless asked for.
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* found = GetComponent<T>()) return found;
    for (const auto& child : children_) {
      if (T* found = child->GetComponentInChildren<T>(includeInactive)) return found;
    }
    return nullptr;
  }
  template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> found;
    CollectComponents(found, includeInactive);
    return found;
  }
  size_t ComponentCount() const { return components_.size(); }
  Component& ComponentAt(size_t index) const { return *components_[index]; }

  // Derived geometry, computed from the transform fields up the tree on each call.
  // Size of the rectangle in this element's own units.
  Vec2 RectSize() const;
  // The pivot's position in the parent's units, relative to the parent's pivot.
  Vec2 LocalPosition() const;
  // Maps this element's units (origin at its pivot) to canvas units.
  Affine2 WorldTransform() const;
  Vec2 WorldPosition() const { return WorldTransform().Apply({}); }
  // RectSize times the scales of this element and its ancestors.
  Vec2 WorldSize() const;
  float WorldRotation() const;
  // Bottom-left, top-left, top-right, bottom-right, in canvas units.
  std::array<Vec2, 4> WorldCorners() const;
  bool ContainsWorldPoint(Vec2 point) const;

  // Where an element sits in the world, for walks that go down the tree and so know each
  // parent's placement already (hit testing, drawing).
  struct Placement {
    Affine2 transform; // this element's units (origin at its pivot) to canvas units
    Vec2 size;         // RectSize
    bool Contains(Vec2 point, Vec2 pivot) const;
  };
  Placement WorldPlacement() const;
  Placement PlacementUnder(const Placement& parent) const;

protected:
  Element(Canvas& canvas, Element* parent, std::string name);

private:
  friend class Canvas;
  friend class Component;

  // Whether T, or a class between it and Component, overrides Update. An Update that is not
  // public there cannot be named from here, and is one of its own all the same.
  template <class T> static constexpr bool HasOwnUpdate() {
    if constexpr (requires { &T::Update; }) {
      return !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
    } else {
      return true;
    }
  }

  template <class T> void CollectComponents(std::vector<T*>& found, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& component : components_) {
      if (auto* t = dynamic_cast<T*>(component.get())) found.push_back(t);
    }
    for (const auto& child : children_)
      child->CollectComponents(found, includeInactive);
  }

  void Attach(std::unique_ptr<Component> component);
  bool InTree() const;
  bool InDestroyingSubtree() const;
  // Recomputes activeInHierarchy_ and runs OnEnable/OnDisable where it changed.
  void RefreshActive();
  // The same in two halves, for subtrees that must awake in between: first the flags alone,
  // then the hooks.
  void RefreshActiveFlags();
  void SyncComponents();
  void AwakeSubtree();
  void UpdateSubtree();
  void CallOnDestroy();
  std::unique_ptr<Element> Detach();
  std::unique_ptr<Element> Copy(std::vector<Component*>& copied) const;

  Canvas* canvas_;
  Element* parent_;
  std::string name_;
  std::vector<std::unique_ptr<Element>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroyPending_ = false;
  bool destroying_ = false;
};

// Deferred to the end of the frame (OnDisable, then OnDestroy, then the element leaves its
// parent). Repeats, the canvas itself and the template storage root are ignored.
void Destroy(Element& element);
void Destroy(Component& component);

// Shows or hides an element that a layout may lack: a missing one is left alone.
inline void SetShown(Element* element, bool shown) {
  if (element) element->SetActive(shown);
}

// The component T of the element at `path` below `root`; null when either is missing.
template <class T> T* Found(const Element& root, std::string_view path) {
  Element* found = root.Find(path);
  return found ? found->GetComponent<T>() : nullptr;
}

} // namespace durak
