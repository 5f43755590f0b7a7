// Pointer input and the controls: hit testing order and what lets presses through, press
// capture and clicks, button looks, toggle groups, the drop-down list, text entry and scrolling.

#include "platform/canvas.h"
#include "platform/controls/button.h"
#include "platform/controls/dropdown.h"
#include "platform/controls/input_field.h"
#include "platform/controls/scroll_view.h"
#include "platform/controls/toggle.h"
#include "platform/element.h"
#include "platform/image.h"
#include "platform/input.h"
#include "platform/loop.h"
#include "platform/text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace durak {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// An element placed by its bottom-left corner in its parent's rectangle.
Element& Box(Element& parent, std::string name, Rect rect) {
  // Both anchors sit on the parent's bottom-left corner and the pivot is the box's own, so
  // anchoredPosition is where the corner lands and sizeDelta is the plain size. With other anchors
  // the same rect would mean something else.
  Element& box = parent.AddChild(std::move(name));
  box.SetAnchors({0, 0}, {0, 0});
  box.pivot = {0, 0};
  box.anchoredPosition = rect.min();
  box.sizeDelta = rect.size();
  return box;
}

// The image is what lets a plain box be hit: a Box without one, and without a press handler, is
// passed over by the hit test.
Element& ImageBox(Element& parent, std::string name, Rect rect, Color color = {}) {
  Element& box = Box(parent, std::move(name), rect);
  box.AddComponent<Image>(Picture{}, color);
  return box;
}

// Tests state points in canvas units, with y going up, and the helpers turn them into the pixels
// that the input system receives. At scale 0.5 the point (150, 150) is sent as pixel (75, 565),
// since pixels count down from the top: (1280 - 150) * 0.5.
class InputTest : public ::testing::Test {
protected:
  void Down(Vec2 point, int32_t id = 0) { Send(PointerPhase::Down, point, id); }
  void DragTo(Vec2 point, int32_t id = 0) { Send(PointerPhase::Drag, point, id); }
  void Up(Vec2 point, int32_t id = 0) { Send(PointerPhase::Up, point, id); }
  void Send(PointerPhase phase, Vec2 point, int32_t id) {
    input.DispatchPointer({phase, canvas.ToPixels(point), id});
  }
  // Turns the wheel vertically by the given notches. A negative count moves a list towards its
  // end.
  void Wheel(Vec2 point, float notches) {
    input.DispatchWheel({canvas.ToPixels(point), {0, notches}});
  }
  // Sends one text event. The characters matter for the Characters kind; the editing keys leave
  // them empty.
  void Type(TextInputKind kind, std::string characters = {}) {
    input.DispatchText({kind, std::move(characters)});
  }
  // HitTest takes canvas units directly, so nothing is converted here. "-" stands for a point
  // where nothing is hit.
  std::string HitName(Vec2 point) const {
    const Element* hit = input.HitTest(point);
    return hit ? hit->name() : "-";
  }

  // The order of these members matters: the canvas is built on the loop and the input system is
  // taken from the canvas, and they are destroyed in reverse.
  Loop loop;
  // Scaled, so pixel and unit positions differ.
  Canvas canvas{loop, {720, 1280}, 0.5f};
  InputSystem& input = InputSystem::Of(canvas);
};

