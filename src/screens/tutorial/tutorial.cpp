/*
 * Shows pages of text one at a time in a scrolling box, either a single help page or the steps of
 * a sequence. Both entry points fill tutorialInfo and go through ShowFirstPage, and the next
 * button then moves currentshow along that list. ShowPage sets the text, reveals the box and sizes
 * it, while ShowCounter brings the page number and button label into line with currentshow. Page
 * changes are reported through TutorialPage when a sequence is running.
 */
#include "screens/tutorial/tutorial.h"

#include "effects/tweens.h"
#include "platform/controls/button.h"
#include "platform/controls/scroll_view.h"
#include "platform/element.h"
#include "platform/text.h"
#include "screens/kit/panel_kit.h"
#include "text/localization.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace durak {

using namespace panel_kit;

namespace {

constexpr Vec2 kHelpCardSize{640, 1120};
constexpr float kTextTop = 104;
// Leaves room for the button and the counter above it. The counter starts 12 over the button and
// is 36 high, so 8 remain between it and the text.
constexpr float kTextBottom = 24 + kButtonHeight + 56;
constexpr float kHelpSide = 36;
constexpr float kTextSize = 28;
constexpr float kHelpFadeSeconds = 0.2f;

constexpr TextPair kHelpTitle{"Справка", "Help"};
constexpr TextPair kNext{"Далее", "Next"};
constexpr TextPair kHelpDone{"Понятно", "Got it"};

// Without fonts to measure with: a DejaVu Sans letter averages a little over half the size.
float EstimatedHeight(std::string_view text, float width, float size) {
  // A box 568 wide with 28 size text gives 568 / 15.68, so 36 letters a line. The lower bound of 1
  // keeps the later division valid when the width is still zero.
  const float perLine = std::max(1.0f, std::floor(width / (size * 0.56f)));
  float lines = 0;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    const std::string_view line =
        text.substr(start, end == std::string_view::npos ? text.npos : end - start);
    // Code points, not bytes: the Russian pages are two bytes a letter.
    float letters = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-letter Russian
    // word of four bytes counts as 2.
    for (const char c : line)
      letters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    // An empty line still takes up one line. At 36 letters a line, 80 letters round up to 3.
    lines += std::max(1.0f, std::ceil(letters / perLine));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines * size * 1.2f;
}

} // namespace

// The page list, the position and the element pointers start at their defaults; the copy's own
// Awake finds its parts.
Tutorial::Tutorial(const Tutorial& other)
    : Cloneable(other), coreController(other.coreController), isSingle(other.isSingle),
      localization(other.localization), metrics(other.metrics), sequence(other.sequence) {}

std::optional<TextPair> Tutorial::HelpPage(int32_t index) {
  switch (index) {
  case 4:
    return LocalizationText::index204;
  case 5:
    return LocalizationText::index205;
  case 6:
    return LocalizationText::index206;
  // Pages 4 to 6 map to index204 to index206 in step, but page 7 takes index208.
  case 7:
    return LocalizationText::index208;
  default:
    return std::nullopt;
  }
}

void Tutorial::Awake() {
  const Element& panel = element();
  Sub = panel.Find("Sub");
  if (Element* view = panel.Find("Sub/Viewport")) scroll = view->GetComponent<ScrollView>();
  if (Element* text = panel.Find("Sub/Viewport/Content/info")) info = text->GetComponent<Text>();
  if (Element* counter = panel.Find("Sub/page")) page = counter->GetComponent<Text>();
  if (Element* label = panel.Find("Sub/ButNext/Label")) nextLabel = label->GetComponent<Text>();
  if (Element* next = panel.Find("Sub/ButNext")) {
    if (auto* button = next->GetComponent<Button>()) button->onClick.Add([this] { ActionNext(); });
  }
  if (Element* close = panel.Find("Sub/ButClose")) {
    if (auto* button = close->GetComponent<Button>())
      button->onClick.Add([this] { HideTutorial(); });
  }
}

// An index without a help page leaves the list empty, and ShowFirstPage then hides the panel. The
// text is taken in the language selected now, so a later switch does not alter a page already
// open.
void Tutorial::ViewTutorByIndex(int32_t index) {
  isSingle = true;
  tutorialInfo.clear();
  if (const std::optional<TextPair> help = HelpPage(index)) {
    const int32_t language = localization ? localization->selectlang() : Localization::kRussian;
    tutorialInfo.push_back({std::string(help->In(language))});
  }
  ShowFirstPage();
}

void Tutorial::ActionBegin() {
  isSingle = false;
  tutorialInfo.clear();
  for (const std::string& text : sequence)
    tutorialInfo.push_back({text});
  ShowFirstPage();
}

void Tutorial::ShowFirstPage() {
  currentshow = 0;
  if (tutorialInfo.empty()) {
    SetPanel(false);
  } else {
    // ShowPage returns early on an empty text, so the box has to be hidden beforehand or the
    // previous one would stay up.
    if (Sub) Sub->SetActive(false);
    ShowPage();
  }
  ShowCounter();
}

