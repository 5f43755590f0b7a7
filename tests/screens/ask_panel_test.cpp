// The question panel: the column of buttons it builds, what answering, cancelling and touching
// the backdrop do, questions asked from a callback, and its language while it is open.

#include "screens/dialogs/ask_panel.h"

#include "platform/controls/button.h"
#include "platform/controls/dropdown.h"
#include "platform/controls/scroll_view.h"
#include "platform/text.h"
#include "screens_fixture.h"
#include "text/localization.h"
#include "text/localization_text.h"

#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <vector>

namespace durak {
namespace {

using ::testing::ElementsAre;

// The panel and both records live as long as one test, so a test that asks several questions sees
// answers and cancels pile up unless it resets them.
class AskPanelTest : public ScreensTest {
protected:
  AskPanelTest() {
    // The template has to be on the canvas first, because the next line looks it up by name.
    BuildAskPanelTemplate(canvas);
    Element* root = canvas.Instantiate("prefAskPanel", canvas);
    panel = root->GetComponent<AskPanel>();
  }

  // Builds a question that records what it was answered with, and shows it.
  void Ask(std::vector<std::string> answers, const std::string& cancelText, bool canceledBG) {
    // An empty cancelText gives a question without a cancel button. Setting the question does not
    // open the panel; Show does.
    panel->SetAskPanel([this](int32_t index) { answered.push_back(index); },
                       [this] { ++cancelled; }, "Question?", cancelText, answers, canceledBG);
    panel->Show();
    Run(0.25); // the fade-in
  }

  // The children are used unchecked, so each button, the cancel one included, must have a child
  // named Label that carries a Text.
  std::string Label(const Element& button) const {
    return button.Find("Label")->GetComponent<Text>()->text;
  }