TEST_F(InputTest, HitTestingGoesTopDown) {
  ImageBox(canvas, "back", {0, 0, 720, 1280});
  Element& a = ImageBox(canvas, "a", {100, 100, 200, 200});
  ImageBox(a, "a child", {0, 0, 50, 50}); // world 100..150
  ImageBox(canvas, "b", {200, 200, 200, 200});
  // Text does not take presses in this place, so a press at (300, 300) has to reach the image of b
  // below it.
  Box(canvas, "label over b", {250, 250, 100, 100}).AddComponent<Text>("b");
  ImageBox(canvas, "decoration over b", {350, 350, 40, 40}).GetComponent<Image>()->raycastTarget =
      false;
  // 200 x 20 about its centre, turned upright: x 490..510, y 800..1000.
  Element& bar = ImageBox(canvas, "bar", {0, 0, 200, 20});
  // Box puts the pivot in the corner. Moving it to the centre makes the quarter turn go round
  // (500, 900), which anchoredPosition now names.
  bar.pivot = {0.5f, 0.5f};
  bar.anchoredPosition = {500, 900};
  bar.localRotationZ = 90;
  ImageBox(canvas, "hidden", {500, 300, 100, 100}).SetActive(false);
  // The group lets presses through the whole subtree, so (50, 1150) passes both the glass and its
  // child and lands on the back.
  Element& glass = ImageBox(canvas, "glass", {0, 1100, 360, 100});
  glass.AddComponent<FadeGroup>().blocksRaycasts = false;
  ImageBox(glass, "glass child", {0, 0, 100, 100});
  // A group faded to 0 lets presses through, while the panel below at 0.5 is still visible and
  // takes them.
  Element& faded = ImageBox(canvas, "faded", {360, 1100, 360, 100});
  faded.AddComponent<FadeGroup>(0.0f);
  Element& panel = ImageBox(canvas, "panel", {0, 1000, 100, 100});
  panel.AddComponent<FadeGroup>(0.5f);
  // Plain handler without an image still takes hits.
  Box(canvas, "bare button", {600, 100, 100, 100}).AddComponent<Button>();

  struct Case {
    Vec2 point;
    const char* expected;
  };
  // The points are chosen where two answers are possible. (250, 220) is in both a, 100..300, and
  // b, 200..400, and the later sibling wins. (580, 900) would be in the bar if its rotation were
  // ignored. (-10, 100) is off the canvas, so even the back is not hit.
  const Case cases[] = {
      {{120, 120}, "a child"},     {{170, 170}, "a"},
      {{250, 220}, "b"}, // later sibling over earlier where they overlap
      {{300, 300}, "b"}, // through the label
      {{360, 360}, "b"}, // through the decoration
      {{500, 980}, "bar"},         {{580, 900}, "back"}, // inside the bar's unturned rectangle only
      {{550, 350}, "back"},        {{50, 1150}, "back"},
      {{500, 1150}, "back"},       {{50, 1050}, "panel"},
      {{650, 150}, "bare button"}, {{-10, 100}, "-"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HitName(c.point), c.expected) << c.point.x << "," << c.point.y;
}

// An orange button covering 100..300 by 100..200 on a full-size back. The sound and the listener
// write to the same log, so a click leaves two entries and their order can be checked.
class ButtonTest : public InputTest {
protected:
  ButtonTest() {
    ImageBox(canvas, "back", {0, 0, 720, 1280});
    Element& box = ImageBox(canvas, "button", {100, 100, 200, 100}, kOrange);
    button = &box.AddComponent<Button>();
    image = box.GetComponent<Image>();
    button->onClick.Add([this] { log.push_back("click"); });
    button->clickSound = [this] { log.push_back("sound"); };
  }

  static constexpr Color kOrange = Color::Rgba8(0xF2, 0x9F, 0x05);
  static constexpr Color kWhiteish = Color::Rgba8(0xD0, 0xD0, 0xD0);
  // Both pointers refer to components owned by the button's element, so they dangle once that
  // element is destroyed and the frame has ended.
  Button* button;
  Image* image;
  std::vector<std::string> log;
};

// What counts is where the pointer went down and where it came up. Leaving the button in between
// does not lose the click, and sliding onto it from elsewhere does not earn one.
TEST_F(ButtonTest, ClickOnlyWhenReleasedOnIt) {
  constexpr Vec2 in{150, 150}, in2{250, 120}, out{500, 500};
  struct Case {
    const char* name;
    std::vector<std::pair<PointerPhase, Vec2>> path;
    bool clicked;
  };
  using P = PointerPhase;
  const Case cases[] = {
      {"tap", {{P::Down, in}, {P::Up, in}}, true},
      {"moved within", {{P::Down, in}, {P::Drag, in2}, {P::Up, in2}}, true},
      {"left", {{P::Down, in}, {P::Drag, out}, {P::Up, out}}, false},
      {"left and came back", {{P::Down, in}, {P::Drag, out}, {P::Drag, in}, {P::Up, in}}, true},
      {"pressed elsewhere", {{P::Down, out}, {P::Drag, in}, {P::Up, in}}, false},
      {"release only", {{P::Up, in}}, false},
  };
  for (const Case& c : cases) {
    log.clear();
    for (const auto& [phase, point] : c.path)
      Send(phase, point, 0);
    // A click logs the sound and the listener, hence two entries.
    EXPECT_EQ(log.size(), c.clicked ? 2u : 0u) << c.name;
    // The press must be let go after every path, or a leftover capture would change the outcome of
    // the next case.
    EXPECT_FALSE(input.Pressed(0)) << c.name;
  }
}

// Each pointer id keeps its own press target. Pointer 2 went down on the back, so its release over
// the button neither clicks nor ends the press that pointer 1 still holds.
TEST_F(ButtonTest, SoundThenListenersAndPointersAreSeparate) {
  Down({150, 150}, 1);
  Down({500, 500}, 2);
  Up({150, 150}, 2); // another finger ending on the button is no click
  EXPECT_THAT(log, IsEmpty());
  Up({150, 150}, 1);
  EXPECT_THAT(log, ElementsAre("sound", "click"));
}

TEST_F(ButtonTest, LooksFollowPressAndInteractable) {
  // The tint is multiplied into the button's own colour, so the expected value is derived from
  // kOrange and not a fixed colour.
  const Color pressed = kOrange * Selectable::kPressedTint;
  Down({150, 150});
  EXPECT_EQ(button->look(), Selectable::Look::Pressed);
  EXPECT_EQ(image->color, pressed);
  // Dragging off shows the normal colour although the pointer is still captured, which is why
  // coming back tints the button again without a new press.
  DragTo({500, 500});
  EXPECT_EQ(image->color, kOrange);
  DragTo({160, 160});
  EXPECT_EQ(image->color, pressed);
  Up({160, 160});
  EXPECT_EQ(image->color, kOrange);

  button->SetInteractable(false);
  EXPECT_EQ(image->color, kOrange.WithAlpha(0.4f));
  // Recoloured while disabled: the new colour is the normal one from now on.
  image->color = kWhiteish;
  // The colour was written straight to the image, so the control gets a frame to notice it. It
  // then takes the new colour as the normal one and dims that to alpha 0.4.
  loop.Step(0.1);
  EXPECT_EQ(image->color, kWhiteish.WithAlpha(0.4f));
  button->SetInteractable(true);
  EXPECT_EQ(image->color, kWhiteish);
}

// Tries one switch at a time: interactable, the component, the element, and the whole input
// system. Each is turned back on before or right after the next goes off, so the silence can be
// put down to a single cause.
TEST_F(ButtonTest, DisabledOrInactiveIgnoresPresses) {
  button->SetInteractable(false);
  input.Tap(button->element());
  // Calling Click directly must be refused as well, not just presses that come through the input
  // system.
  button->Click();
  Down({150, 150});
  EXPECT_EQ(button->look(), Selectable::Look::Disabled);
  Up({150, 150});
  button->SetInteractable(true);
  button->SetEnabled(false);
  input.Tap(button->element());
  EXPECT_THAT(log, IsEmpty());
  button->SetEnabled(true);
  button->element().SetActive(false);
  input.Tap(button->element());
  EXPECT_THAT(log, IsEmpty());
  button->element().SetActive(true);
  input.SetEnabled(false);
  input.Tap(button->element());
  EXPECT_THAT(log, IsEmpty());
  input.SetEnabled(true);
  input.Tap(button->element());
  // Exactly one click proves two things: the button works again, and none of the refused taps was
  // kept for later.
  EXPECT_THAT(log, ElementsAre("sound", "click"));
}

TEST_F(ButtonTest, DestroyedWhilePressed) {
  Down({150, 150});
  // Destruction waits for the end of the frame, so the step below is what really removes the
  // pressed button while pointer 0 is still down.
  Destroy(button->element());
  loop.Step(0.1);
  // The release finds nothing to deliver to; a new element at the same spot gets no click.
  Button& other = ImageBox(canvas, "other", {100, 100, 200, 100}).AddComponent<Button>();
  int clicks = 0;
  other.onClick.Add([&] { ++clicks; });
  // This release ends a press that began on the old button. The new button never saw it go down,
  // so it must not count a click.
  Up({150, 150});
  EXPECT_EQ(clicks, 0);
  input.Tap({150, 150});
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, ClickDestroyingTheCanvasContentIsSafe) {
  // Added after the logging listener, so the click is logged first and then destroys the button
  // from inside its own event.
  button->onClick.Add([this] { Destroy(button->element()); });
  input.Tap({150, 150});
  loop.Step(0.1);
  // The button is gone by now and the tap falls on the back. The log therefore still holds the one
  // click from before.
  input.Tap({150, 150});
  EXPECT_THAT(log, ElementsAre("sound", "click"));
}

// Writes down each surface event as its kind, the pixel x and the press target's name. Without a
// target the name is left out, as in "down 250".
class SurfaceRecorder : public InputSurface {
public:
  std::vector<std::string> seen;
  void OnSurfaceDown(const PointerData& d) override { Log("down", d); }
  void OnSurfaceDrag(const PointerData& d) override { Log("drag", d); }
  void OnSurfaceUp(const PointerData& d) override { Log("up", d); }

private:
  void Log(const char* what, const PointerData& d) {
    // The cast drops any fraction of the pixel. The target can be null, so it is tested before its
    // name is read.
    seen.push_back(std::string(what) + " " + std::to_string(static_cast<int>(d.pixelPosition.x)) +
                   (d.pressTarget ? " on " + d.pressTarget->name() : ""));
  }
};

TEST_F(ButtonTest, SurfaceSeesEveryPointerEvent) {
  // The surface is the topmost sibling and covers the canvas, but it has no image, so the button
  // under it still gets its press and click.
  auto& surface = Box(canvas, "surface", {0, 0, 720, 1280}).AddComponent<SurfaceRecorder>();
  Down({150, 150});
  DragTo({160, 150});
  Up({160, 150});
  // The back is hit here but handles no presses, so the event carries no press target and the
  // surface logs no name.
  Down({500, 500});
  Up({500, 500});
  // Pixel x is half the unit x at scale 0.5.
  EXPECT_THAT(surface.seen, ElementsAre("down 75 on button", "drag 80 on button", "up 80 on button",
                                        "down 250", "up 250"));
  EXPECT_EQ(log.size(), 2u);
}

class ToggleTest : public InputTest {
protected:
  // Builds a 100 x 100 toggle with a Checkmark child in place before the component is added. The
  // listener copies the name, because the parameter is gone by the time a value changes.
  Toggle& MakeToggle(Element& parent, std::string name, float x) {
    Element& box = ImageBox(parent, name, {x, 100, 100, 100});
    Box(box, "Checkmark", {0, 0, 50, 50});
    Toggle& toggle = box.AddComponent<Toggle>();
    toggle.onValueChanged.Add(
        [this, name](bool on) { log.push_back(name + (on ? " on" : " off")); });
    return toggle;
  }
  std::vector<std::string> log;
};

TEST_F(ToggleTest, GroupKeepsOneOn) {
  auto& group = canvas.AddComponent<ToggleGroup>();
  Toggle& a = MakeToggle(canvas, "a", 0);
  Toggle& b = MakeToggle(canvas, "b", 200);
  Toggle& c = MakeToggle(canvas, "c", 400);
  for (Toggle* t : {&a, &b, &c})
    t->SetGroup(&group);
  // Turned on after joining, so the group already knows a as the active toggle when b is tapped.
  a.SetIsOn(true);
  log.clear();

  input.Tap(b.element());
  // The toggle that loses its place reports first, then the one that was tapped.
  EXPECT_THAT(log, ElementsAre("a off", "b on"));
  EXPECT_FALSE(a.element().Find("Checkmark")->activeSelf());
  EXPECT_TRUE(b.element().Find("Checkmark")->activeSelf());
  log.clear();
  input.Tap(b.element()); // the one that is on stays on
  EXPECT_TRUE(b.isOn());
  EXPECT_THAT(log, IsEmpty());

  // Setting quietly still obeys the group: b goes off as c comes on, and neither of them tells its
  // listeners.
  c.SetIsOnWithoutNotify(true);
  EXPECT_THAT(log, IsEmpty());
  EXPECT_EQ(group.ActiveToggle(), &c);
  EXPECT_FALSE(b.isOn());

  // With this set, tapping the active toggle switches it off and the group is left with none, so
  // ActiveToggle gives null.
  group.allowSwitchOff = true;
  input.Tap(c.element());
  EXPECT_THAT(log, ElementsAre("c off"));
  EXPECT_EQ(group.ActiveToggle(), nullptr);
}

TEST_F(ToggleTest, InstancesJoinTheirOwnGroup) {
  Element& row = Box(canvas.templates(), "row", {0, 0, 720, 300});
  row.AddComponent<ToggleGroup>();
  Toggle& first = MakeToggle(row, "x", 0);
  // The template's toggles are not put in a group by hand. This flag makes the toggles of a copy
  // join the group on the row copied with them.
  first.joinParentGroup = true;
  first.SetIsOnWithoutNotify(true);
  MakeToggle(row, "y", 200).joinParentGroup = true;
  canvas.RegisterTemplate("row", row);
  Element* one = canvas.Instantiate("row", canvas);
  Element* two = canvas.Instantiate("row", canvas);
  ASSERT_TRUE(one && two);
  auto* groupOne = one->GetComponent<ToggleGroup>();
  ASSERT_EQ(groupOne->toggles().size(), 2u);
  EXPECT_EQ(groupOne->ActiveToggle(), one->Find("x")->GetComponent<Toggle>());
  // Both copies start with x on. Turning on y in the second must not switch off x in the first, as
  // it would if they shared a group.
  two->Find("y")->GetComponent<Toggle>()->SetIsOn(true);
  EXPECT_EQ(groupOne->ActiveToggle(), one->Find("x")->GetComponent<Toggle>());
  EXPECT_THAT(log, ElementsAre()); // instances have no listeners of the template's
  // The toggles that go away must leave only their own group, so the first one still counts two.
  Destroy(*two);
  loop.Step(0.1);
  EXPECT_EQ(groupOne->toggles().size(), 2u);
}

class DropdownTest : public InputTest {
protected:
  // The box covers 100..500 by 800..900 and its list hangs below, at 500..800. With three rows of
  // 100 the third takes 500..600, so (300, 550) is its middle.
  DropdownTest() {
    ImageBox(canvas, "back", {0, 0, 720, 1280});
    Element& box = ImageBox(canvas, "dropdown", {100, 800, 400, 100});
    Box(box, "Label", {0, 0, 400, 100}).AddComponent<Text>();
    // The list opens below the box: 400 x 300 with rows of 100.
    Element& list = ImageBox(box, "Template", {0, -300, 400, 300});
    Element& content = Box(list, "Content", {0, 0, 400, 300});
    // Content hangs from the top edge of the list and stretches with its width, so a sizeDelta.x
    // of 0 means the full 400.
    content.SetAnchors({0, 1}, {1, 1});
    content.pivot = {0.5f, 1};
    content.anchoredPosition = {};
    content.sizeDelta = {0, 300};
    Element& item = ImageBox(content, "Item", {0, 0, 400, 100});
    item.SetAnchors({0, 1}, {1, 1});
    item.sizeDelta = {0, 100};
    Box(item, "Label", {0, 0, 400, 100}).AddComponent<Text>();
    Box(item, "Checkmark", {0, 0, 50, 50});
    list.SetActive(false);
    dropdown = &box.AddComponent<Dropdown>();
    dropdown->options = {"Alpha", "Beta", "Gamma"};
    // options is a plain field, so assigning it changes nothing on screen. This call brings the
    // caption up to date with the current value.
    dropdown->RefreshShownValue();
    dropdown->onValueChanged.Add([this](int value) { raised.push_back(value); });
  }
  std::string Caption() const {
    return dropdown->element().Find("Label")->GetComponent<Text>()->text;
  }

  Dropdown* dropdown;
  std::vector<int> raised;
};

TEST_F(DropdownTest, ChoosingClosesAndRaisesOnce) {
  EXPECT_EQ(Caption(), "Alpha");
  input.Tap(dropdown->element());
  ASSERT_TRUE(dropdown->expanded());
  Element* list = dropdown->list();
  ASSERT_NE(list, nullptr);
  // Rows are named after their index and text, which lets the test find one by path.
  Element* row = list->Find("Content/Item 2: Gamma");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->GetComponentInChildren<Text>()->text, "Gamma");
  EXPECT_TRUE(list->Find("Content/Item 0: Alpha/Checkmark")->activeSelf());
  EXPECT_FALSE(row->Find("Checkmark")->activeSelf());
  // Rows stack down from the top of the template's place: the third is 200..300 below it.
  EXPECT_EQ(HitName({300, 550}), "Item 2: Gamma");

  input.Tap({300, 550});
  EXPECT_THAT(raised, ElementsAre(2));
  EXPECT_EQ(dropdown->value(), 2);
  EXPECT_EQ(Caption(), "Gamma");
  EXPECT_FALSE(dropdown->expanded());
  // expanded() turns false at once, but the shade and the list are removed at the end of the
  // frame. Until then they could still be found and hit.
  loop.Step(0.1);
  EXPECT_EQ(canvas.Find("Dropdown Shade"), nullptr);
  EXPECT_EQ(HitName({300, 550}), "back");
}