// Needs currentshow to be a valid index into tutorialInfo; both callers check that first. FitText
// comes last because it measures the text set here.
void Tutorial::ShowPage() {
  const std::string& text = tutorialInfo[static_cast<size_t>(currentshow)].info;
  if (info) info->text = text;
  if (text.empty()) return;
  if (Sub) Sub->SetActive(true);
  SetPanel(true);
  FitText();
}

// Past the last page the panel just closes, so on a single help page this button works as a close
// button. A sequence of three pages raises 1, 2 and then 3, the last with the panel already
// hidden.
void Tutorial::ActionNext() {
  currentshow += 1;
  if (currentshow < static_cast<int32_t>(tutorialInfo.size())) {
    // Hiding the panel first makes SetPanel treat the next page as newly shown, so it fades in
    // again.
    SetPanel(false);
    if (Sub) Sub->SetActive(false);
    ShowPage();
  } else {
    SetPanel(false);
  }
  ShowCounter();
  // Raised last, so listeners find the panel and counter already on the new page.
  if (!isSingle) TutorialPage.Raise(currentshow);
}

// Leaves currentshow and the page list as they are and raises no event.
void Tutorial::HideTutorial() {
  SetPanel(false);
}

bool Tutorial::IsShown() const {
  return element().ActiveInHierarchy();
}

void Tutorial::ShowCounter() {
  if (page) page->text = PageText();
  if (nextLabel) {
    // With one page, 1 < 1 is false and the button reads as done; on the first of three, 1 < 3
    // makes it read as next.
    const bool more = currentshow + 1 < static_cast<int32_t>(tutorialInfo.size());
    const int32_t language = localization ? localization->selectlang() : Localization::kRussian;
    nextLabel->text = std::string((more ? kNext : kHelpDone).In(language));
  }
}

std::string Tutorial::PageText() const {
  return std::to_string(currentshow + 1) + "/" + std::to_string(tutorialInfo.size());
}

void Tutorial::SetPanel(bool shown) {
  Element& panel = element();
  if (!shown) {
    panel.SetActive(false);
    return;
  }
  // Read before the panel is activated; afterwards it would be true every time and the fade would
  // never start.
  const bool wasShown = panel.activeSelf();
  panel.SetAsLastSibling();
  panel.SetActive(true);
  if (auto* fader = panel.GetComponent<AnimeFaderGUI>(); fader && !wasShown) fader->FadeIn();
}

void Tutorial::FitText() {
  if (!info || !scroll || !scroll->content()) return;
  Element& box = *scroll->content();
  const float view = scroll->element().RectSize().y;
  const float width = info->element().RectSize().x;
  const float needed = metrics ? info->PreferredHeight(*metrics)
                               : EstimatedHeight(info->text, width, info->fontSize);
  // At least as tall as the viewport, so a short page fills it. Three estimated lines of size 28
  // need 100.8, plus 24 of spare room, so 124.8.
  box.sizeDelta.y = std::max(view, needed + 24);
  scroll->SetContentPosition({0, 0});
}

Tutorial& BuildPanelTutorial(Element& parent, Localization& localization, FontMetrics* metrics) {
  Element& panel = ScreenPanel(parent, "PanelTutorial");
  Element& sub = PanelCard(panel, kHelpCardSize);
  sub.SetName("Sub");
  TitleLabel(sub, &localization, kHelpTitle);
  CloseButton(sub);

  Element& viewport = sub.AddChild("Viewport");
  Stretch(viewport, {kHelpSide, kTextBottom}, {-kHelpSide, -kTextTop});
  viewport.AddComponent<ScrollView>();
  Element& content = viewport.AddChild("Content");
  content.SetAnchors({0, 1}, {1, 1});
  content.pivot = {0.5f, 1};
  content.sizeDelta = {0, 0};
  Element& text = content.AddChild("info");
  Stretch(text);
  Text& body = text.AddComponent<Text>("", kTextSize, kTitleInk);
  body.alignH = TextAlignH::Left;
  body.alignV = TextAlignV::Top;

  Element& counter =
      Place(sub, "page", {0.5f, 0}, {0.5f, 0}, {0, 24 + kButtonHeight + 12}, {200, 36});
  // The same text PageText gives before any page is loaded.
  Text& counterText = counter.AddComponent<Text>("1/0", kNoteSize, kMuted);
  counterText.bold = true;
  counterText.alignH = TextAlignH::Center;
  counterText.alignV = TextAlignV::Middle;

  // The label follows the page (next or done), so the component sets it, not the layout.
  Element& next = PrimaryButton(sub, "ButNext", kHelpDone.In(localization.selectlang()),
                                {kHelpCardSize.x - 80, kButtonHeight})
                      .element();
  AtBottom(next, 24);

  panel.AddComponent<AnimeFaderGUI>().durationFadeIn = kHelpFadeSeconds;
  // Added after the children, so that Awake can find them by path.
  auto& tutorial = panel.AddComponent<Tutorial>();
  tutorial.localization = &localization;
  tutorial.metrics = metrics;
  return tutorial;
}

} // namespace durak
