// Picker, radio group, shadow, backdrop and text-fitted content.

#include "effects/layout_helpers.h"

#include "effects/tweens.h"
#include "effects_fixture.h"
#include "platform/image.h"
#include "platform/input.h"
#include "platform/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace durak {
namespace {

// Counts activations, to see an element hidden and shown again.
class EnableCounter : public Cloneable<EnableCounter> {
public:
  int enables = 0;

protected:
  void OnEnable() override { ++enables; }
};

// The tree is picker > viewport > content, and the checker sits in the content beside the items.
// It is created ahead of them and is never put in Buttonslist, so it takes up no index.
class PickerTest : public EffectsTest {
protected:
  Element& picker = canvas.AddChild("picker");
  Element& viewport = picker.AddChild("viewport");
  Element& content = viewport.AddChild("content");
  Element& checker = content.AddChild("checker");
  EnableCounter& checkerEnables = checker.AddComponent<EnableCounter>();
  std::vector<int> notified;

  // Items 100 wide, 10 apart, in a viewport 400 wide in the middle of the canvas (160..560);
  // the content and the items hang from their left edges, as a horizontal scroll view's do.
  SelectedScroll& Make(int items) {
    // The picker stays inactive while it is wired, so the activation at the end finds the item
    // list, the checker and the scroll view complete. Activating earlier would run it with an
    // empty list.
    picker.SetActive(false);
    viewport.sizeDelta = {400, 150};
    ScrollView& view = viewport.AddComponent<ScrollView>();
    view.contentPath = "content";
    view.horizontal = true;
    view.vertical = false;
    LeftEdged(content);
    content.sizeDelta = {0, 150};
    auto& scroll = picker.AddComponent<SelectedScroll>();
    for (int i = 0; i < items; ++i) {
      Element& item = content.AddChild("item" + std::to_string(i));
      LeftEdged(item);
      // With the left-edge pivot this is the item's left side: item 1 spans 110..210 in the
      // content.
      item.anchoredPosition = {110.0f * static_cast<float>(i), 0};
      item.sizeDelta = {100, 150};
      // An item's place in this list is the index that the selecting calls take and onSelected
      // reports.
      scroll.Buttonslist.push_back(&item);
    }
    scroll.Checker = &checker;
    scroll.Scroll = &view;
    scroll.onSelected.Add([this](int index) { notified.push_back(index); });
    picker.SetActive(true);
    return scroll;
  }
  // Anchors and pivot all lie on the middle of the left side, so anchoredPosition.x is the
  // distance from the parent's left edge to this element's left edge. The positions in the tests
  // rely on that.
  static void LeftEdged(Element& e) {
    e.SetAnchors({0, 0.5f}, {0, 0.5f});
    e.pivot = {0, 0.5f};
  }
};

TEST_F(PickerTest, ContentIsAsWideAsItsItemsOrTheViewport) {
  Make(2);
  // Two items end at 210, and 10 more makes 220. That is less than the viewport's 400, so the
  // viewport's width is taken.
  EXPECT_EQ(content.sizeDelta, (Vec2{400, 150}));
}

TEST_F(PickerTest, TheFirstItemOfANarrowContentLeavesItAtZero) {
  SelectedScroll& scroll = Make(2);
  // Starts away from 0, so a picker that did nothing would fail. Centring item 0 (centre 50) would
  // ask for 200 - 50 = 150, which would pull the content off the viewport's left edge; 0 is the
  // upper limit.
  content.anchoredPosition = {-30, 0};
  scroll.Selecter(0);
  Run(1);
  EXPECT_EQ(content.anchoredPosition, (Vec2{0, 0}));
  EXPECT_EQ(notified, std::vector<int>{0});

  // Content narrower than the viewport (the viewport grew since) lands at 0 too, here at once
  // as the picker is hidden.
  picker.SetActive(false);
  // Now centring item 1 (centre 160) asks for 200 - 160 = 40, and lining up the right ends asks
  // for 400 - 250 = 150. Both are above 0, so 0 must still win.
  content.sizeDelta.x = 250;
  scroll.SelecterOnWithoutNotify(1);
  EXPECT_EQ(content.anchoredPosition, (Vec2{0, 0}));
}

TEST_F(PickerTest, TheLastItemScrollsNoFurtherThanTheRightEnd) {
  SelectedScroll& scroll = Make(8);
  // The last item ends at 770 + 100; with 10 more the content is 880 wide.
  EXPECT_EQ(content.sizeDelta.x, 880);
  // Centring item 7 (centre 820) would need 200 - 820 = -620. The right end of the content reaches
  // the viewport's right edge sooner, at 400 - 880 = -480.
  scroll.SelecterOnWithoutNotify(7);
  // Two frames in, the content must be strictly between both ends: an active picker scrolls over
  // several frames instead of jumping.
  Run(kFrame * 2);
  EXPECT_LT(content.anchoredPosition.x, 0);
  EXPECT_GT(content.anchoredPosition.x, -480);
  Run(1);
  EXPECT_EQ(content.anchoredPosition.x, -480);
  EXPECT_TRUE(notified.empty());
}

TEST_F(PickerTest, AMiddleItemIsCentred) {
  SelectedScroll& scroll = Make(8);
  // The expected place lies between -480 and 0, so neither end of the content limits it.
  scroll.SelecterOnWithoutNotify(3);
  Run(1);
  // Item 3 spans 330..430: its centre 380 goes to the viewport's middle, 200.
  EXPECT_EQ(content.anchoredPosition.x, -180);
}

TEST_F(PickerTest, AnIndexPastTheLastMarksTheFirst) {
  SelectedScroll& scroll = Make(3);
  // Marks item 1 first, so that going back to the first item is a visible change of the checker's
  // position.
  scroll.SelecterOnWithoutNotify(1);
  EXPECT_EQ(checker.anchoredPosition, (Vec2{110, 0}));
  const int enables = checkerEnables.enables;
  scroll.SelecterOnWithoutNotify(3);
  EXPECT_EQ(checker.anchoredPosition, (Vec2{0, 0}));
  // One selection hides and shows the checker exactly once, which restarts whatever runs on its
  // activation. Index 3 is one past the last of three items and falls back to item 0.
  EXPECT_EQ(checkerEnables.enables, enables + 1);
}

TEST_F(PickerTest, ATapOnAnItemSelectsIt) {
  SelectedScroll& scroll = Make(8);
  // This tap goes through the input system, so the item must really be reachable: item 2 spans
  // 220..320 in the content, which is 380..480 on the canvas, inside the viewport.
  InputSystem::Of(canvas).Tap(*scroll.Buttonslist[2]);
  EXPECT_EQ(notified, std::vector<int>{2});
  EXPECT_EQ(checker.anchoredPosition, (Vec2{220, 0}));
  // Item 5 (710..810) lies beyond the viewport's right edge: a tap there reaches nothing.
  InputSystem::Of(canvas).Tap({760, 640});
  EXPECT_EQ(notified, std::vector<int>{2});
}

TEST_F(PickerTest, ADragAcrossTheItemsScrollsWithoutSelecting) {
  Make(8);
  // The press lands on item 3 (500 - 160 = 340 in the content). The content follows the finger, so
  // the release is over item 3 as well, and still must not count as a tap.
  InputSystem::Of(canvas).Drag({500, 640}, {300, 640});
  EXPECT_TRUE(notified.empty());
  EXPECT_EQ(content.anchoredPosition, (Vec2{-200, 0}));
  // Dragged on past the end, it stops at the last item.
  InputSystem::Of(canvas).Drag({500, 640}, {100, 640});
  // Another 400 to the left would give -600, but the limit is 400 - 880 = -480.
  EXPECT_EQ(content.anchoredPosition, (Vec2{-480, 0}));
}

TEST_F(PickerTest, InactiveOrDeactivatedScrollsLandAtOnce) {
  SelectedScroll& scroll = Make(8);
  scroll.SelecterOnWithoutNotify(7);
  Run(kFrame);
  // After one frame the scroll is still under way. Deactivation finishes it at its target, so a
  // picker that is shown again is not left half scrolled.
  picker.SetActive(false);
  EXPECT_EQ(content.anchoredPosition.x, -480);
  // On an inactive picker no frames would carry the scroll, so the position is set within the
  // call.
  scroll.RunAnimeContent({-100, 0});
  EXPECT_EQ(content.anchoredPosition, (Vec2{-100, 0}));
}

// Three toggles under one group, each with its own mark and layer. The vectors run parallel: entry
// i of marks and layers belongs to toggle i of the controller.
class ToggleTest : public EffectsTest {
protected:
  Element& group = canvas.AddChild("gametype");
  std::vector<Element*> marks;
  std::vector<EnableCounter*> layers;
  std::vector<int> notified;

