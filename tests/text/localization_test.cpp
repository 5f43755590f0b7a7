// The language switch: labels and drop-downs of the layout follow GlobalChangeLang from their
// first activation until they are destroyed, whether shown or not.

#include "text/localization.h"

#include "base/notification.h"
#include "platform/canvas.h"
#include "platform/controls/dropdown.h"
#include "platform/element.h"
#include "platform/loop.h"
#include "platform/text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace durak {
namespace {

using ::testing::ElementsAre;

// The first string of a pair belongs to language 0, the second to language 1, so kYes reads "Да"
// after SwitchTo(0) and "Yes" after SwitchTo(1).
constexpr TextPair kYes{"Да", "Yes"};
constexpr TextPair kCancel{"Отмена", "Cancel"};

// Each test gets a fresh Localization, starting in language 0, with its own loop and canvas.
// Expected subscriber counts in these tests are one higher than the number of registered labels or
// drop-downs, because GlobalChangeLang already counts one entry before any of them registers.
class LanguageSwitch : public ::testing::Test {
protected:
  // The language menu's sequence, less storing the choice.
  void SwitchTo(int32_t language) {
    // The language has to be set before the notification is raised: subscribers read the current
    // language when called, so the reverse order would relabel them with the old one.
    localization.Selectlang(language);
    localization.GlobalChangeLang.Raise();
  }

  // The Text goes in before the controller, because under an active parent adding the controller
  // relabels at once and needs a Text to write to. Under an inactive parent the label neither
  // registers nor gets its text until it is first shown.
  Text& Label(Element& parent, const std::string& name, TextPair local) {
    Element& element = parent.AddChild(name);
    Text& text = element.AddComponent<Text>();
    element.AddComponent<LocalizationController>(localization, local);
    return text;
  }