TEST_F(DropdownTest, ClosingWithoutChoiceAndQuietSetting) {
  dropdown->SetValueWithoutNotify(1);
  EXPECT_EQ(Caption(), "Beta");
  // There are three options, so 7 becomes index 2.
  dropdown->SetValue(7); // clamped to the last
  EXPECT_EQ(dropdown->value(), 2);
  // Forgets what SetValue raised, so that the check below covers just the two ways of closing that
  // change nothing.
  raised.clear();

  input.Tap(dropdown->element());
  input.Tap({650, 100}); // the shade, outside the list
  EXPECT_FALSE(dropdown->expanded());
  input.Tap(dropdown->element());
  input.Tap({300, 550}); // the chosen row again
  EXPECT_THAT(raised, IsEmpty());
  loop.Step(0.1);
  // Closing when the dropdown goes away.
  input.Tap(dropdown->element());
  // A dropdown that becomes inactive has to take its list along, because the shade hangs under the
  // canvas and would stay behind.
  dropdown->element().SetActive(false);
  EXPECT_FALSE(dropdown->expanded());
  loop.Step(0.1);
  EXPECT_EQ(canvas.Find("Dropdown Shade"), nullptr);
}

TEST_F(DropdownTest, ListDestroyedByOthers) {
  input.Tap(dropdown->element());
  // Removes the open list behind the dropdown's back. The dropdown has to notice, or it would go
  // on counting as open and the next tap could not open it.
  Destroy(*canvas.Find("Dropdown Shade"));
  loop.Step(0.1);
  EXPECT_FALSE(dropdown->expanded());
  input.Tap(dropdown->element());
  EXPECT_TRUE(dropdown->expanded());
}