  TogglesController& Make() {
    // As with the picker, the toggles are filled in before the group is activated, so the
    // controller starts with its full list.
    group.SetActive(false);
    auto& controller = group.AddComponent<TogglesController>();
    for (int i = 0; i < 3; ++i) {
      Element& item = group.AddChild("toggle" + std::to_string(i));
      auto& toggle = item.AddComponent<ToggleSingle>();
      Element& mark = item.AddChild("check");
      Element& layer = item.AddChild("layer");
      // The counter sits on the layer itself, so it goes up each time that layer is shown again.
      layers.push_back(&layer.AddComponent<EnableCounter>());
      toggle.checkmark = &mark;
      toggle.LayerAffect = &layer;
      marks.push_back(&mark);
      controller.toggles.push_back(&toggle);
    }
    controller.onValueChanged.Add([this](int index) { notified.push_back(index); });
    group.SetActive(true);
    return controller;
  }
  // Clicks the button directly, without a hit test, as the items are given no size or place. The
  // fixture adds no Button, so one must have been put on the item by the time the group is active.
  // Child i is toggle i because both are added in the same loop.
  void Tap(size_t i) { group.Child(i).GetComponent<Button>()->Click(); }
  std::vector<bool> Marks() {
    std::vector<bool> on;
    for (Element* mark : marks)
      on.push_back(mark->activeSelf());
    return on;
  }
};

TEST_F(ToggleTest, ATapNotifiesAndMarksOnlyThatToggle) {
  TogglesController& controller = Make();
  Tap(1);
  EXPECT_EQ(notified, std::vector<int>{1});
  EXPECT_EQ(Marks(), (std::vector<bool>{false, true, false}));
  EXPECT_TRUE(controller.toggles[1]->IsOn);
  EXPECT_FALSE(controller.toggles[0]->IsOn);
  // The second tap has to clear mark 1 as well as set mark 2.
  Tap(2);
  EXPECT_EQ(Marks(), (std::vector<bool>{false, false, true}));
}

TEST_F(ToggleTest, TappingTheToggleThatIsOnNotifiesAgainAndReshowsItsLayer) {
  Make();
  Tap(0);
  // Read after the first tap, so that only the second tap's effect is counted.
  const int enables = layers[0]->enables;
  Tap(0);
  // Index 0 is reported twice: listeners also hear a tap that changes nothing, and have to cope
  // with the repeat.
  EXPECT_EQ(notified, (std::vector<int>{0, 0}));
  EXPECT_EQ(layers[0]->enables, enables + 1);
  EXPECT_EQ(Marks(), (std::vector<bool>{true, false, false}));
}

TEST_F(ToggleTest, SetValueWithoutNotifyOnlyMarks) {
  TogglesController& controller = Make();
  controller.SetValueWithoutNotify(2);
  EXPECT_TRUE(notified.empty());
  EXPECT_EQ(Marks(), (std::vector<bool>{false, false, true}));
  // A toggle may have no mark. Toggle 0 still becomes the one that is on and mark 2 is still
  // cleared, so all three marks end up off.
  controller.toggles[0]->checkmark = nullptr;
  controller.SetValueWithoutNotify(0);
  EXPECT_TRUE(controller.toggles[0]->IsOn);
  EXPECT_EQ(Marks(), (std::vector<bool>{false, false, false}));
}

// The panel stands between two siblings, so the tests can read from the child order where a shadow
// or backdrop was inserted and that it was removed again.
class PanelTest : public EffectsTest {
protected:
  Element& screen = canvas.AddChild("screen");
  Element& before = screen.AddChild("before");
  Element& panel = screen.AddChild("panel");
  Element& after = screen.AddChild("after");

