// The element tree: component lifecycle order, activity through the hierarchy, deferred
// destruction, templates, and the rectangle transform.

#include "platform/canvas.h"
#include "platform/element.h"
#include "platform/loop.h"
#include "platform/routine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace durak {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Log = std::vector<std::string>;

// Logs "tag:Hook" for every hook, then runs the action set for that hook, if any.
class Recorder : public Cloneable<Recorder> {
public:
  // Keeps a pointer to the log, which must outlive the component and its copies. A copy writes to
  // the same log under the same tag.
  Recorder(Log& log, std::string tag) : log_(&log), tag_(std::move(tag)) {}

  std::map<std::string, std::function<void(Recorder&)>> actions;
  int value = 0;

protected:
  void Awake() override { Hook("Awake"); }
  void OnEnable() override { Hook("OnEnable"); }
  void Start() override { Hook("Start"); }
  void Update() override { Hook("Update"); }
  void OnDisable() override { Hook("OnDisable"); }
  void OnDestroy() override { Hook("OnDestroy"); }

private:
  // The entry is written before the action runs, so whatever the action causes is logged after the
  // hook that started it.
  void Hook(const std::string& hook) {
    log_->push_back(tag_ + ":" + hook);
    if (auto it = actions.find(hook); it != actions.end()) it->second(*this);
  }
  Log* log_;
  std::string tag_;
};

// Derives from Component directly and not through Cloneable, so copying an element leaves it out.
class NotCloneable : public Component {};

// Never finishes by itself, so it ends only when its owner stops it. The text is taken by value
// and lives in the routine; the loop and the log are references and must outlast it.
Routine LogEvery(Loop& loop, Log& log, std::string text) {
  for (;;) {
    co_await Wait(0.1);
    log.push_back(text + " " + std::to_string(loop.FrameCount()));
  }
}

Routine LogNextFrame(Log& log, std::string text) {
  co_await NextStep();
  log.push_back(std::move(text));
}

Routine LogAtFrameEnd(Log& log, std::string text) {
  co_await EndOfFrame();
  log.push_back(std::move(text));
}

// Takes the log so far and starts afresh.
Log Take(Log& log) {
  // Leaves an empty log behind, so the next check sees just what happened since this one.
  return std::exchange(log, {});
}

// The log outlives the canvas: tearing the canvas down still runs hooks.
struct TreeTest : ::testing::Test {
  // Members are destroyed in reverse order, so the canvas goes first, while the log and the loop
  // it uses still exist.
  Log log;
  Loop loop;
  Canvas canvas{loop};
};

TEST_F(TreeTest, LifecycleOfAComponent) {
  Element& e = canvas.AddChild("e");
  Recorder& r = e.AddComponent<Recorder>(log, "r");
  // Awake and OnEnable run inside AddComponent. Start waits for the component's first frame and
  // comes right before its first Update.
  EXPECT_THAT(Take(log), ElementsAre("r:Awake", "r:OnEnable"));
  loop.Step(0.1);
  EXPECT_THAT(Take(log), ElementsAre("r:Start", "r:Update"));
  loop.Step(0.1);
  EXPECT_THAT(Take(log), ElementsAre("r:Update"));

  e.SetActive(false);
  loop.Step(0.1);
  EXPECT_THAT(Take(log), ElementsAre("r:OnDisable"));
  e.SetActive(true);
  loop.Step(0.1);
  EXPECT_THAT(Take(log), ElementsAre("r:OnEnable", "r:Update")); // Start only ever once

  r.SetEnabled(false);
  EXPECT_FALSE(r.isActiveAndEnabled());
  loop.Step(0.1);
  r.SetEnabled(true);
  // The frame stepped while the component was disabled adds no Update between the two entries.
  EXPECT_THAT(Take(log), ElementsAre("r:OnDisable", "r:OnEnable"));

  Destroy(e);
  EXPECT_EQ(canvas.Find("e"), &e); // until the end of the frame
  loop.Step(0.1);
  // An element marked for destruction lives through the rest of its last frame, so it gets one
  // more Update before the closing hooks.
  EXPECT_THAT(Take(log), ElementsAre("r:Update", "r:OnDisable", "r:OnDestroy"));
  EXPECT_EQ(canvas.Find("e"), nullptr);
  EXPECT_EQ(canvas.ChildCount(), 0u);
}