class InputFieldTest : public InputTest {
protected:
  InputFieldTest() {
    ImageBox(canvas, "back", {0, 0, 720, 1280});
    Element& box = ImageBox(canvas, "field", {100, 100, 400, 100});
    Box(box, "Text", {0, 0, 400, 100}).AddComponent<Text>();
    Box(box, "Placeholder", {0, 0, 400, 100}).AddComponent<Text>("Name");
    field = &box.AddComponent<InputField>();
    field->onValueChanged.Add([this](const std::string& t) { changes.push_back(t); });
    field->onEndEdit.Add([this](const std::string& t) { ended.push_back(t); });
  }
  // What is drawn, not the field's value: while the field is focused it can include the caret, as
  // in "Жуё|к".
  std::string Shown() const { return field->element().Find("Text")->GetComponent<Text>()->text; }
  bool PlaceholderShown() const { return field->element().Find("Placeholder")->activeSelf(); }

  InputField* field;
  std::vector<std::string> changes;
  std::vector<std::string> ended;
};

TEST_F(InputFieldTest, TypingEditingAndEndingTheEdit) {
  EXPECT_TRUE(PlaceholderShown());
  Type(TextInputKind::Characters, "ignored");
  EXPECT_EQ(field->text(), "");
  input.Tap(field->element());
  ASSERT_TRUE(field->isFocused());
  EXPECT_EQ(input.focus(), field);

  // These letters take two bytes each in UTF-8. Typing, deleting and moving must therefore work by
  // whole letters, or the later steps would cut one in half.
  Type(TextInputKind::Characters, "Жук");
  Type(TextInputKind::Characters, "a\nb");
  // The line break in "a\nb" is dropped and the rest is kept.
  EXPECT_EQ(field->text(), "Жукab");
  EXPECT_FALSE(PlaceholderShown());
  Type(TextInputKind::Backspace);
  Type(TextInputKind::Backspace);
  EXPECT_EQ(field->text(), "Жук");
  // Steps over one letter, so the next one goes in before the last: "Жук" becomes "Жуёк", with the
  // caret behind the new letter.
  Type(TextInputKind::Left);
  Type(TextInputKind::Characters, "ё");
  EXPECT_EQ(field->text(), "Жуёк");
  EXPECT_EQ(Shown(), "Жуё|к");
  // Long enough for the caret to enter its hidden phase, so the shown text equals the value for
  // now.
  loop.Step(InputField::kCaretBlink + 0.1);
  EXPECT_EQ(Shown(), "Жуёк");
  Type(TextInputKind::Home);
  Type(TextInputKind::Delete);
  EXPECT_EQ(field->text(), "уёк");
  // One event per edit, carrying the whole new text. Left and Home move the caret without changing
  // anything, so they are missing here.
  EXPECT_THAT(changes, ElementsAre("Жук", "Жукab", "Жукa", "Жук", "Жуёк", "уёк"));

  Type(TextInputKind::Enter);
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(input.focus(), nullptr);
  EXPECT_EQ(Shown(), "уёк");
  Type(TextInputKind::Characters, "x");
  EXPECT_THAT(ended, ElementsAre("уёк"));

  // A press elsewhere ends the edit too; one on the field itself keeps it.
  input.Tap(field->element());
  input.Tap(field->element());
  EXPECT_TRUE(field->isFocused());
  input.Tap({600, 600});
  EXPECT_FALSE(field->isFocused());
  EXPECT_THAT(ended, ElementsAre("уёк", "уёк"));
}