  // The templates are registered before a panel is activated, since the shadow and the backdrop
  // are made on activation. The instances appear under the element names "shadow" and "block", not
  // under the registered names.
  void SetUp() override {
    Element& shadow = canvas.templates().AddChild("shadow");
    shadow.AddComponent<Image>();
    canvas.RegisterTemplate("prefShadowBG", shadow);
    Element& block = canvas.templates().AddChild("block");
    block.AddComponent<Image>();
    canvas.RegisterTemplate("prefBlockBG", block);
    // The screen is off the canvas origin, so a backdrop that merely filled its parent would miss
    // the canvas corners.
    screen.anchoredPosition = {40, -60};
    panel.SetAnchors({0.2f, 0.3f}, {0.8f, 0.6f});
    panel.pivot = {0, 1};
    panel.sizeDelta = {-20, 30};
    panel.anchoredPosition = {15, 25};
    panel.localScale = {2, 2};
    // Each test adds its component and sets its options first, and then activates the panel.
    panel.SetActive(false);
  }
  // Names in child order. An element directly before "panel" in this list is the one directly
  // behind it.
  std::vector<std::string> Siblings() const {
    std::vector<std::string> names;
    for (size_t i = 0; i < screen.ChildCount(); ++i)
      names.push_back(screen.Child(i).name());
    return names;
  }
};

TEST_F(PanelTest, ShadowSitsDirectlyBehindThePanelInItsShape) {
  auto& shadow = panel.AddComponent<ShadowBG>();
  panel.SetActive(true);
  // Stops the test here if no shadow was made, as the lines below go through the pointer.
  ASSERT_NE(shadow.pl, nullptr);
  EXPECT_EQ(Siblings(), (std::vector<std::string>{"before", "shadow", "panel", "after"}));
  EXPECT_EQ(shadow.pl->anchorMin, panel.anchorMin);
  EXPECT_EQ(shadow.pl->anchorMax, panel.anchorMax);
  EXPECT_EQ(shadow.pl->pivot, panel.pivot);
  EXPECT_EQ(shadow.pl->sizeDelta, panel.sizeDelta);
  EXPECT_EQ(shadow.pl->anchoredPosition, panel.anchoredPosition);
  // The panel is scaled by 2, but the shadow keeps a scale of 1.
  EXPECT_EQ(shadow.pl->localScale, (Vec2{1, 1}));

  panel.sizeDelta = {5, 6};
  panel.anchoredPosition = {7, 8};
  // Size and position are carried over by two separate calls, so whoever changes both on the panel
  // has to make both.
  shadow.UpdateSize();
  shadow.UpdatePosition();
  EXPECT_EQ(shadow.pl->sizeDelta, (Vec2{5, 6}));
  EXPECT_EQ(shadow.pl->anchoredPosition, (Vec2{7, 8}));

  panel.SetActive(false);
  // The shadow is looked for one frame after the panel closes, so its removal need not be finished
  // within SetActive.
  Run(kFrame);
  EXPECT_EQ(Siblings(), (std::vector<std::string>{"before", "panel", "after"}));
}

TEST_F(PanelTest, AKeptShadowIsReusedAndStaysBehind) {
  auto& shadow = panel.AddComponent<ShadowBG>();
  // With this set the shadow outlives the deactivation. The same element must come back, without a
  // second one beside it.
  shadow.dontdestroy = true;
  panel.SetActive(true);
  Element* first = shadow.pl;
  panel.SetActive(false);
  Run(kFrame);
  panel.SetActive(true);
  EXPECT_EQ(shadow.pl, first);
  EXPECT_EQ(Siblings(), (std::vector<std::string>{"before", "shadow", "panel", "after"}));
}

TEST_F(PanelTest, BackdropCoversTheScreenBehindThePanelAndFadesIn) {
  auto& block = panel.AddComponent<BlockBG>();
  block.color = {0, 0, 0, 0.5f};
  panel.SetActive(true);
  ASSERT_NE(block.pl, nullptr);
  EXPECT_EQ(Siblings(), (std::vector<std::string>{"before", "block", "panel", "after"}));
  // Corner 0 is the lowest x and y and corner 2 the highest: the backdrop must span the whole 720
  // x 1280 canvas although its parent is shifted.
  const auto corners = block.pl->WorldCorners();
  EXPECT_NEAR(corners[0].x, 0, 1e-3);
  EXPECT_NEAR(corners[0].y, 0, 1e-3);
  EXPECT_NEAR(corners[2].x, 720, 1e-3);
  EXPECT_NEAR(corners[2].y, 1280, 1e-3);
  EXPECT_EQ(block.pl->GetComponent<Image>()->color, (Color{0, 0, 0, 0.5f}));
  // The template holds only an Image, so the fade group was added to the instance.
  auto* group = block.pl->GetComponent<FadeGroup>();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->alpha, 0);
  // Three frames of 0.125 s are enough for the whole fade.
  Run(0.375);
  EXPECT_EQ(group->alpha, 1);
}

