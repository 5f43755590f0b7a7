/*
 * Maintains the element tree and its component hooks, and computes geometry from the transform
 * fields on demand. Activity flows down: an element updates its own flag, syncs its components,
 * then does the same for its children. A component awakes once, when it is in the canvas's tree; a
 * subtree held outside is awoken when SetParent moves it in. Geometry is resolved the other way,
 * by asking parents up to the root, whose size is the canvas's.
 */
#include "platform/element.h"

#include "platform/canvas.h"

#include <algorithm>
#include <cmath>

namespace durak {

// The size gives up what the corner moves, and the pivot shifts by its share so the opposite
// corner stays. With pivot 0.5, size 100 and position 0, the offsets are -50 and 50; setting the
// minimum to -30 gives a shift of 20, size 80 and position 10, so the maximum is still 10 + 40 =
// 50.
void RectTransform::SetOffsetMin(Vec2 value) {
  const Vec2 shift = value - offsetMin();
  sizeDelta -= shift;
  anchoredPosition += shift * (Vec2{1, 1} - pivot);
}

void RectTransform::SetOffsetMax(Vec2 value) {
  const Vec2 shift = value - offsetMax();
  sizeDelta += shift;
  anchoredPosition += shift * pivot;
}

Element::Element(Canvas& canvas, Element* parent, std::string name)
    : canvas_(&canvas), parent_(parent), name_(std::move(name)) {}

Element::~Element() {
  // Children before our components, so nothing below outlives what it hangs from.
  children_.clear();
  components_.clear();
}

size_t Element::SiblingIndex() const {
  if (!parent_) return 0;
  const auto& siblings = parent_->children_;
  for (size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i].get() == this) return i;
  }
  return 0;
}

void Element::SetSiblingIndex(size_t index) {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  const size_t from = SiblingIndex();
  // The clamp is what lets SetAsLastSibling pass SIZE_MAX.
  const size_t to = std::min(index, siblings.size() - 1);
  const auto at = siblings.begin();
  // Rotating just the range between the two places keeps the order of the others: moving index 0
  // to 2 turns A B C into B C A.
  if (from < to) {
    std::rotate(at + static_cast<std::ptrdiff_t>(from), at + static_cast<std::ptrdiff_t>(from) + 1,
                at + static_cast<std::ptrdiff_t>(to) + 1);
  } else if (to < from) {
    std::rotate(at + static_cast<std::ptrdiff_t>(to), at + static_cast<std::ptrdiff_t>(from),
                at + static_cast<std::ptrdiff_t>(from) + 1);
  }
}

Element& Element::AddChild(std::string name) {
  children_.push_back(std::unique_ptr<Element>(new Element(*canvas_, this, std::move(name))));
  Element& child = *children_.back();
  // A new element starts with its hierarchy flag false; this raises it when the parent is active.
  child.RefreshActive();
  return child;
}

bool Element::SetParent(Element& newParent) {
  if (&newParent == parent_) return true;
  if (!parent_ || newParent.canvas_ != canvas_) return false;
  // Moving an element below itself would cut the subtree off from the root and make a cycle of
  // parents.
  for (const Element* e = &newParent; e; e = e->parent_) {
    if (e == this) return false;
  }
  const bool wasInTree = InTree();
  std::unique_ptr<Element> self = Detach();
  parent_ = &newParent;
  newParent.children_.push_back(std::move(self));
  if (!wasInTree && InTree()) {
    // Out of template storage: awake with the final activity in place, then enable.
    RefreshActiveFlags();
    // Every flag in the subtree is settled before this, so an Awake that asks about activity gets
    // the final answer, and OnEnable hooks wait until the whole subtree is awake.
    AwakeSubtree();
    SyncComponents();
  } else {
    RefreshActive();
  }
  return true;
}

Element* Element::Find(std::string_view path) const {
  const Element* at = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Empty steps are skipped, so "a//b" finds the same element as "a/b", and an empty path gives
    // this element.
    if (part.empty()) continue;
    const Element* next = nullptr;
    for (const auto& child : at->children_) {
      if (child->name_ == part) {
        next = child.get();
        break;
      }
    }
    if (!next) return nullptr;
    at = next;
  }
  return const_cast<Element*>(at);
}

