/*
 * Runs the life of an element tree, from attaching copies to the final teardown. FrameUpdate walks
 * the tree when some component has work, and FrameEnd carries out the destructions that the
 * Destroy overloads only queued. Instantiate builds a copy on the side, attaches it, then wakes
 * and enables its components. Destruction keeps a fixed order of OnDisable, OnDestroy and freeing,
 * so hooks still find their elements alive.
 */
#include "platform/canvas.h"

#include <algorithm>

namespace durak {

Canvas::Canvas(Loop& loop, Vec2 size, float scaleFactor)
    : Element(*this, nullptr, "Canvas"), loop_(&loop), size_(size), scaleFactor_(scaleFactor),
      templates_(new Element(*this, nullptr, "Templates")) {
  RefreshActive();
  loop.AddFrameClient(*this);
}

Canvas::~Canvas() {
  loop_->RemoveFrameClient(*this);
  destroying_ = true;
  RefreshActive();
  CallOnDestroy();
  templates_->destroying_ = true;
  templates_->CallOnDestroy();
  templateNames_.clear();
  // Targets still queued are freed with the tree below, so their pointers are dropped without
  // being followed.
  pendingElements_.clear();
  pendingComponents_.clear();
  // While the canvas part still exists: component destructors may look at it.
  children_.clear();
  components_.clear();
  templates_.reset();
}

void Canvas::RegisterTemplate(std::string name, Element& root) {
  if (root.canvas_ != this || &root == this || &root == templates_.get()) return;
  // DestroyElements drops the names inside a doomed subtree; a name added after that sweep would
  // be left pointing at freed memory.
  if (root.InDestroyingSubtree()) return;
  templateNames_.insert_or_assign(std::move(name), &root);
}

Element* Canvas::FindTemplate(std::string_view name) const {
  const auto it = templateNames_.find(name);
  return it == templateNames_.end() ? nullptr : it->second;
}

Element* Canvas::Instantiate(std::string_view name, Element& parent) {
  const Element* original = FindTemplate(name);
  return original ? Instantiate(*original, parent) : nullptr;
}

Element* Canvas::Instantiate(const Element& original, Element& parent) {
  if (original.canvas_ != this || parent.canvas_ != this) return nullptr;
  if (&original == this || &original == templates_.get() || parent.InDestroyingSubtree()) {
    return nullptr;
  }
  // Built apart and attached whole, so copying a subtree into itself cannot feed on the copy.
  std::vector<Component*> copied;
  std::unique_ptr<Element> copy = original.Copy(copied);
  Element& root = *copy;
  root.parent_ = &parent;
  parent.children_.push_back(std::move(copy));
  // Flags come before Awake, while OnEnable waits for SyncComponents, when the whole copy is
  // awake.
  root.RefreshActiveFlags();
  if (root.InTree()) {
    for (Component* component : copied) {
      // An Awake earlier in this loop may already have woken or doomed a later component.
      if (component->awoken_ || component->destroying_) continue;
      component->awoken_ = true;
      component->Awake();
    }
  }
  root.SyncComponents();
  return &root;
}

void Canvas::Destroy(Element& element) {
  if (element.canvas_ != this || &element == this || &element == templates_.get()) return;
  // Repeated calls queue an element once, and one already going down with an ancestor is not
  // queued.
  if (element.destroyPending_ || element.InDestroyingSubtree()) return;
  element.destroyPending_ = true;
  pendingElements_.push_back(&element);
}

void Canvas::Destroy(Component& component) {
  if (!component.element_ || component.destroyPending_ || component.destroying_) return;
  if (component.element_->canvas_ != this || component.element_->InDestroyingSubtree()) return;
  component.destroyPending_ = true;
  pendingComponents_.push_back(&component);
}

void Canvas::FrameUpdate() {
  if (walked_ > 0) UpdateSubtree();
}

void Canvas::FrameEnd() {
  if (pendingComponents_.empty() && pendingElements_.empty()) return;
  DestroyPending();
}

void Canvas::DestroyPending() {
  // A hook that leads back here returns at once; the outer loop picks up whatever it queued.
  if (flushing_) return;
  flushing_ = true;
  // Hooks run here may destroy more; those go in further rounds of the same frame end.
  while (!pendingComponents_.empty() || !pendingElements_.empty()) {
    // Swapping leaves the pending list free for requests from hooks, which would otherwise grow
    // the vector during its own iteration.
    componentBatch_.swap(pendingComponents_);
    for (Component* component : componentBatch_)
      DestroyNow(*component);
    componentBatch_.clear();
    elementBatch_.swap(pendingElements_);
    DestroyElements(elementBatch_);
    elementBatch_.clear();
  }
  flushing_ = false;
}

void Canvas::DestroyNow(Component& component) {
  // Set first because it makes WantsActive false, so SyncActive runs OnDisable on an active
  // component.
  component.destroying_ = true;
  component.SyncActive();
  if (component.awoken_) component.OnDestroy();
  auto& list = component.element_->components_;
  const auto it =
      std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == &component; });
  if (it != list.end()) list.erase(it);
}

void Canvas::DestroyElements(const std::vector<Element*>& batch) {
  // An element inside another doomed one goes with it.
  keptBatch_.clear();
  for (Element* element : batch) {
    bool covered = false;
    // With a panel and a button inside it both queued, the button meets the panel's
    // destroyPending_ on the way up and is left out, so its hooks do not run twice.
    for (const Element* a = element->parent_; a && !covered; a = a->parent_) {
      covered = a->destroyPending_;
    }
    if (!covered) keptBatch_.push_back(element);
  }
  // Each pass finishes the whole batch before the next starts, so every kept element is marked
  // before the first hook runs.
  for (Element* element : keptBatch_)
    element->destroying_ = true;
  for (Element* element : keptBatch_)
    element->RefreshActive();
  for (Element* element : keptBatch_)
    element->CallOnDestroy();

  // Nothing may point into the doomed subtrees once they are freed.
  std::erase_if(pendingElements_, [](const Element* e) { return e->InDestroyingSubtree(); });
  std::erase_if(pendingComponents_,
                [](const Component* c) { return c->element_->InDestroyingSubtree(); });
  std::erase_if(templateNames_,
                [](const auto& entry) { return entry.second->InDestroyingSubtree(); });

  for (Element* element : keptBatch_) {
    // Hooks may have moved one doomed element under another; free each tree once.
    if (element->parent_ && element->parent_->InDestroyingSubtree()) continue;
    element->Detach();
  }
  keptBatch_.clear();
}

} // namespace durak