  AskPanel* panel = nullptr;
  std::vector<int32_t> answered;
  int cancelled = 0;
};

TEST_F(AskPanelTest, HiddenUntilShownAndFoundItsParts) {
  EXPECT_FALSE(panel->IsShown());
  EXPECT_NE(panel->title, nullptr);
  EXPECT_NE(panel->butobj, nullptr);
  EXPECT_NE(panel->content, nullptr);
  EXPECT_NE(panel->imageBG, nullptr);
  EXPECT_NE(panel->buttonBG, nullptr);
  // This is the hidden pattern the buttons are made from; it stays among the content's children
  // but must not show as a row.
  EXPECT_FALSE(panel->butobj->activeSelf());
}

// All cases reuse one open panel, so each also checks that the previous column is gone: seven
// buttons give way to four, then one, then none.
TEST_F(AskPanelTest, ColumnOfButtonsAndBackgroundHeight) {
  struct Case {
    int answers;
    const char* cancel;
    int buttons;
    int backgroundRows; // the background stops growing at four
  };
  // Six answers and a cancel make seven buttons: the content is 7h high, the background stays at
  // 4h plus the frame, and the hint shows since 7 > 4. Four answers without a cancel just fill the
  // background, so there is no hint.
  const Case cases[] = {
      {2, "Cancel", 3, 3}, {6, "Cancel", 7, 4}, {4, "", 4, 4}, {0, "Cancel", 1, 1}, {0, "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.answers << " answers, cancel '" << c.cancel << "'");
    std::vector<std::string> answers;
    for (int i = 0; i < c.answers; ++i)
      answers.push_back("Answer " + std::to_string(i));
    Ask(answers, c.cancel, false);
    const float h = panel->butobj->sizeDelta.y;
    ASSERT_EQ(panel->buttons.size(), static_cast<size_t>(c.buttons));
    for (size_t i = 0; i < panel->buttons.size(); ++i) {
      const Element& button = *panel->buttons[i];
      EXPECT_TRUE(button.ActiveInHierarchy());
      EXPECT_EQ(button.parent(), panel->content);
      // Rows follow each other without gaps, downwards from the top, so the third button sits at
      // -2h.
      EXPECT_EQ(button.anchoredPosition, (Vec2{0, -h * static_cast<float>(i)}));
      // With an empty cancel text the last button is an ordinary answer. Otherwise the last index
      // equals the number of answers, and this flag keeps the next line from reading past their
      // end.
      const bool isCancel = *c.cancel && i + 1 == panel->buttons.size();
      EXPECT_EQ(Label(button), isCancel ? c.cancel : answers[i]);
      EXPECT_EQ(button.Find("Label")->GetComponent<Text>()->bold, isCancel);
    }
    EXPECT_FLOAT_EQ(panel->content->sizeDelta.y, h * static_cast<float>(c.buttons));
    EXPECT_FLOAT_EQ(panel->imageBG->sizeDelta.y,
                    h * static_cast<float>(c.backgroundRows) + AskPanel::kFrameHeight);
    EXPECT_FLOAT_EQ(panel->imageBG->sizeDelta.x, 600);
    EXPECT_EQ(panel->title->text, "Question?");
    // The sign that more answers lie below, until the column is scrolled to its end.
    ASSERT_NE(panel->moreHint, nullptr);
    EXPECT_EQ(panel->moreHint->activeSelf(), c.buttons > c.backgroundRows);
    // The position lies far beyond the longest column here, to reach its end whatever the row
    // height.
    panel->content->parent()->GetComponent<ScrollView>()->SetContentPosition({0, 1e6f});
    Run(kFrame);
    EXPECT_FALSE(panel->moreHint->activeSelf());
  }
}

// The order matters because a callback may open the next question on this panel; hiding after the
// call would close that one again.
TEST_F(AskPanelTest, AnswerAndCancelHideThePanelBeforeCallingBack) {
  std::vector<bool> shownDuringCallback;
  panel->SetAskPanel(
      [&](int32_t index) {
        answered.push_back(index);
        shownDuringCallback.push_back(panel->IsShown());
      },
      [&] {
        ++cancelled;
        shownDuringCallback.push_back(panel->IsShown());
      },
      "Leave the game?", "Cancel", {"Yes", "No"}, false);
  panel->Show();
  Run(0.25);
  // Answer elements are named by their zero-based index, so this is "No" and reports 1.
  Tap(*canvas.Find("PanelAskGame/ImageBG/Viewport/Content/Answer1"));
  EXPECT_THAT(answered, ElementsAre(1));
  EXPECT_FALSE(panel->IsShown());

  // Showing again without a new SetAskPanel brings back the same question: its buttons and
  // callbacks outlast the hiding.
  panel->Show();
  Run(0.25);
  Tap(*canvas.Find("PanelAskGame/ImageBG/Viewport/Content/Cancel"));
  EXPECT_EQ(cancelled, 1);
  EXPECT_THAT(answered, ElementsAre(1));
  EXPECT_THAT(shownDuringCallback, ElementsAre(false, false));
}

TEST_F(AskPanelTest, BackdropCancelsOnlyWhenAllowed) {
  // The allowed case runs first, so the second round also shows that a new question does not
  // inherit the earlier permission.
  for (const bool canceledBG : {true, false}) {
    SCOPED_TRACE(canceledBG);
    cancelled = 0;
    Ask({"Yes"}, "Cancel", canceledBG);
    // A press on the panel itself, away from the buttons, is not a press on the backdrop; nor is
    // one on the header the panel reaches up into over its background.
    Tap(panel->title->element());
    Tap(*panel->imageBG->Find("Header"));
    EXPECT_TRUE(panel->IsShown());
    Tap(Vec2{360, 40});
    EXPECT_EQ(cancelled, canceledBG ? 1 : 0);
    EXPECT_EQ(panel->IsShown(), !canceledBG);
    EXPECT_TRUE(answered.empty());
  }
}

TEST_F(AskPanelTest, QuestionWithoutButtonsLeavesOnlyThroughTheBackdrop) {
  Ask({}, "", true);
  EXPECT_TRUE(panel->buttons.empty());
  Tap(Vec2{360, 1200});
  EXPECT_EQ(cancelled, 1);
  EXPECT_FALSE(panel->IsShown());
}

// The second question is set while the first one's answer callback is still running, so the panel
// must bear having its buttons and callbacks replaced in the middle of a tap.
TEST_F(AskPanelTest, CallbackAsksTheNextQuestionOnTheSamePanel) {
  std::optional<int32_t> second;
  panel->SetAskPanel(
      [&](int32_t) {
        // The inner callback runs long after the outer one has returned; its reference stays valid
        // because second is a local of the test itself.
        panel->SetAskPanel([&](int32_t index) { second = index; }, {}, "Second?", "",
                           {"A", "B", "C"}, false);
        panel->Show();
      },
      {}, "First?", "Cancel", {"Go"}, true);
  panel->Show();
  Run(0.25);
  Tap(*panel->buttons[0]);
  EXPECT_TRUE(panel->IsShown());
  EXPECT_EQ(panel->title->text, "Second?");
  Run(0.25);
  // The first question's buttons are gone, and the backdrop no longer cancels.
  EXPECT_EQ(panel->content->ChildCount(), 4u); // the hidden template and three answers
  Tap(Vec2{360, 40});
  EXPECT_TRUE(panel->IsShown());
  Tap(*panel->buttons[2]);
  EXPECT_EQ(second, 2);
  EXPECT_FALSE(panel->IsShown());
}

// The button passes on the index it was given, not its place in the column: 7 becomes 70, while
// the callback from Ask would have recorded 7 and the position would have given 10.
TEST_F(AskPanelTest, AddButtonAppendsAnAnswerWithItsOwnIndex) {
  Ask({"Profile"}, "", false);
  panel->AddButton([this](int32_t index) { answered.push_back(index * 10); }, 7, "Add friend");
  const float h = panel->butobj->sizeDelta.y;
  ASSERT_EQ(panel->buttons.size(), 2u);
  EXPECT_EQ(panel->buttons[1]->anchoredPosition, (Vec2{0, -h}));
  EXPECT_FLOAT_EQ(panel->imageBG->sizeDelta.y, 2 * h + AskPanel::kFrameHeight);
  Tap(*panel->buttons[1]);
  EXPECT_THAT(answered, ElementsAre(70));
}

// The panel is handed only the element, so a counted clear proves that it found this view on it.
class FakeSeatTable : public Component, public SeatTableView {
public:
  void Clear() override { ++clears; }
  int clears = 0;
};

TEST_F(AskPanelTest, SeatTableShowsOnlyWithPlayers) {
  Element& seats = canvas.AddChild("Seats");
  auto& table = seats.AddComponent<FakeSeatTable>();
  panel->gameGUITable = &seats;
  panel->SetAskPanel({}, {}, "Waiting for players...", "Cancel", {}, false);

  panel->ShowWithPlayers();
  EXPECT_EQ(table.clears, 1);
  EXPECT_TRUE(seats.activeSelf());
  // A plain Show after a wait for players must put the seat table away, even though the panel was
  // never hidden in between.
  panel->Show();
  EXPECT_FALSE(seats.activeSelf());
  panel->ShowWithPlayers();
  panel->Hide();
  EXPECT_FALSE(seats.activeSelf());
  EXPECT_FALSE(panel->IsShown());
  // Two calls of ShowWithPlayers, two clears: neither Show nor Hide empties the table.
  EXPECT_EQ(table.clears, 2);
}

// The panel receives finished strings rather than text pairs, so a change of language leaves an
// open question as it was asked, while the label and drop-down beside it follow.
TEST_F(AskPanelTest, OpenQuestionKeepsItsLanguage) {
  Localization localization;
  // A label and a drop-down of the layout, to see the switch reach the screen.
  Element& other = canvas.AddChild("Other");
  auto& otherText = other.AddComponent<Text>();
  other.AddComponent<LocalizationController>(localization, LocalizationText::index1);
  Element& level = canvas.AddChild("Level");
  level.AddChild("Label").AddComponent<Text>();
  auto& dropdown = level.AddComponent<Dropdown>();
  // The three blank options are filled from the three entries given below, in the same order.
  dropdown.options.assign(3, "");
  dropdown.SetValueWithoutNotify(1);
  level.AddComponent<LocalizationDrop>(
      localization, std::vector<LocalizationDrop::Local>{{LocalizationText::index32},
                                                         {LocalizationText::index33},
                                                         {LocalizationText::index34}});

  // Returns a copy in the language selected at the moment of the call.
  const auto in = [&](const TextPair& pair) {
    return std::string(localization.localization(pair));
  };
  panel->SetAskPanel({}, {}, in(LocalizationText::index25), in(LocalizationText::index1),
                     {in(LocalizationText::index26), in(LocalizationText::index37)}, true);
  panel->Show();
  Run(0.25);

  // Selecting the language and telling the listeners are separate steps, and the screen is checked
  // after both.
  localization.Selectlang(Localization::kEnglish);
  localization.GlobalChangeLang.Raise();
  Run(0.25);
  EXPECT_EQ(otherText.text, "Cancel");
  EXPECT_THAT(dropdown.options, ElementsAre("Easy", "Normal", "Hard"));
  EXPECT_EQ(level.Find("Label")->GetComponent<Text>()->text, "Normal");
  // Only the wording changes; the chosen entry stays selected, so its caption reads "Normal".
  EXPECT_EQ(dropdown.value(), 1);
  EXPECT_EQ(panel->title->text, "Хотите продолжить игру?");
  std::vector<std::string> labels;
  for (const Element* button : panel->buttons)
    labels.push_back(Label(*button));
  EXPECT_THAT(labels, ElementsAre("Продолжить", "Начать новую", "Отмена"));
  // The label and the drop-down go before the language they point at.
  Destroy(other);
  Destroy(level);
  // This frame lets the removal happen while localization still exists; as a local it dies before
  // the fixture's canvas.
  Run(kFrame);
}

} // namespace
} // namespace durak