TEST_F(InputFieldTest, LimitAndFocusMovingBetweenFields) {
  field->characterLimit = 3;
  // The limit cuts text set from code too, and the event reports the shortened text.
  field->SetText("abcdef");
  EXPECT_EQ(field->text(), "abc");
  field->SetTextWithoutNotify("ä");
  EXPECT_THAT(changes, ElementsAre("abc"));
  field->Focus();
  // The limit counts letters, not bytes: "ä" is one, so two of the three typed letters fit
  // although the result is four bytes long.
  Type(TextInputKind::Characters, "bcd");
  EXPECT_EQ(field->text(), "äbc");

  Element& box = ImageBox(canvas, "other", {100, 300, 400, 100});
  // This field has neither a Text nor a Placeholder child, so focusing it also shows that it can
  // do without them.
  auto& other = box.AddComponent<InputField>();
  input.Tap(box);
  EXPECT_TRUE(other.isFocused());
  EXPECT_FALSE(field->isFocused());
  EXPECT_THAT(ended, ElementsAre("äbc"));
  // A focused field that goes away gives the focus up quietly.
  box.SetActive(false);
  EXPECT_EQ(input.focus(), nullptr);
}

// A viewport of 200 x 200 on content 600 tall, so the offset runs from 0 at the top to 600 - 200 =
// 400 at the end. It grows as the content moves up.
class ScrollViewTest : public InputTest {
protected:
  ScrollViewTest() {
    ImageBox(canvas, "back", {0, 0, 720, 1280});
    Element& viewport = ImageBox(canvas, "viewport", {100, 100, 200, 200});
    Element& content = Box(viewport, "Content", {0, 0, 200, 600});
    content.SetAnchors({0, 1}, {1, 1});
    content.pivot = {0.5f, 1};
    content.anchoredPosition = {};
    content.sizeDelta = {0, 600};
    // Rows of 100 from the content's top; the first two are in view.
    for (int i = 0; i < 6; ++i) {
      Element& row = ImageBox(content, "row " + std::to_string(i), {0, 0, 200, 100});
      row.SetAnchors({0, 1}, {1, 1});
      row.pivot = {0.5f, 1};
      row.anchoredPosition = {0, -100.0f * static_cast<float>(i)};
      row.sizeDelta = {0, 100};
      row.AddComponent<Button>().onClick.Add([this, i] { clicked.push_back(i); });
    }
    // Added last, when Content and its rows are already there.
    scroll = &viewport.AddComponent<ScrollView>();
  }
  float Y() const { return scroll->ContentPosition().y; }