TEST_F(TreeTest, AComponentOfAnInactiveElementWaitsForActivation) {
  Element& e = canvas.AddChild("e");
  e.SetActive(false);
  Recorder& r = e.AddComponent<Recorder>(log, "r");
  // A routine needs an active owner. This one is refused and not kept for later, so the count
  // stays 0.
  r.StartRoutine("refused", LogEvery(loop, log, "tick"));
  EXPECT_EQ(r.RoutineCount(), 0u);
  loop.Step(0.1);
  EXPECT_THAT(Take(log), ElementsAre("r:Awake"));
  e.SetActive(true);
  loop.Step(0.1);
  EXPECT_THAT(Take(log), ElementsAre("r:OnEnable", "r:Start", "r:Update"));
}

TEST_F(TreeTest, DeactivatingAParentDisablesTheSubtreeAndStopsItsRoutines) {
  Element& parent = canvas.AddChild("parent");
  Element& child = parent.AddChild("child");
  Element& grandchild = child.AddChild("grandchild");
  Recorder& p = parent.AddComponent<Recorder>(log, "p");
  Recorder& g = grandchild.AddComponent<Recorder>(log, "g");
  // Switched off while its component is added, so c awakes now and is enabled when the child comes
  // back on.
  child.SetActive(false);
  child.AddComponent<Recorder>(log, "c");
  child.SetActive(true);
  g.StartRoutine("tick", LogEvery(loop, log, "tick"));
  p.StartRoutine("tock", LogEvery(loop, log, "tock"));
  loop.Step(0.1);
  Take(log);

  parent.SetActive(false);
  // The hooks go from the parent down, not in the order in which the components were added: g was
  // added before c.
  EXPECT_THAT(Take(log), ElementsAre("p:OnDisable", "c:OnDisable", "g:OnDisable"));
  EXPECT_FALSE(g.IsRoutineRunning("tick"));
  EXPECT_FALSE(p.IsRoutineRunning("tock"));
  // The grandchild's own flag is untouched. It is inactive just because an ancestor is, which is
  // why it comes back with the parent.
  EXPECT_TRUE(grandchild.activeSelf());
  EXPECT_FALSE(grandchild.ActiveInHierarchy());
  // Long enough for both routines to have logged several times if they were still running.
  loop.RunFor(0.5);
  EXPECT_THAT(log, IsEmpty());

  parent.SetActive(true);
  EXPECT_THAT(Take(log), ElementsAre("p:OnEnable", "c:OnEnable", "g:OnEnable"));
  EXPECT_TRUE(loop.Idle()); // routines are not brought back
}

TEST_F(TreeTest, AFrameUpdatesInTreeOrderThenRoutinesThenFrameEndThenDestroys) {
  Element& a = canvas.AddChild("a");
  Element& b = canvas.AddChild("b");
  // Created after b but placed under a, so it updates before b: the walk finishes one branch
  // before it goes to the next.
  Element& a1 = a.AddChild("a1");
  b.AddComponent<Recorder>(log, "b");
  a1.AddComponent<Recorder>(log, "a1");
  Recorder& r = a.AddComponent<Recorder>(log, "a");
  loop.Step(0.1);
  Take(log);

  // Started first but due at the end of the frame, so it logs after the routine that waits for the
  // next step.
  r.StartRoutine(LogAtFrameEnd(log, "frame end"));
  r.StartRoutine(LogNextFrame(log, "next frame"));
  Destroy(a1);
  loop.Step(0.1);
  EXPECT_THAT(Take(log), ElementsAre("a:Update", "a1:Update", "b:Update", "next frame", "frame end",
                                     "a1:OnDisable", "a1:OnDestroy"));
}

// A component with a Start and no Update of its own.
class Starter : public Cloneable<Starter> {
public:
  explicit Starter(Log& log) : log_(&log) {}

protected:
  void Start() override { log_->push_back("starter:Start"); }

private:
  Log* log_;
};