bool Element::IsChildOf(const Element& ancestor) const {
  for (const Element* e = parent_; e; e = e->parent_) {
    if (e == &ancestor) return true;
  }
  return false;
}

void Element::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActive();
}

// The element and loop are set, and the component is in the list, before a hook can run. Outside
// the canvas's tree Awake is put off until AwakeSubtree.
void Element::Attach(std::unique_ptr<Component> component) {
  Component& added = *component;
  added.element_ = this;
  added.AttachLoop(canvas_->loop());
  components_.push_back(std::move(component));
  if (InTree() && !InDestroyingSubtree()) {
    added.awoken_ = true;
    added.Awake();
  }
  added.SyncActive();
}

bool Element::InTree() const {
  const Element* root = this;
  while (root->parent_)
    root = root->parent_;
  return root == canvas_;
}

bool Element::InDestroyingSubtree() const {
  for (const Element* e = this; e; e = e->parent_) {
    if (e->destroying_) return true;
  }
  return false;
}

void Element::RefreshActive() {
  const bool now =
      activeSelf_ && !destroying_ && (parent_ ? parent_->activeInHierarchy_ : this == canvas_);
  // Below an element whose state did not change, every component is in step already.
  if (now == activeInHierarchy_) return;
  // Stored before the hooks run, so a hook that changes activity again is compared with the new
  // state, not the old one.
  activeInHierarchy_ = now;
  // Hooks may add components and children, or change activity again (which refreshes what it
  // touches), so walk by index and let each step read the current state.
  for (size_t i = 0; i < components_.size(); ++i)
    components_[i]->SyncActive();
  for (size_t i = 0; i < children_.size(); ++i)
    children_[i]->RefreshActive();
}

// Unlike RefreshActive this visits the whole subtree without an early return, and runs no hooks.
void Element::RefreshActiveFlags() {
  activeInHierarchy_ =
      activeSelf_ && !destroying_ && (parent_ ? parent_->activeInHierarchy_ : this == canvas_);
  for (const auto& child : children_)
    child->RefreshActiveFlags();
}

void Element::SyncComponents() {
  for (size_t i = 0; i < components_.size(); ++i)
    components_[i]->SyncActive();
  for (size_t i = 0; i < children_.size(); ++i)
    children_[i]->SyncComponents();
}

void Element::AwakeSubtree() {
  for (size_t i = 0; i < components_.size(); ++i) {
    Component& c = *components_[i];
    if (c.awoken_ || c.destroying_) continue;
    // Marked before the call, so that if Awake itself leads to another walk over this subtree, the
    // component is not awoken twice.
    c.awoken_ = true;
    c.Awake();
  }
  for (size_t i = 0; i < children_.size(); ++i)
    children_[i]->AwakeSubtree();
}

void Element::UpdateSubtree() {
  if (!activeInHierarchy_) return;
  for (size_t i = 0; i < components_.size(); ++i) {
    Component& c = *components_[i];
    if (!c.active_) continue;
    if (!c.started_) {
      c.started_ = true;
      c.CountWalked(true);
      c.Start();
      // Start may have switched the component off, in which case its first Update must not follow.
      if (!c.active_) continue;
    }
    c.Update();
  }
  for (size_t i = 0; i < children_.size(); ++i)
    children_[i]->UpdateSubtree();
}

void Element::CallOnDestroy() {
  for (size_t i = 0; i < components_.size(); ++i) {
    Component& c = *components_[i];
    if (c.destroying_) continue;
    // Set first so that OnDestroy runs at most once. A component that never awoke is marked but
    // gets no OnDestroy.
    c.destroying_ = true;
    if (c.awoken_) c.OnDestroy();
  }
  for (size_t i = 0; i < children_.size(); ++i)
    children_[i]->CallOnDestroy();
}

// Needs a parent. The pointer is moved out before the erase, which would otherwise delete the
// element; parent_ still names the old parent until the caller changes it.
std::unique_ptr<Element> Element::Detach() {
  auto& siblings = parent_->children_;
  const auto it = std::find_if(siblings.begin(), siblings.end(),
                               [this](const auto& child) { return child.get() == this; });
  std::unique_ptr<Element> self = std::move(*it);
  siblings.erase(it);
  return self;
}