  ScrollView* scroll;
  std::vector<int> clicked;
};

TEST_F(ScrollViewTest, DragAndWheelStayClamped) {
  struct Case {
    const char* name;
    float start;
    float dragBy; // upwards, in units; 0 for a wheel turn
    float notches;
    float expected;
  };
  // One notch moves 40 units. From 390 a notch down would reach 430, which is held at 400, and a
  // drag of 900 from the top ends there as well.
  const Case cases[] = {
      {"drag up", 0, 100, 0, 100},
      {"drag past the end", 0, 900, 0, 400},
      {"drag down at the top", 0, -100, 0, 0},
      {"drag down", 300, -50, 0, 250},
      {"wheel down", 0, 0, -1, 40},
      {"wheel up at the top", 0, 0, 2, 0},
      {"wheel down at the end", 390, 0, -1, 400},
  };
  for (const Case& c : cases) {
    scroll->SetContentPosition({0, c.start});
    if (c.dragBy != 0)
      input.Drag({200, 150}, {200, 150 + c.dragBy}, 8);
    else
      Wheel({200, 150}, c.notches);
    EXPECT_FLOAT_EQ(Y(), c.expected) << c.name;
  }
  EXPECT_THAT(clicked, IsEmpty()); // drags over the rows never click them
  Wheel({600, 150}, -1);           // not over the viewport
  EXPECT_FLOAT_EQ(Y(), 400);
  // Both axes are clamped. The content is as wide as the viewport, so x has no room to move and
  // goes back to 0.
  scroll->SetContentPosition({30, -100});
  EXPECT_EQ(scroll->ContentPosition(), (Vec2{0, 0}));
}

TEST_F(ScrollViewTest, RowsAreClickedOnlyInView) {
  input.Tap({200, 250}); // row 0
  scroll->SetContentPosition({0, 100});
  input.Tap({200, 250}); // row 1 has moved up into this place
  // Scrolled by 100, row 3 lies at 0..100 and row 0 at 300..400, while the viewport shows
  // 100..300. Rows outside it must not take presses even though their rectangles are there.
  input.Tap({200, 80});  // row 3's place below the viewport
  input.Tap({200, 320}); // row 0's place above it
  EXPECT_THAT(clicked, ElementsAre(0, 1));
  // Content that shrank to less than the viewport goes back to the top.
  scroll->content()->sizeDelta.y = 100;
  loop.Step(0.1);
  EXPECT_FLOAT_EQ(Y(), 0);
}

} // namespace
} // namespace durak