  // Declared first so that it outlives the canvas and its components.
  Localization localization;
  Loop loop;
  // Takes the loop at construction, so it has to stay declared after it.
  Canvas canvas{loop};
};

TEST_F(LanguageSwitch, SelectlangOnlySetsALanguage) {
  int raised = 0;
  localization.GlobalChangeLang.Add([&] { ++raised; });
  // Starting from 1 rather than the default 0 makes a rejected value distinguishable from a reset
  // to the default.
  localization.Selectlang(1);
  EXPECT_EQ(localization.selectlang(), 1);
  // Only 0 and 1 are languages here; 2 is the first value past the end.
  for (const int32_t invalid : {2, -1, 100}) {
    localization.Selectlang(invalid);
    EXPECT_EQ(localization.selectlang(), 1) << invalid;
  }
  EXPECT_EQ(localization.localization(kYes), "Yes");
  EXPECT_EQ(raised, 0);
}

TEST_F(LanguageSwitch, LabelShowsTheCurrentLanguageFromItsFirstActivation) {
  localization.Selectlang(1);
  Text& label = Label(canvas, "yes", kYes);
  EXPECT_EQ(label.text, "Yes");
}

TEST_F(LanguageSwitch, RelabelsEveryRegisteredLabelAtOnceShownOrNot) {
  Element& panel = canvas.AddChild("panel");
  Text& onPanel = Label(panel, "yes", kYes);
  Text& onCanvas = Label(canvas, "cancel", kCancel);
  // Hidden only after Label has activated it once, so the controller is already registered and has
  // to follow changes while inactive.
  panel.SetActive(false);
  EXPECT_EQ(onPanel.text, "Да");

  SwitchTo(1);
  EXPECT_EQ(onPanel.text, "Yes");
  EXPECT_EQ(onCanvas.text, "Cancel");
  SwitchTo(0);
  EXPECT_EQ(onPanel.text, "Да");
  EXPECT_EQ(onCanvas.text, "Отмена");
}

TEST_F(LanguageSwitch, EveryActivationRelabels) {
  Element& panel = canvas.AddChild("panel");
  panel.SetActive(false);
  // Never active yet, so not registered; it catches up when it is first shown.
  Text& label = Label(panel, "yes", kYes);
  // Only the entry present from the start is counted; the hidden label has added none.
  EXPECT_EQ(localization.GlobalChangeLang.Count(), 1u);
  SwitchTo(1);
  panel.SetActive(true);
  EXPECT_EQ(label.text, "Yes");

  // The second round raises no notification, so the new pair can only reach the text through the
  // activation itself, which reads `local` afresh and overwrites "stale".
  panel.SetActive(false);
  label.element().GetComponent<LocalizationController>()->local = kCancel;
  label.text = "stale";
  panel.SetActive(true);
  EXPECT_EQ(label.text, "Cancel");
}

TEST_F(LanguageSwitch, DestroyedLabelsLeaveTheNotification) {
  Text& kept = Label(canvas, "kept", kYes);
  Element& gone = canvas.AddChild("gone");
  Label(gone, "yes", kYes);
  Text& orphan = Label(canvas, "orphan", kCancel);
  // Three labels plus the entry present from the start.
  EXPECT_EQ(localization.GlobalChangeLang.Count(), 4u);

  // Two ways to go: a whole element with its label, and just the controller, which leaves the Text
  // alive so that `orphan` can still be read below.
  Destroy(gone);
  Destroy(*orphan.element().GetComponent<LocalizationController>());
  // The loop is stepped before counting, so the test does not depend on Destroy taking effect
  // immediately.
  loop.Step(0);
  EXPECT_EQ(localization.GlobalChangeLang.Count(), 2u);

  SwitchTo(1);
  EXPECT_EQ(kept.text, "Yes");
  // Its Text is still there, but nothing relabels it any more.
  EXPECT_EQ(orphan.text, "Отмена");
}

TEST_F(LanguageSwitch, LabelWithoutTextDoesNothing) {
  Element& element = canvas.AddChild("bare");
  element.AddComponent<LocalizationController>(localization, kYes);
  SwitchTo(1);
  // A Text added later is picked up by the next change.
  Text& text = element.AddComponent<Text>();
  SwitchTo(0);
  EXPECT_EQ(text.text, "Да");
}

// A template under templates() does not register, so the count stays at 1. Two instances raise it
// to 3 and a copy of an instance to 4; destroying the first two leaves 2, the third copy and the
// initial entry.
TEST_F(LanguageSwitch, CopiesRegisterEachOnTheirOwn) {
  Element& row = canvas.templates().AddChild("row");
  row.AddComponent<Text>();
  row.AddComponent<LocalizationController>(localization, kYes);
  canvas.RegisterTemplate("row", row);
  EXPECT_EQ(localization.GlobalChangeLang.Count(), 1u);

  Element* first = canvas.Instantiate("row", canvas);
  Element* second = canvas.Instantiate("row", canvas);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(localization.GlobalChangeLang.Count(), 3u);

  // A copy of a registered label gets a registration of its own.
  Element* third = canvas.Instantiate(*second, canvas);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(localization.GlobalChangeLang.Count(), 4u);

  Destroy(*first);
  // The source of `third` goes too, which shows that the copy's registration does not depend on
  // it.
  Destroy(*second);
  loop.Step(0);
  EXPECT_EQ(localization.GlobalChangeLang.Count(), 2u);
  SwitchTo(1);
  EXPECT_EQ(third->GetComponent<Text>()->text, "Yes");
  EXPECT_EQ(row.GetComponent<Text>()->text, "");
}

TEST_F(LanguageSwitch, AppsKeepTheirOwnLanguage) {
  // Declared before otherCanvas so that it outlives the controller there, as in the fixture.
  Localization other;
  Loop otherLoop;
  Canvas otherCanvas{otherLoop};
  Element& element = otherCanvas.AddChild("yes");
  Text& theirs = element.AddComponent<Text>();
  element.AddComponent<LocalizationController>(other, kYes);
  Text& ours = Label(canvas, "yes", kYes);

  SwitchTo(1);
  EXPECT_EQ(ours.text, "Yes");
  EXPECT_EQ(theirs.text, "Да");
  EXPECT_EQ(other.selectlang(), 0);
}

class DropSwitch : public LanguageSwitch {
protected:
  // A drop-down of the layout: its options, its caption label, the selection it starts with.
  Dropdown& Drop(Element& parent, int32_t value, std::vector<LocalizationDrop::Local> locals,
                 size_t optionCount = 3) {
    // LocalizationDrop is added last because it relabels on activation: the caption child, the
    // options and the selection must already be there. With value 2 and three pairs the caption
    // then starts as "Четыре".
    Element& element = parent.AddChild("drop");
    element.AddChild("Label").AddComponent<Text>();
    auto& dropdown = element.AddComponent<Dropdown>();
    // The "?" marks options that no pair has relabelled.
    dropdown.options.assign(optionCount, "?");
    dropdown.SetValueWithoutNotify(value);
    dropdown.onValueChanged.Add([this](int) { ++selections; });
    element.AddComponent<LocalizationDrop>(localization, std::move(locals));
    return dropdown;
  }
  static std::string Caption(const Dropdown& dropdown) {
    // Works only for drop-downs built by Drop, since the "Label" child is dereferenced without a
    // check.
    return dropdown.element().Find("Label")->GetComponent<Text>()->text;
  }