// A frame walks the tree only while some component has a Start to run or an Update; each case
// brings one back to a tree that had nothing left to do.
TEST_F(TreeTest, AFrameWithNothingToUpdateStillStartsAndUpdatesWhatComesBack) {
  Element& quiet = canvas.AddChild("quiet");
  quiet.AddComponent<Starter>(log);
  Element& off = canvas.AddChild("off");
  off.SetActive(false);
  Recorder& r = off.AddComponent<Recorder>(log, "r");
  EXPECT_THAT(Take(log), ElementsAre("r:Awake"));
  loop.Step(0.1);
  EXPECT_THAT(Take(log), ElementsAre("starter:Start"));
  loop.Step(0.1);
  // Start has run and there is no Update, so this frame has nothing to call. From here on the tree
  // is idle until something is switched on.
  EXPECT_THAT(Take(log), IsEmpty());

  off.SetActive(true);
  loop.Step(0.1);
  EXPECT_THAT(Take(log), ElementsAre("r:OnEnable", "r:Start", "r:Update"));
  r.SetEnabled(false);
  loop.Step(0.1);
  EXPECT_THAT(Take(log), ElementsAre("r:OnDisable"));
  r.SetEnabled(true);
  loop.Step(0.1);
  EXPECT_THAT(Take(log), ElementsAre("r:OnEnable", "r:Update"));

  // Copies keep what their originals have: the Recorder's copy updates, the Starter's starts.
  Destroy(off);
  loop.Step(0.1);
  Take(log);
  Element& shape = canvas.templates().AddChild("shape");
  shape.AddComponent<Starter>(log);
  shape.AddComponent<Recorder>(log, "copy");
  // The copy has both components on one element, and they run in the order they were added: the
  // Starter's Start, then the Recorder's Start and Update.
  canvas.Instantiate(shape, canvas);
  loop.Step(0.1);
  EXPECT_THAT(Take(log), ElementsAre("copy:Awake", "copy:OnEnable", "starter:Start", "copy:Start",
                                     "copy:Update"));
}

TEST_F(TreeTest, DestructionIsDeferredAndRunsEachHookOnce) {
  Element& parent = canvas.AddChild("parent");
  Element& child = parent.AddChild("child");
  Element& hidden = parent.AddChild("hidden");
  Element& other = canvas.AddChild("other");
  Element& keeper = canvas.AddChild("keeper");
  parent.AddComponent<Recorder>(log, "p");
  Recorder& c = child.AddComponent<Recorder>(log, "c");
  hidden.SetActive(false);
  hidden.AddComponent<Recorder>(log, "h");
  other.AddComponent<Recorder>(log, "o");
  Recorder& k = keeper.AddComponent<Recorder>(log, "k");
  Recorder& extra = keeper.AddComponent<Recorder>(log, "extra");
  loop.Step(0.1);
  Take(log);

  // Destroyed in an Update, twice over and with a child; what OnDestroy destroys still goes in
  // this frame.
  k.actions["Update"] = [&](Recorder&) {
    // The child is marked before its parent and still goes down as part of the parent's subtree,
    // with its hooks run once.
    Destroy(child);
    Destroy(parent);
    Destroy(parent);
    Destroy(extra);
    Destroy(canvas); // ignored
  };
  c.actions["OnDestroy"] = [&](Recorder&) { Destroy(other); };
  loop.Step(0.1);
  // The single component goes first, then the elements. In a subtree the OnDisable hooks run
  // before the first OnDestroy. h was never enabled, so it gets OnDestroy alone, and o follows
  // last because c's OnDestroy asked for it.
  EXPECT_THAT(Take(log), ElementsAre("p:Update", "c:Update", "o:Update", "k:Update", "extra:Update",
                                     "extra:OnDisable", "extra:OnDestroy", "p:OnDisable",
                                     "c:OnDisable", "p:OnDestroy", "c:OnDestroy", "h:OnDestroy",
                                     "o:OnDisable", "o:OnDestroy"));
  EXPECT_EQ(canvas.ChildCount(), 1u);
  EXPECT_EQ(&canvas.Child(0), &keeper);
  EXPECT_EQ(keeper.ComponentCount(), 1u);
  EXPECT_EQ(keeper.GetComponent<Recorder>(), &k);
}

TEST_F(TreeTest, RoutinesOfDestroyedComponentsEnd) {
  Element& e = canvas.AddChild("e");
  Recorder& r = e.AddComponent<Recorder>(log, "r");
  r.StartRoutine("tick", LogEvery(loop, log, "tick"));
  r.actions["OnDestroy"] = [&](Recorder& self) {
    // Started during OnDestroy, when the owner can no longer hold a routine. If it were accepted,
    // the loop would not be idle at the end.
    self.StartRoutine(LogEvery(loop, log, "refused")); // no longer active
  };
  Take(log);
  Destroy(e);
  loop.Step(0.1);
  // The routine's wait is over in the same step that destroys its owner, so it logs once, in frame
  // 1, before the closing hooks.
  EXPECT_THAT(Take(log),
              ElementsAre("r:Start", "r:Update", "tick 1", "r:OnDisable", "r:OnDestroy"));
  EXPECT_TRUE(loop.Idle());
}