// Builds a parentless copy without running hooks or raising the hierarchy flags. Components whose
// Clone returns null are left out; the others are added to `copied`, an element's own before those
// of its children.
std::unique_ptr<Element> Element::Copy(std::vector<Component*>& copied) const {
  std::unique_ptr<Element> copy(new Element(*canvas_, nullptr, name_));
  // Assigns the transform part alone, as Element itself cannot be copied.
  static_cast<RectTransform&>(*copy) = *this;
  copy->activeSelf_ = activeSelf_;
  for (const auto& component : components_) {
    std::unique_ptr<Component> clone = component->Clone();
    if (!clone) continue;
    clone->element_ = copy.get();
    clone->AttachLoop(canvas_->loop());
    copied.push_back(clone.get());
    copy->components_.push_back(std::move(clone));
  }
  for (const auto& child : children_) {
    std::unique_ptr<Element> childCopy = child->Copy(copied);
    childCopy->parent_ = copy.get();
    copy->children_.push_back(std::move(childCopy));
  }
  return copy;
}

Vec2 Element::RectSize() const {
  if (!parent_) return canvas_->size();
  // With anchors at 0 and 1, a parent 400 wide and a sizeDelta of -20, the width is 400 - 20 =
  // 380.
  return (anchorMax - anchorMin) * parent_->RectSize() + sizeDelta;
}

Vec2 Element::LocalPosition() const {
  if (!parent_) return pivot * canvas_->size();
  const Vec2 anchor = anchorMin + (anchorMax - anchorMin) * pivot;
  // With both anchors at 1, a parent 400 wide with pivot 0.5 and an anchoredPosition of -30, x is
  // 0.5 * 400 - 30 = 170.
  return (anchor - parent_->pivot) * parent_->RectSize() + anchoredPosition;
}

Element::Placement Element::WorldPlacement() const {
  if (!parent_) {
    const Vec2 size = canvas_->size();
    return {Affine2::Translation(pivot * size), size};
  }
  return PlacementUnder(parent_->WorldPlacement());
}

// Repeats the sums of RectSize and LocalPosition with the parent's size passed in, which spares a
// climb to the root for each element. The argument must be the placement of this element's actual
// parent, since parent_->pivot is read too.
Element::Placement Element::PlacementUnder(const Placement& parent) const {
  const Vec2 size = (anchorMax - anchorMin) * parent.size + sizeDelta;
  const Vec2 anchor = anchorMin + (anchorMax - anchorMin) * pivot;
  const Vec2 position = (anchor - parent_->pivot) * parent.size + anchoredPosition;
  return {parent.transform * Affine2::Placement(position, localRotationZ, localScale), size};
}

bool Element::Placement::Contains(Vec2 point, Vec2 pivot) const {
  // A scale of zero on either axis leaves no inverse, so such an element contains no point.
  if (transform.Determinant() == 0) return false;
  const Vec2 local = transform.Inverse().Apply(point);
  const Vec2 min = -(pivot * size);
  return Rect{min.x, min.y, size.x, size.y}.Contains(local);
}

Affine2 Element::WorldTransform() const {
  return WorldPlacement().transform;
}

Vec2 Element::WorldSize() const {
  Vec2 size = RectSize();
  // Stops before the root, whose own scale is not counted. Rotation is ignored, and a mirrored
  // element still gets a positive size.
  for (const Element* e = this; e->parent_; e = e->parent_) {
    size = size * Vec2{std::abs(e->localScale.x), std::abs(e->localScale.y)};
  }
  return size;
}

float Element::WorldRotation() const {
  float degrees = 0;
  for (const Element* e = this; e->parent_; e = e->parent_)
    degrees += e->localRotationZ;
  return degrees;
}

std::array<Vec2, 4> Element::WorldCorners() const {
  const auto [transform, size] = WorldPlacement();
  const Vec2 min = -(pivot * size);
  const Vec2 max = min + size;
  return {transform.Apply(min), transform.Apply({min.x, max.y}), transform.Apply(max),
          transform.Apply({max.x, min.y})};
}

bool Element::ContainsWorldPoint(Vec2 point) const {
  return WorldPlacement().Contains(point, pivot);
}

void Destroy(Element& element) {
  element.canvas().Destroy(element);
}
void Destroy(Component& component) {
  component.canvas().Destroy(component);
}

} // namespace durak