TEST_F(PanelTest, ABackdropThatClosesWithTheObjectClosesThePanelOnATap) {
  auto& block = panel.AddComponent<BlockBG>();
  block.closeWithObject = true;
  panel.SetActive(true);
  // Faded in, the backdrop takes a tap that misses the panel.
  Run(0.375);
  InputSystem::Of(canvas).Tap({10, 10});
  EXPECT_FALSE(panel.activeSelf());
  Run(kFrame);
  EXPECT_EQ(Siblings(), (std::vector<std::string>{"before", "panel", "after"}));
}

TEST_F(PanelTest, ABackdropGoesWithThePanelAndIsNeverDoubled) {
  auto& block = panel.AddComponent<BlockBG>();
  panel.SetActive(true);
  // Without closeWithObject the backdrop has no button, so a tap on it does not close the panel.
  EXPECT_EQ(block.pl->GetComponent<Button>(), nullptr);
  panel.SetActive(false);
  Run(kFrame);
  EXPECT_EQ(Siblings(), (std::vector<std::string>{"before", "panel", "after"}));
  // On, off and on again with no frame between: the first backdrop may still be waiting for
  // removal when the second is made. After one frame a single "block" must be left.
  panel.SetActive(true);
  panel.SetActive(false);
  panel.SetActive(true);
  Run(kFrame);
  EXPECT_EQ(Siblings(), (std::vector<std::string>{"before", "block", "panel", "after"}));
}