TEST_F(TreeTest, InstancesOfTemplatesAreDeepCopies) {
  Element& card = canvas.templates().AddChild("card");
  card.sizeDelta = {80, 120};
  card.localRotationZ = 15;
  Element& face = card.AddChild("face");
  Element& back = card.AddChild("back");
  // The flag is copied with the element, so the back of the copy awakes but is not enabled.
  back.SetActive(false);
  Recorder& cardRecorder = card.AddComponent<Recorder>(log, "card");
  cardRecorder.value = 3;
  card.AddComponent<NotCloneable>();
  face.AddComponent<Recorder>(log, "face");
  back.AddComponent<Recorder>(log, "back");
  canvas.RegisterTemplate("card", card);
  Element& table = canvas.AddChild("table");
  loop.Step(0.1);
  EXPECT_THAT(Take(log), IsEmpty()); // nothing in storage awakes or updates

  Element* copy = canvas.Instantiate("card", table);
  ASSERT_NE(copy, nullptr);
  // Every component of the copy awakes before the first of them is enabled.
  EXPECT_THAT(Take(log), ElementsAre("card:Awake", "face:Awake", "back:Awake", "card:OnEnable",
                                     "face:OnEnable"));
  EXPECT_EQ(copy->parent(), &table);
  EXPECT_EQ(copy->name(), "card");
  EXPECT_EQ(copy->sizeDelta, (Vec2{80, 120}));
  EXPECT_EQ(copy->localRotationZ, 15);
  ASSERT_EQ(copy->ChildCount(), 2u);
  EXPECT_NE(copy->Find("face"), &face);
  EXPECT_FALSE(copy->Find("back")->activeSelf());
  EXPECT_EQ(copy->GetComponent<NotCloneable>(), nullptr);
  Recorder* copied = copy->GetComponent<Recorder>();
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, &cardRecorder);
  EXPECT_EQ(&copied->element(), copy);
  EXPECT_EQ(copied->value, 3);
  copied->value = 9;
  // The copy started with the template's 3 and has its own value since then, so writing 9 to it
  // leaves the template alone.
  EXPECT_EQ(cardRecorder.value, 3);
  EXPECT_EQ(card.ChildCount(), 2u);
  EXPECT_FALSE(cardRecorder.isActiveAndEnabled());

  loop.Step(0.1);
  // Start and Update of one component run together before the walk moves on, so face starts after
  // card has already updated.
  EXPECT_THAT(Take(log), ElementsAre("card:Start", "card:Update", "face:Start", "face:Update"));
  EXPECT_EQ(canvas.Instantiate("no such template", table), nullptr);

  // Moving out of storage awakes as well.
  Element& loose = canvas.templates().AddChild("loose");
  loose.AddComponent<Recorder>(log, "loose");
  // Elements in storage do not awake. Moving one under an element of the live tree makes up for
  // that at once, without copying it.
  ASSERT_TRUE(loose.SetParent(table));
  EXPECT_THAT(Take(log), ElementsAre("loose:Awake", "loose:OnEnable"));

  // A name goes with its subtree.
  Destroy(card);
  loop.Step(0.1);
  EXPECT_EQ(canvas.FindTemplate("card"), nullptr);
}

TEST_F(TreeTest, AnElementCopiedIntoItselfIsCopiedOnce) {
  Element& panel = canvas.AddChild("panel");
  panel.AddChild("row").AddChild("cell");
  // The copy ends up inside the element it is made from. It must hold the original row but not
  // itself, so panel has two children and the copy has one.
  Element* copy = canvas.Instantiate(panel, panel);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(panel.ChildCount(), 2u);
  EXPECT_EQ(copy->ChildCount(), 1u);
  EXPECT_NE(copy->Find("row/cell"), nullptr);
  // The canvas itself cannot be copied, so the result is null.
  EXPECT_EQ(canvas.Instantiate(canvas, panel), nullptr);
}

