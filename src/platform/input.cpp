/*
 * Turns canvas pointer, wheel and text events into calls on components. A press going down is
 * hit-tested once, and the handlers it finds are kept in a Press; later drags and the release find
 * that Press by pointer id, wherever the pointer is. Surfaces hear each phase before the handlers
 * do. Any callback may start another press and so move the elements of presses_, which is why
 * handler lists are copied and presses are looked up again after calling out. A handler's
 * pressedIn_ points back here, so that either side can be destroyed first.
 */
#include "platform/input.h"

#include "platform/canvas.h"
#include "platform/element.h"
#include "platform/image.h"

#include <algorithm>
#include <cmath>

namespace durak {

namespace {

// T may be an interface that stands beside Component, so the match is made by dynamic_cast on the
// live object. With several matches the first in component order wins.
template <class T> T* ActiveComponent(const Element& element) {
  for (size_t i = 0; i < element.ComponentCount(); ++i) {
    Component& component = element.ComponentAt(i);
    if (!component.isActiveAndEnabled()) continue;
    if (auto* found = dynamic_cast<T*>(&component)) return found;
  }
  return nullptr;
}

// Checks only enabled(), because HitIn has already turned away elements that are not active in the
// hierarchy.
bool LetsHitsThrough(const Element& element) {
  for (size_t i = 0; i < element.ComponentCount(); ++i) {
    const auto* group = dynamic_cast<const FadeGroup*>(&element.ComponentAt(i));
    if (group && group->enabled() && (!group->blocksRaycasts || group->alpha <= 0)) return true;
  }
  return false;
}

// An Image with raycastTarget off does not end the search: a handler further along the same
// element still makes it take the hit.
bool TakesHits(const Element& element) {
  for (size_t i = 0; i < element.ComponentCount(); ++i) {
    const Component& component = element.ComponentAt(i);
    if (!component.isActiveAndEnabled()) continue;
    if (const auto* image = dynamic_cast<const Image*>(&component)) {
      if (image->raycastTarget) return true;
    } else if (dynamic_cast<const PointerHandler*>(&component)) {
      return true;
    }
  }
  return false;
}

bool ClipsChildren(const Element& element) {
  for (size_t i = 0; i < element.ComponentCount(); ++i) {
    const Component& component = element.ComponentAt(i);
    const auto* handler = dynamic_cast<const PointerHandler*>(&component);
    if (handler && component.isActiveAndEnabled() && handler->ClipsChildren()) return true;
  }
  return false;
}

// Being outside an element rules out the element itself but not its children, which may stick out
// of it, unless a handler clips them. Both skip tests therefore come before the descent.
Element* HitIn(Element& element, const Element::Placement& placement, Vec2 point) {
  if (!element.ActiveInHierarchy()) return nullptr;
  const bool inside = placement.Contains(point, element.pivot);
  if ((!inside && ClipsChildren(element)) || LetsHitsThrough(element)) return nullptr;
  // The last child is drawn on top, so it is asked first. The decrement sits in the condition
  // because the index is unsigned and could not go below zero.
  for (size_t i = element.ChildCount(); i-- > 0;) {
    Element& child = element.Child(i);
    if (Element* hit = HitIn(child, child.PlacementUnder(placement), point)) return hit;
  }
  return inside && TakesHits(element) ? &element : nullptr;
}

// Casts across from the handler interface to the component that implements it; a null handler
// gives false.
bool Live(const PointerHandler* handler) {
  const auto* component = dynamic_cast<const Component*>(handler);
  return component && component->isActiveAndEnabled();
}

float Distance(Vec2 a, Vec2 b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

// Handlers may switch each other off while being called, so activity is checked per call.
template <class F> void Each(const std::vector<PointerHandler*>& handlers, F call) {
  // A call may change the list passed in, for instance when a press is handed over or released, so
  // the walk uses its own copy.
  const std::vector<PointerHandler*> copy = handlers;
  for (PointerHandler* handler : copy) {
    if (Live(handler)) call(*handler);
  }
}

} // namespace

// Without this the presses would keep a pointer to a freed handler.
PointerHandler::~PointerHandler() {
  if (pressedIn_) pressedIn_->Forget(*this);
}

// Handlers may outlive the system; with the link cleared their destructors do not call Forget on a
// freed object.
InputSystem::~InputSystem() {
  for (Press& press : presses_) {
    for (PointerHandler* handler : press.handlers)
      handler->pressedIn_ = nullptr;
  }
}

InputSystem& InputSystem::Of(Canvas& canvas) {
  if (auto* input = canvas.GetComponent<InputSystem>()) return *input;
  return canvas.AddComponent<InputSystem>();
}

Vec2 InputSystem::ToCanvasUnits(Vec2 pixel) const {
  return canvas().FromPixels(pixel);
}

Element* InputSystem::HitTest(Vec2 point) const {
  return HitIn(canvas(), canvas().WorldPlacement(), point);
}

Element* InputSystem::HandlerElement(Element* hit) {
  for (Element* element = hit; element; element = element->parent()) {
    if (ActiveComponent<PointerHandler>(*element)) return element;
  }
  return nullptr;
}

// Ended presses are passed over, so a pointer pressed again from a release callback gets its own
// entry. The result is good only until presses_ next grows or shrinks.
InputSystem::Press* InputSystem::FindPress(int32_t pointerId) {
  for (Press& press : presses_) {
    if (press.pointerId == pointerId && !press.ended) return &press;
  }
  return nullptr;
}

// Already false while the handlers of a release run, since Up marks the press as ended first.
bool InputSystem::Pressed(int32_t pointerId) const {
  return std::any_of(presses_.begin(), presses_.end(), [&](const Press& press) {
    return press.pointerId == pointerId && !press.ended;
  });
}

void InputSystem::DispatchPointer(const PointerEvent& event) {
  if (!isActiveAndEnabled()) return;
  PointerData data;
  data.pointerId = event.pointerId;
  data.pixelPosition = event.position;
  data.position = ToCanvasUnits(event.position);
  Press* press = FindPress(event.pointerId);
  switch (event.phase) {
  case PointerPhase::Down:
    // A release we never saw: finish that press first, without a click.
    if (press) {
      // Up writes the old press's delta into its argument; with a copy, the new press starts with
      // a delta of zero.
      PointerData missed = data;
      press->handedOver = true;
      Up(*press, missed);
    }
    Down(data);
    break;
  case PointerPhase::Drag:
    if (press) Move(*press, data);
    break;
  case PointerPhase::Up:
    if (press) Up(*press, data);
    break;
  }
}

void InputSystem::Down(const PointerData& pointer) {
  Element* handler = HandlerElement(HitTest(pointer.position));
  // Focus survives only a press that goes to the holder's own element. It is dropped before the
  // handlers run, so one of them can take it in OnPointerDown.
  if (focus_) {
    const auto* holder = dynamic_cast<const Component*>(focus_);
    if (!handler || !holder || &holder->element() != handler) SetFocus(nullptr);
  }
  presses_.push_back({});
  Press& press = presses_.back();
  press.serial = ++lastSerial_;
  press.pointerId = pointer.pointerId;
  press.pressPosition = pointer.position;
  press.lastPosition = pointer.position;
  if (handler) Capture(press, *handler);

  PointerData data = pointer;
  data.pressPosition = pointer.position;
  data.pressTarget = handler;
  // Copied before the surfaces are called: if one of them starts another press, presses_ may move
  // and `press` no longer refers to anything.
  const std::vector<PointerHandler*> handlers = press.handlers;
  SendSurfaces(PointerPhase::Down, data);
  Each(handlers, [&](PointerHandler& h) { h.OnPointerDown(data); });
}

void InputSystem::Move(Press& press, PointerData& data) {
  data.pressPosition = press.pressPosition;
  data.delta = data.position - press.lastPosition;
  data.pressTarget = press.handler;
  press.lastPosition = data.position;
  // The id outlives the reference, which the surfaces' callbacks may invalidate. If they ended the
  // press, the lookup gives null and the drag stops here.
  const int32_t id = press.pointerId;
  SendSurfaces(PointerPhase::Drag, data);
  Press* current = FindPress(id);
  if (!current) return;
  const bool wantsDrag = std::any_of(current->handlers.begin(), current->handlers.end(),
                                     [](PointerHandler* h) { return Live(h) && h->WantsDrag(); });
  // The search for a dragging ancestor happens at most once a press. Pressed at (100, 100), a move
  // to (106, 108) is 10 units and changes nothing; one to (109, 112) is 15 and starts it.
  if (!wantsDrag && !current->dragLooked && current->handler &&
      Distance(data.position, current->pressPosition) >= kDragThreshold) {
    current->dragLooked = true;
    if (HandOver(*current, data)) return;
  }
  Each(current->handlers, [&](PointerHandler& h) { h.OnDrag(data); });
}

bool InputSystem::HandOver(Press& press, const PointerData& data) {
  Element* dragger = nullptr;
  // Starts at the parent, since Move has just found that no live handler on the pressed element
  // wants drags.
  for (Element* element = press.handler->parent(); element; element = element->parent()) {
    for (size_t i = 0; i < element->ComponentCount() && !dragger; ++i) {
      const Component& component = element->ComponentAt(i);
      const auto* handler = dynamic_cast<const PointerHandler*>(&component);
      if (handler && component.isActiveAndEnabled() && handler->WantsDrag()) dragger = element;
    }
    if (dragger) break;
  }
  if (!dragger) return false;
  press.handedOver = true;
  const std::vector<PointerHandler*> old = press.handlers;
  // Release must come before Capture, which clears the list without resetting the old handlers'
  // pressedIn_. Both come before any callback, and `press` is not touched after the first one, as
  // it may have moved by then.
  Release(press);
  Capture(press, *dragger);
  const std::vector<PointerHandler*> fresh = press.handlers;
  Each(old, [&](PointerHandler& h) { h.OnPointerUp(data); });
  PointerData down = data;
  down.delta = {};
  down.pressTarget = dragger;
  Each(fresh, [&](PointerHandler& h) { h.OnPointerDown(down); });
  // The new owner also gets the way the pointer went before it took over.
  PointerData drag = down;
  // Pressed at x 100, last seen at 110 and now at 115, the plain delta would be 5; the new owner
  // gets 15. Move then returns without sending a second drag.
  drag.delta = data.position - data.pressPosition;
  Each(fresh, [&](PointerHandler& h) { h.OnDrag(drag); });
  return true;
}

void InputSystem::Up(Press& press, PointerData& data) {
  data.pressPosition = press.pressPosition;
  data.delta = data.position - press.lastPosition;
  data.pressTarget = press.handler;
  // The press stays listed while its handlers run, so a handler freed meanwhile is forgotten,
  // but it is over: a handler pressing again starts a new one.
  press.ended = true;
  // Callbacks can add and remove presses, so neither the index nor the pointer id is sure to find
  // this one again; the serial is unique.
  const uint64_t serial = press.serial;
  const std::vector<PointerHandler*> handlers = press.handlers;
  const Element* owner = press.handler;
  const bool handedOver = press.handedOver;
  SendSurfaces(PointerPhase::Up, data);
  // The hit test for the click runs after these calls, so a control that hides itself on release
  // gets no click.
  Each(handlers, [&](PointerHandler& h) { h.OnPointerUp(data); });
  // Destruction waits for the end of the frame, so owner still names the same element here.
  if (!handedOver && owner && HandlerElement(HitTest(data.position)) == owner)
    Each(handlers, [&](PointerHandler& h) { h.OnClick(data); });
  for (size_t i = 0; i < presses_.size(); ++i) {
    if (presses_[i].serial != serial) continue;
    Release(presses_[i]);
    presses_.erase(presses_.begin() + static_cast<std::ptrdiff_t>(i));
    break;
  }
}

// Takes the handlers active at this moment; one enabled later does not join the press.
void InputSystem::Capture(Press& press, Element& element) {
  press.handler = &element;
  press.handlers.clear();
  for (size_t i = 0; i < element.ComponentCount(); ++i) {
    Component& component = element.ComponentAt(i);
    auto* handler = dynamic_cast<PointerHandler*>(&component);
    if (!handler || !component.isActiveAndEnabled()) continue;
    handler->pressedIn_ = this;
    press.handlers.push_back(handler);
  }
}

void InputSystem::Release(Press& press) {
  for (PointerHandler* handler : press.handlers) {
    // Two pointers can hold the same handler. Its link must last until the final press lets go, or
    // its destructor would not reach Forget and the other press would keep a dead pointer.
    const bool elsewhere = std::any_of(presses_.begin(), presses_.end(), [&](const Press& other) {
      return &other != &press && std::find(other.handlers.begin(), other.handlers.end(), handler) !=
                                     other.handlers.end();
    });
    if (!elsewhere) handler->pressedIn_ = nullptr;
  }
  press.handlers.clear();
  press.handler = nullptr;
}

// Looks through every press, as several can hold the handler. A press left without handlers stays
// listed, so the surfaces still get its drags and release.
void InputSystem::Forget(PointerHandler& handler) {
  for (Press& press : presses_) {
    std::erase(press.handlers, &handler);
    if (press.handlers.empty()) press.handler = nullptr;
  }
}

void InputSystem::SendSurfaces(PointerPhase phase, const PointerData& data) {
  for (InputSurface* surface : canvas().GetComponentsInChildren<InputSurface>()) {
    // Asked just before each call, so a surface switched off by an earlier one is skipped.
    if (!surface->isActiveAndEnabled()) continue;
    switch (phase) {
    case PointerPhase::Down:
      surface->OnSurfaceDown(data);
      break;
    case PointerPhase::Drag:
      surface->OnSurfaceDrag(data);
      break;
    case PointerPhase::Up:
      surface->OnSurfaceUp(data);
      break;
    }
  }
}

void InputSystem::DispatchWheel(const WheelEvent& event) {
  if (!isActiveAndEnabled()) return;
  // The nearest active scroll handler uses up the event, even if it has nothing left to scroll.
  // Over a point where nothing takes hits, the wheel does nothing.
  for (Element* element = HitTest(ToCanvasUnits(event.position)); element;
       element = element->parent()) {
    if (auto* handler = ActiveComponent<ScrollHandler>(*element)) {
      handler->OnScroll(event.delta);
      return;
    }
  }
}

void InputSystem::DispatchText(const TextInputEvent& event) {
  if (focus_ && isActiveAndEnabled()) focus_->OnTextInput(event);
}

void InputSystem::SetFocus(TextInputHandler* handler) {
  if (handler == focus_) return;
  TextInputHandler* previous = focus_;
  // Switched before the callback, so the previous holder already sees the new focus, and a
  // ClearFocus from it there changes nothing.
  focus_ = handler;
  if (previous) previous->OnFocusLost();
}

void InputSystem::ClearFocus(TextInputHandler* handler) {
  // A late call from a former holder must not take the focus from the present one.
  if (focus_ == handler) focus_ = nullptr;
}

void InputSystem::Tap(Vec2 point, int32_t pointerId) {
  const Vec2 pixel = canvas().ToPixels(point);
  DispatchPointer({PointerPhase::Down, pixel, pointerId});
  DispatchPointer({PointerPhase::Up, pixel, pointerId});
}

void InputSystem::Tap(const Element& element, int32_t pointerId) {
  // Relative to the pivot: a 200 by 50 element with pivot (0, 0) gives (100, 25), and with pivot
  // (0.5, 0.5) gives (0, 0).
  const Vec2 centre = (Vec2{0.5f, 0.5f} - element.pivot) * element.RectSize();
  Tap(element.WorldTransform().Apply(centre), pointerId);
}

void InputSystem::Drag(Vec2 from, Vec2 to, int steps, int32_t pointerId) {
  // At least one step, which also keeps the division below from dividing by zero. From x 0 to 100
  // in 4 steps the drags land on 25, 50, 75 and 100.
  steps = std::max(steps, 1);
  DispatchPointer({PointerPhase::Down, canvas().ToPixels(from), pointerId});
  for (int i = 1; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    DispatchPointer({PointerPhase::Drag, canvas().ToPixels(from + (to - from) * t), pointerId});
  }
  DispatchPointer({PointerPhase::Up, canvas().ToPixels(to), pointerId});
}

} // namespace durak