TEST_F(PanelTest, AnInstanceOfAPanelMakesItsOwnShadowAndBackdrop) {
  auto& shadow = panel.AddComponent<ShadowBG>();
  auto& block = panel.AddComponent<BlockBG>();
  block.closeWithObject = true;
  // The panel is active when it becomes a template, so it already has a shadow and a backdrop. A
  // copy that kept those pointers would share them with the original.
  panel.SetActive(true);
  canvas.RegisterTemplate("dialog", panel);
  Element* copy = canvas.Instantiate("dialog", screen);
  ASSERT_NE(copy, nullptr);
  auto* copyShadow = copy->GetComponent<ShadowBG>();
  auto* copyBlock = copy->GetComponent<BlockBG>();
  ASSERT_NE(copyShadow->pl, nullptr);
  EXPECT_NE(copyShadow->pl, shadow.pl);
  EXPECT_NE(copyBlock->pl, block.pl);
  // The copy's backdrop closes the copy only.
  Run(0.375);
  // Both backdrops cover this point. The tap reaches the copy's, which also shows that
  // closeWithObject was carried over to the copy.
  InputSystem::Of(canvas).Tap({10, 10});
  EXPECT_FALSE(copy->activeSelf());
  EXPECT_TRUE(panel.activeSelf());
}

// Every character 10 units wide, lines 20 apart.
class FixedMetrics : public FontMetrics {
public:
  // The width comes from the byte count, which equals the character count for the ASCII text used
  // here.
  float TextWidth(std::string_view utf8, float, bool) override {
    return 10.0f * static_cast<float>(utf8.size());
  }
  float LineHeight(float, bool) override { return 20; }
};

TEST_F(EffectsTest, TextFittedContentTakesTheTextsHeightAfterASecond) {
  FixedMetrics metrics;
  Element& view = canvas.AddChild("help");
  view.sizeDelta = {100, 300};
  Element& content = view.AddChild("content");
  content.SetActive(false);
  content.SetAnchors({0, 1}, {1, 1});
  content.sizeDelta = {0, 50};
  content.anchoredPosition = {0, 120};
  // 27 characters make 270 units in a view 100 wide. That takes at least three lines of 20, so the
  // fitted height must pass the old 50.
  auto& text = content.AddComponent<Text>("one two three four five six");
  auto& fit = content.AddComponent<AutoResizeContentForText>();
  fit.TextComponent = &text;
  fit.metrics = &metrics;
  content.SetActive(true);
  EXPECT_EQ(content.anchoredPosition, (Vec2{0, 0}));
  // Seven frames, one short of a second: the position was reset on activation, but the height must
  // not have changed yet.
  Run(0.875);
  EXPECT_EQ(content.sizeDelta, (Vec2{0, 50}));
  Run(kFrame);
  EXPECT_EQ(content.sizeDelta, (Vec2{0, text.PreferredHeight(metrics)}));
  EXPECT_GT(content.sizeDelta.y, 50);
}

} // namespace
} // namespace durak
