#pragma once
// Pointer, wheel and text input for one canvas. A backend (or a test) turns its events into the
// plain events below and hands them to the canvas's InputSystem, a component on the canvas
// itself (InputSystem::Of(canvas) finds or adds it).
//
// Hit testing goes top-down: later siblings over earlier ones, children over their parent, in
// the order things are drawn. What is skipped, with its subtree:
//   - elements not active in hierarchy;
//   - an element with an enabled FadeGroup that has blocksRaycasts false or alpha 0 or less: an
//     invisible group never catches a press, so a panel faded out but still active is no trap;
//   - children of an element whose pointer handler clips them (a ScrollView's viewport) when the
//     point lies outside that element.
// An element takes the hit when the point is inside its rectangle and it has an active Image
// with raycastTarget, or an active pointer handler component. Text never takes hits, so a label
// lets the press through to its button. The hit then goes up from the hit element to the first
// element with active pointer handlers; all of that element's handlers receive the press.
//
// A press belongs to the element it started on: its drags and its release go there wherever the
// pointer is, and a click follows a release over that same element. When the pointer moves
// further than kDragThreshold from where it went down and nothing on the pressed element wants
// drags, the press passes to the nearest ancestor that does (a ScrollView around a row of
// buttons): the old handlers see their release without a click, the new ones a press and drags.

#include "platform/component.h"
#include "platform/geometry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace durak {

class Canvas;
class Element;

enum class PointerPhase : int32_t { Down, Drag, Up };

// Positions of events are canvas pixels: from the top-left corner of the canvas frame, y down,
// as Canvas::ToPixels gives them (a window subtracts its letter-box offset first).
struct PointerEvent {
  PointerPhase phase = PointerPhase::Down;
  Vec2 position;
  int32_t pointerId = 0;
};

// delta in wheel notches; y positive is the wheel turned away from the user (scroll up).
struct WheelEvent {
  Vec2 position;
  Vec2 delta;
};

enum class TextInputKind : int32_t { Characters, Backspace, Delete, Left, Right, Home, End, Enter };
struct TextInputEvent {
  TextInputKind kind = TextInputKind::Characters;
  std::string characters; // UTF-8, for Characters
};

// What a handler learns about a pointer; positions in canvas units unless said otherwise.
struct PointerData {
  int32_t pointerId = 0;
  Vec2 position;
  Vec2 pixelPosition;
  Vec2 pressPosition;
  // Since the previous event of this pointer.
  Vec2 delta;
  // The element whose handlers hold the press; null when the press hit nothing, or that
  // element has gone since.
  Element* pressTarget = nullptr;
};

class InputSystem;

// Implemented by components next to Component: `class Button : public Cloneable<Button>,
// public PointerHandler`. Calls come only while the component is active and enabled.
class PointerHandler {
public:
  virtual void OnPointerDown(const PointerData&) {}
  virtual void OnDrag(const PointerData&) {}
  virtual void OnPointerUp(const PointerData&) {}
  virtual void OnClick(const PointerData&) {}
  // Presses that turn into drags on children come here (see the top of this file).
  virtual bool WantsDrag() const { return false; }
  // Hits on children count only inside this element's rectangle.
  virtual bool ClipsChildren() const { return false; }

protected:
  PointerHandler() = default;
  // A copy is not pressed.
  PointerHandler(const PointerHandler&) {}
  PointerHandler& operator=(const PointerHandler&) = delete;
  // A handler freed while pressed leaves its press.
  virtual ~PointerHandler();

private:
  friend class InputSystem;
  InputSystem* pressedIn_ = nullptr;
};

// The mouse wheel, sent to the nearest element with one under the pointer.
class ScrollHandler {
public:
  virtual void OnScroll(Vec2 notches) = 0;

protected:
  ~ScrollHandler() = default;
};

// The one component with the keyboard focus gets the text input. It takes focus through
// InputSystem::SetFocus and must give it up (ClearFocus) in its OnDisable.
class TextInputHandler {
public:
  virtual void OnTextInput(const TextInputEvent& event) = 0;
  // Focus moved elsewhere, or a press landed on something else.
  virtual void OnFocusLost() = 0;

protected:
  ~TextInputHandler() = default;
};

// Raw pointer events for whole-screen gestures (the table's tap and drag controller): every
// active surface in the canvas gets every down, drag and up, whatever the press hit, before the
// hit element does. pressTarget tells whether a control lies under the press. Derive with
// Cloneable<TapController, InputSurface> so template copies keep the derived type.
class InputSurface : public Cloneable<InputSurface> {
public:
  virtual void OnSurfaceDown(const PointerData&) {}
  virtual void OnSurfaceDrag(const PointerData&) {}
  virtual void OnSurfaceUp(const PointerData&) {}
};

class InputSystem : public Component {
public:
  static constexpr float kDragThreshold = 12; // canvas units

  InputSystem() = default;
  ~InputSystem() override;

  // The one on the canvas, added on first use.
  static InputSystem& Of(Canvas& canvas);

  // Events are dropped while the input system is disabled (screen transitions switch it off).
  void DispatchPointer(const PointerEvent& event);
  void DispatchWheel(const WheelEvent& event);
  // To the focused handler; nothing without one.
  void DispatchText(const TextInputEvent& event);

  // The top-most element taking a hit at a point in canvas units, null if none.
  Element* HitTest(Vec2 point) const;
  // The element whose handlers a hit on `hit` goes to.
  static Element* HandlerElement(Element* hit);

  TextInputHandler* focus() const { return focus_; }
  // The previous holder gets OnFocusLost.
  void SetFocus(TextInputHandler* handler);
  // Only if handler holds the focus; no OnFocusLost.
  void ClearFocus(TextInputHandler* handler);
  bool Pressed(int32_t pointerId) const;

  // A press and release at a point in canvas units, or at the centre of an element; for tests
  // and tools that drive the real controls.
  void Tap(Vec2 point, int32_t pointerId = 0);
  void Tap(const Element& element, int32_t pointerId = 0);
  // A press, drags in `steps` equal moves, and a release.
  void Drag(Vec2 from, Vec2 to, int steps = 4, int32_t pointerId = 0);

private:
  friend class PointerHandler;

  struct Press {
    int32_t pointerId = 0;
    // Where the handlers sit; null once they are all gone.
    Element* handler = nullptr;
    std::vector<PointerHandler*> handlers;
    Vec2 pressPosition;
    Vec2 lastPosition;
    uint64_t serial = 0;
    bool dragLooked = false; // an ancestor taking drags was looked for
    bool handedOver = false; // passed to a dragging ancestor: no click
    bool ended = false;
  };

  Press* FindPress(int32_t pointerId);
  void Down(const PointerData& data);
  void Move(Press& press, PointerData& data);
  void Up(Press& press, PointerData& data);
  // False, changing nothing, when no ancestor takes drags.
  bool HandOver(Press& press, const PointerData& data);
  void Capture(Press& press, Element& element);
  void Release(Press& press);
  void Forget(PointerHandler& handler);
  void SendSurfaces(PointerPhase phase, const PointerData& data);
  Vec2 ToCanvasUnits(Vec2 pixel) const;

  std::vector<Press> presses_;
  TextInputHandler* focus_ = nullptr;
  uint64_t lastSerial_ = 0;
};

} // namespace durak
