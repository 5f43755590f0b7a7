// The help panel: the four help pages and the pages that do not exist, the counter, the next
// button closing a single page, and a guided sequence with an empty page in it.

#include "screens/tutorial/tutorial.h"

#include "../results/results_fixture.h"
#include "platform/controls/button.h"
#include "platform/controls/scroll_view.h"
#include "text/localization_text.h"

#include <string>
#include <vector>

namespace durak {
namespace {

class TutorialTest : public ResultsScreenTest {
protected:
  TutorialTest() : tutorial(&BuildPanelTutorial(canvas, localization)) {
    tutorial->TutorialPage.Add([this](int32_t index) { reported.push_back(index); });
  }

  bool BoxShown() const { return tutorial->Sub->ActiveInHierarchy(); }
  const std::string& NextLabel() const { return TextAt(*tutorial->Sub, "ButNext/Label"); }

  Tutorial* tutorial;
  std::vector<int32_t> reported;
};

TEST_F(TutorialTest, HelpPagesByIndex) {
  struct Case {
    int32_t index;
    TextPair page;
  };
  const Case cases[] = {
      {4, LocalizationText::index204},
      {5, LocalizationText::index205},
      {6, LocalizationText::index206},
      {7, LocalizationText::index208},
  };
  for (int32_t language : {Localization::kRussian, Localization::kEnglish}) {
    localization.Selectlang(language);
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "page " << c.index << ", language " << language);
      tutorial->ViewTutorByIndex(c.index);
      Run(kFrame);
      EXPECT_TRUE(tutorial->IsShown());
      EXPECT_TRUE(BoxShown());
      EXPECT_EQ(tutorial->info->text, c.page.In(language));
      EXPECT_EQ(tutorial->page->text, "1/1");
      // The box is at least as long as the page, so all of it can be scrolled to.
      EXPECT_GE(tutorial->scroll->content()->sizeDelta.y, tutorial->scroll->element().RectSize().y);
      tutorial->HideTutorial();
      EXPECT_FALSE(tutorial->IsShown());
    }
  }
  // The rules are far longer than one screen.
  tutorial->ViewTutorByIndex(7);
  EXPECT_GT(tutorial->scroll->content()->sizeDelta.y, 2 * tutorial->scroll->element().RectSize().y);
  EXPECT_TRUE(reported.empty()) << "single pages report nothing";
}

TEST_F(TutorialTest, ThereAreNoOtherPages) {
  for (int32_t index : {3, 8, -1, 0}) {
    SCOPED_TRACE(index);
    tutorial->ViewTutorByIndex(7);
    tutorial->ViewTutorByIndex(index);
    EXPECT_FALSE(tutorial->IsShown());
    EXPECT_EQ(tutorial->page->text, "1/0");
  }
}

TEST_F(TutorialTest, TheNextButtonClosesASinglePage) {
  tutorial->ViewTutorByIndex(7);
  Run(0.5);
  EXPECT_EQ(NextLabel(), "Понятно");
  Tap(*tutorial->Sub->Find("ButNext"));
  EXPECT_FALSE(tutorial->IsShown());
  EXPECT_EQ(tutorial->currentshow, 1);

  // The ✕ closes too.
  tutorial->ViewTutorByIndex(4);
  Run(0.5);
  Tap(*tutorial->Sub->Find("ButClose"));
  EXPECT_FALSE(tutorial->IsShown());
}

TEST_F(TutorialTest, AGuidedSequenceHidesOnItsEmptyPageAndReportsEveryStep) {
  tutorial->sequence = {"first", "", "third", "fourth"};
  tutorial->ActionBegin();
  EXPECT_FALSE(tutorial->isSingle);
  EXPECT_TRUE(tutorial->IsShown());
  EXPECT_EQ(tutorial->info->text, "first");
  EXPECT_EQ(tutorial->page->text, "1/4");
  EXPECT_EQ(NextLabel(), "Далее");

  tutorial->ActionNext();
  EXPECT_FALSE(tutorial->IsShown());
  EXPECT_FALSE(BoxShown());
  EXPECT_EQ(tutorial->page->text, "2/4");
  EXPECT_EQ(reported, std::vector<int32_t>{1});
  Run(1);
  EXPECT_FALSE(tutorial->IsShown()) << "the empty page stays hidden until the next step";

  tutorial->ActionNext();
  EXPECT_TRUE(tutorial->IsShown());
  EXPECT_TRUE(BoxShown());
  EXPECT_EQ(tutorial->info->text, "third");
  EXPECT_EQ(tutorial->page->text, "3/4");

  tutorial->ActionNext();
  EXPECT_EQ(NextLabel(), "Понятно");
  tutorial->ActionNext();
  EXPECT_FALSE(tutorial->IsShown());
  // After the last page the listener hears the page count.
  EXPECT_EQ(reported, (std::vector<int32_t>{1, 2, 3, 4}));

  // A sequence with nothing in it shows nothing.
  tutorial->sequence.clear();
  tutorial->ActionBegin();
  EXPECT_FALSE(tutorial->IsShown());
  EXPECT_EQ(tutorial->page->text, "1/0");
}

} // namespace
} // namespace durak