  // Pairs match options by index, so the third pair labels option 2.
  const std::vector<LocalizationDrop::Local> players{
      {{"Два", "Two"}}, {{"Три", "Three"}}, {{"Четыре", "Four"}}};
  int selections = 0;
};

TEST_F(DropSwitch, RelabelsOptionsAndCaptionButKeepsTheSelection) {
  Element& panel = canvas.AddChild("setup");
  Dropdown& dropdown = Drop(panel, 2, players);
  EXPECT_THAT(dropdown.options, ElementsAre("Два", "Три", "Четыре"));
  EXPECT_EQ(Caption(dropdown), "Четыре");
  panel.SetActive(false);

  SwitchTo(1);
  EXPECT_THAT(dropdown.options, ElementsAre("Two", "Three", "Four"));
  EXPECT_EQ(Caption(dropdown), "Four");
  EXPECT_EQ(dropdown.value(), 2);
  // Relabelling must not look like a choice by the player; only the SetValue below raises the
  // counter to 1.
  EXPECT_EQ(selections, 0);

  dropdown.SetValue(0);
  SwitchTo(0);
  EXPECT_EQ(Caption(dropdown), "Два");
  EXPECT_EQ(dropdown.value(), 0);
  EXPECT_EQ(selections, 1);
}

// With five options and three pairs, options 3 and 4 keep "?", and the caption follows the
// selected option 4.
TEST_F(DropSwitch, OptionsWithoutAPairKeepTheirText) {
  // More options than pairs, and a selection beyond the pairs.
  Dropdown& dropdown = Drop(canvas, 4, players, 5);
  SwitchTo(1);
  EXPECT_THAT(dropdown.options, ElementsAre("Two", "Three", "Four", "?", "?"));
  EXPECT_EQ(Caption(dropdown), "?");
  EXPECT_EQ(dropdown.value(), 4);
}

TEST_F(DropSwitch, DestroyedDropDownsLeaveTheNotification) {
  Dropdown& dropdown = Drop(canvas, 1, players);
  Destroy(*dropdown.element().GetComponent<LocalizationDrop>());
  loop.Step(0);
  EXPECT_EQ(localization.GlobalChangeLang.Count(), 1u);
  SwitchTo(1);
  // The caption keeps the text it got on activation, option 1 in language 0.
  EXPECT_EQ(Caption(dropdown), "Три");
}

TEST_F(DropSwitch, ElementWithoutDropDownDoesNothing) {
  Element& element = canvas.AddChild("bare");
  // The Text sits on the element itself, with no Dropdown beside it, so a LocalizationDrop that
  // wrote to any Text it found would be caught.
  element.AddComponent<Text>("kept");
  element.AddComponent<LocalizationDrop>(localization, players);
  SwitchTo(1);
  EXPECT_EQ(element.GetComponent<Text>()->text, "kept");
}

} // namespace
} // namespace durak