TEST_F(TreeTest, DestroyingTheCanvasRunsTheHooksAndFreesEverything) {
  auto own = std::make_unique<Canvas>(loop);
  Element& a = own->AddChild("a");
  Element& b = a.AddChild("b");
  Element& off = own->AddChild("off");
  off.SetActive(false);
  Recorder& ra = a.AddComponent<Recorder>(log, "a");
  b.AddComponent<Recorder>(log, "b");
  off.AddComponent<Recorder>(log, "off");
  own->templates().AddChild("template").AddComponent<Recorder>(log, "template");
  ra.StartRoutine(LogEvery(loop, log, "tick"));
  // Still pending when the canvas goes, as no frame ends in between. The hooks of b must run once
  // all the same.
  Destroy(b);
  Take(log);
  own.reset();
  // Nothing is logged for the template, which never awoke. off awoke but was never enabled, so it
  // has no OnDisable.
  EXPECT_THAT(Take(log), ElementsAre("a:OnDisable", "b:OnDisable", "a:OnDestroy", "b:OnDestroy",
                                     "off:OnDestroy"));
  EXPECT_TRUE(loop.Idle());
  // A further frame checks that the loop no longer reaches for the canvas that is gone.
  loop.Step(0.1);
}

TEST_F(TreeTest, StructureFindAndOrder) {
  Element& panel = canvas.AddChild("panel");
  Element& first = panel.AddChild("first");
  Element& second = panel.AddChild("second");
  Element& third = panel.AddChild("third");
  Element& button = second.AddChild("button");
  EXPECT_EQ(canvas.Find("panel/second/button"), &button);
  // Empty parts of a path are skipped, so doubled and trailing slashes do no harm.
  EXPECT_EQ(canvas.Find("panel//second/"), &second);
  // Each part names a direct child of the one before. The button is a level deeper, so leaving out
  // "second" finds nothing.
  EXPECT_EQ(canvas.Find("panel/button"), nullptr);
  EXPECT_TRUE(button.IsChildOf(panel));

  // From first, second, third this gives third, first, second; sending first to the end then
  // leaves third, second, first.
  third.SetSiblingIndex(0);
  first.SetAsLastSibling();
  EXPECT_EQ(&panel.Child(0), &third);
  EXPECT_EQ(&panel.Child(1), &second);
  EXPECT_EQ(&panel.Child(2), &first);
  EXPECT_EQ(first.SiblingIndex(), 2u);

  // Would make the panel its own ancestor, so it is refused and the tree stays as it was. The
  // canvas as a root and a move to another canvas are refused below as well.
  EXPECT_FALSE(panel.SetParent(button)); // into its own subtree
  EXPECT_FALSE(canvas.SetParent(panel));
  Loop otherLoop;
  Canvas otherCanvas(otherLoop);
  EXPECT_FALSE(button.SetParent(otherCanvas));
  EXPECT_TRUE(button.SetParent(canvas));
  EXPECT_EQ(button.parent(), &canvas);

  // Activity follows the new parent.
  Recorder& r = button.AddComponent<Recorder>(log, "button");
  // The button hangs under the canvas at this point and is not affected. It becomes inactive when
  // the next line moves it into the inactive panel.
  panel.SetActive(false);
  EXPECT_TRUE(button.SetParent(third));
  EXPECT_FALSE(r.isActiveAndEnabled());
  // The search passes over inactive elements unless true is given.
  EXPECT_EQ(panel.GetComponentInChildren<Recorder>(), nullptr);
  EXPECT_EQ(panel.GetComponentInChildren<Recorder>(true), &r);
  EXPECT_EQ(canvas.GetComponentsInChildren<Recorder>(true).size(), 1u);
}

// Canvas 720x1280; the parent panel is 400x200, centred, so its rectangle spans (160,540) to
// (560,740) in canvas units.
TEST_F(TreeTest, RectTransformPlacesChildrenInTheParentRectangle) {
  // The first five vectors are set on the element. The last two are the results: where its pivot
  // lies on the canvas, and its size.
  struct Case {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Vec2 worldPosition, size;
  };
  // Anchors are fractions of the panel. For the top band y is 740 - 5 = 735 and the width is the
  // full 400 plus 0. Stretched with margins, the size is 400 - 20 by 200 - 40, so a negative
  // sizeDelta shrinks the element.
  const Case cases[] = {
      {"defaults", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {}, {100, 100}, {360, 640}, {100, 100}},
      {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {50, 30}, {170, 560}, {50, 30}},
      {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 30}, {550, 730}, {50, 30}},
      {"stretched with margins",
       {0, 0},
       {1, 1},
       {.5f, .5f},
       {},
       {-20, -40},
       {360, 640},
       {380, 160}},
      {"top band", {0, 1}, {1, 1}, {.5f, 1}, {0, -5}, {0, 50}, {360, 735}, {400, 50}},
      {"pivot off centre", {.5f, .5f}, {.5f, .5f}, {0, 1}, {0, 0}, {40, 40}, {360, 640}, {40, 40}},
  };
  Element& panel = canvas.AddChild("panel");
  panel.sizeDelta = {400, 200};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Element& e = panel.AddChild(c.what);
    e.anchorMin = c.anchorMin;
    e.anchorMax = c.anchorMax;
    e.pivot = c.pivot;
    e.anchoredPosition = c.anchoredPosition;
    e.sizeDelta = c.sizeDelta;
    const Vec2 position = e.WorldPosition();
    EXPECT_NEAR(position.x, c.worldPosition.x, 1e-3);
    EXPECT_NEAR(position.y, c.worldPosition.y, 1e-3);
    EXPECT_EQ(e.RectSize(), c.size);
    // The bottom-left corner sits pivot * size below and left of the pivot.
    const Vec2 corner = e.WorldCorners()[0];
    EXPECT_NEAR(corner.x, c.worldPosition.x - c.pivot.x * c.size.x, 1e-3);
    EXPECT_NEAR(corner.y, c.worldPosition.y - c.pivot.y * c.size.y, 1e-3);
  }
}

