#pragma once
// The root of an element tree. Its rectangle is the design area (720x1280 units for the phone
// layout); the scale factor maps those units to pixels and the safe area is the part of it that
// no notch or rounded corner covers. It takes part in its loop's frames (component updates,
// deferred destructions) and owns the named templates.

#include "platform/element.h"
#include "platform/loop.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace durak {

class Canvas : public Element, private FrameClient {
public:
  explicit Canvas(Loop& loop, Vec2 size = {720, 1280}, float scaleFactor = 1);
  // Runs OnDisable and OnDestroy over the whole tree before freeing it.
  ~Canvas() override;

  Loop& loop() const { return *loop_; }

  Vec2 size() const { return size_; }
  void SetSize(Vec2 size) { size_ = size; }
  float scaleFactor() const { return scaleFactor_; }
  void SetScaleFactor(float scaleFactor) { scaleFactor_ = scaleFactor; }
  // In canvas units; the whole canvas until set.
  Rect safeArea() const { return safeArea_.value_or(Rect{0, 0, size_.x, size_.y}); }
  void SetSafeArea(Rect area) { safeArea_ = area; }
  Vec2 PixelSize() const { return size_ * scaleFactor_; }
  // Pixels count from the top-left corner, y down, as windows do.
  Vec2 ToPixels(Vec2 point) const {
    return {point.x * scaleFactor_, (size_.y - point.y) * scaleFactor_};
  }
  Vec2 FromPixels(Vec2 pixel) const {
    return {pixel.x / scaleFactor_, size_.y - pixel.y / scaleFactor_};
  }

  // An inactive root outside the tree for building templates: components added there are not
  // awoken, and nothing there updates, until copied (or moved) into the tree.
  Element& templates() const { return *templates_; }
  // Any subtree can be a template, in the tree or in storage; the name is dropped when the
  // subtree is destroyed. Registering a name again replaces it.
  void RegisterTemplate(std::string name, Element& root);
  Element* FindTemplate(std::string_view name) const;
  // A deep copy (elements, and the components that clone) as parent's last child: all its
  // components awake, then those active get OnEnable. Null for an unknown name, or a parent that
  // is being destroyed or belongs to another canvas.
  Element* Instantiate(std::string_view name, Element& parent);
  Element* Instantiate(const Element& original, Element& parent);

  void Destroy(Element& element);
  void Destroy(Component& component);

private:
  friend class Component;

  void FrameUpdate() override;
  void FrameEnd() override;
  void DestroyPending();
  void DestroyElements(const std::vector<Element*>& batch);
  static void DestroyNow(Component& component);

  Loop* loop_;
  Vec2 size_;
  float scaleFactor_;
  std::optional<Rect> safeArea_;
  std::unique_ptr<Element> templates_;
  std::map<std::string, Element*, std::less<>> templateNames_;
  std::vector<Element*> pendingElements_;
  std::vector<Component*> pendingComponents_;
  // Reused each frame so destroying allocates nothing once warmed up.
  std::vector<Element*> elementBatch_;
  std::vector<Element*> keptBatch_;
  std::vector<Component*> componentBatch_;
  bool flushing_ = false;
  // Active components with a Start still to run or an Update: with none, a frame has no tree to
  // walk.
  size_t walked_ = 0;
};

} // namespace durak