TEST_F(TreeTest, RectTransformScaleRotationAndOffsets) {
  Element& panel = canvas.AddChild("panel");
  Element& child = panel.AddChild("child");
  child.anchoredPosition = {50, 0};
  child.sizeDelta = {20, 10};
  panel.localScale = {2, 2};
  // The panel's pivot is at (360, 640) and its scale doubles the child's offset of 50, which gives
  // 360 + 100.
  EXPECT_NEAR(child.WorldPosition().x, 460, 1e-3);
  EXPECT_EQ(child.WorldSize(), (Vec2{40, 20}));

  panel.localRotationZ = 90;
  child.localRotationZ = 45;
  const Vec2 rotated = child.WorldPosition();
  // The quarter turn sends the offset (100, 0) to (0, 100), so the child moves from the panel's
  // right to straight above it. Rotations add up: 90 + 45 = 135.
  EXPECT_NEAR(rotated.x, 360, 1e-3);
  EXPECT_NEAR(rotated.y, 740, 1e-3);
  EXPECT_FLOAT_EQ(child.WorldRotation(), 135);
  child.localRotationZ = 0;
  // Turned by the panel's 90 degrees and doubled, the 20x10 child covers 20 across and 40 up.
  EXPECT_TRUE(child.ContainsWorldPoint({369, 740}));
  EXPECT_TRUE(child.ContainsWorldPoint({360, 759}));
  EXPECT_FALSE(child.ContainsWorldPoint({371, 740}));
  EXPECT_FALSE(child.ContainsWorldPoint({360, 761}));
  // A width of 0 cannot be scaled back to local units, so the element must contain no point, not
  // even its own position.
  child.localScale = {0, 1};
  EXPECT_FALSE(child.ContainsWorldPoint(child.WorldPosition()));

  Element& fill = canvas.AddChild("fill");
  fill.SetAnchors({0, 0}, {1, 1});
  // With the anchors stretched over the canvas, the offsets are the distances of the corners from
  // its corners: the width is 720 - 10 - 30 = 680 and the height 1280 - 20 - 40 = 1220.
  fill.SetOffsetMin({10, 20});
  fill.SetOffsetMax({-30, -40});
  EXPECT_EQ(fill.RectSize(), (Vec2{680, 1220}));
  EXPECT_EQ(fill.offsetMin(), (Vec2{10, 20}));
  EXPECT_EQ(fill.offsetMax(), (Vec2{-30, -40}));
  EXPECT_EQ(fill.WorldCorners()[0], (Vec2{10, 20}));
}

TEST_F(TreeTest, CanvasUnitsAndPixels) {
  canvas.SetScaleFactor(0.5f);
  EXPECT_EQ(canvas.PixelSize(), (Vec2{360, 640}));
  // Units count up from the bottom and pixels down from the top, so the canvas's top-left corner
  // is pixel (0, 0).
  EXPECT_EQ(canvas.ToPixels({0, 1280}), (Vec2{0, 0}));
  EXPECT_EQ(canvas.FromPixels({360, 640}), (Vec2{720, 0}));
  EXPECT_EQ(canvas.safeArea(), (Rect{0, 0, 720, 1280}));
  // Given as a corner and a size, so the top edge is at 60 + 1160 = 1220. Before this call the
  // safe area is the whole canvas.
  canvas.SetSafeArea({0, 60, 720, 1160});
  EXPECT_EQ(canvas.safeArea().max(), (Vec2{720, 1220}));
}

} // namespace
} // namespace durak
