/*
 * Asks a question with a column of answer buttons and reports the choice through callbacks.
 * SetAskPanel replaces the old question and makes one button for each answer from a hidden
 * template; AddButton can append more; Show or ShowWithPlayers then opens the panel. A press hides
 * the panel before its callback runs, so the callback can ask the next question on the same panel.
 * FitHeights sizes the panel to its buttons up to a limit, beyond which they scroll.
 * BuildAskPanelTemplate creates the element tree whose names Awake looks up.
 */
#include "screens/dialogs/ask_panel.h"

#include "effects/look.h"
#include "effects/tweens.h"
#include "platform/canvas.h"
#include "platform/controls/button.h"
#include "platform/controls/scroll_view.h"
#include "platform/element.h"
#include "platform/image.h"
#include "platform/text.h"
#include "screens/kit/panel_kit.h"
#include "screens/kit/rounded_image.h"

#include <algorithm>
#include <utility>

namespace durak {

using panel_kit::Stretch;

namespace {

constexpr float kAskPanelWidth = 600;
constexpr float kAskRowHeight = 112; // a 96-unit button and the 16 units to the next
constexpr float kAskButtonHeight = 96;
constexpr float kAskTitleArea = 104; // of kFrameHeight; the rest is the margin under the buttons
// The panel reaches this far above its background's own height, so that a title of two lines at
// the full size has room and margins; the background keeps the height the buttons give it.
constexpr float kAskHeaderRoom = 40;
constexpr float kAskTitleTop = 18;
constexpr float kAskTitleGap = 10;
constexpr float kAskSidePadding = 24;
constexpr float kAskMoreHintSize = 48;

// Hangs the element from its parent's top edge across the full width: with the anchors at both
// sides, a width delta of 0 means as wide as the parent.
void TopRow(Element& element, float height) {
  element.SetAnchors({0, 1}, {1, 1});
  element.pivot = {0.5f, 1};
  element.anchoredPosition = {};
  element.sizeDelta = {0, height};
}

SeatTableView* SeatTable(Element* element) {
  if (!element) return nullptr;
  // The dynamic_cast also accepts classes derived from SeatTableView. A null element or one
  // without such a component gives null, which Open takes as no table to clear.
  for (size_t i = 0; i < element->ComponentCount(); ++i) {
    if (auto* view = dynamic_cast<SeatTableView*>(&element->ComponentAt(i))) return view;
  }
  return nullptr;
}

} // namespace

void AskPanel::Awake() {
  Element& self = element();
  // Pointers set beforehand are kept; the rest are found by path. The paths repeat the names given
  // in BuildAskPanelTemplate, so a rename has to be made in both places.
  if (!imageBG) imageBG = self.Find("ImageBG");
  if (!title) {
    if (Element* found = self.Find("ImageBG/Title")) title = found->GetComponent<Text>();
  }
  if (!content) content = self.Find("ImageBG/Viewport/Content");
  if (!butobj) butobj = self.Find("ImageBG/Viewport/Content/Answer");
  if (!moreHint) moreHint = self.Find("ImageBG/MoreHint");
  if (!buttonBG) {
    if (Element* found = self.Find("ButtonBG")) buttonBG = found->GetComponent<Button>();
  }
}

void AskPanel::SetAskPanel(Response response, Cancel cancel, const std::string& _title,
                           const std::string& _button_cancel,
                           const std::vector<std::string>& _button_answer, bool canceledBG) {
  Stretch(element());
  if (butobj) butobj->SetActive(false);
  // Hidden as well, since destruction waits for the end of the frame.
  for (Element* button : buttons) {
    button->SetActive(false);
    Destroy(*button);
  }
  // The list is emptied here because its size places the next button: the new question's first row
  // has to start at 0.
  buttons.clear();
  // A new question starts at its first answer, wherever the last one was scrolled to.
  if (content) content->anchoredPosition = {};
  if (title) title->text = _title;
  if (buttonBG) {
    // The old question's listener goes in either case. Without canceledBG the backdrop then has
    // none, and the question can be left only through its buttons.
    buttonBG->onClick.Clear();
    if (canceledBG) buttonBG->onClick.Add([this, cancel] { ActionCancel(cancel); });
  }
  for (size_t i = 0; i < _button_answer.size(); ++i) {
    // Each listener takes its own copy of the callback and index, since the parameters are gone by
    // the time a button is pressed.
    const auto index = static_cast<int32_t>(i);
    if (Element* button = MakeButton(_button_answer[i], false))
      button->GetComponent<Button>()->onClick.Add(
          [this, response, index] { Responded(response, index); });
  }
  // An empty label means no cancel button. Otherwise it comes after the answers passed in, as the
  // lowest row.
  if (!_button_cancel.empty()) {
    if (Element* button = MakeButton(_button_cancel, true))
      button->GetComponent<Button>()->onClick.Add([this, cancel] { ActionCancel(cancel); });
  }
  FitHeights();
}

void AskPanel::AddButton(Response response, int32_t index, const std::string& _button_answer) {
  // The new row goes below those already there, a cancel button included. The index reported is
  // the caller's and need not match the row.
  if (Element* button = MakeButton(_button_answer, false))
    button->GetComponent<Button>()->onClick.Add(
        [this, response = std::move(response), index] { Responded(response, index); });
  FitHeights();
}

Element* AskPanel::MakeButton(const std::string& label, bool cancel) {
  // Without a template or a content element no button can be made; callers skip the listener when
  // they get null.
  if (!butobj || !content) return nullptr;
  Element* button = canvas().Instantiate(*butobj, *content);
  if (!button || !button->GetComponent<Button>()) return nullptr;
  const float h = butobj->sizeDelta.y;
  // Rows are stacked downwards by the template's height: at 112 units, a button made when two
  // exist is placed at -224.
  button->anchoredPosition = {0, -h * static_cast<float>(buttons.size())};
  button->SetName(cancel ? "Cancel" : "Answer" + std::to_string(buttons.size()));
  if (Element* labelElement = button->Find("Label")) {
    if (auto* text = labelElement->GetComponent<Text>()) {
      text->text = label;
      text->bold = cancel;
    }
  }
  // The template wears the primary colours, so only a cancel button has to be recoloured, border
  // and face separately.
  if (cancel) {
    if (Element* border = button->Find("Border")) {
      if (auto* shape = border->GetComponent<RoundedImage>())
        shape->SetColor(look::kSecondaryBorder);
    }
    if (Element* face = button->Find("Border/Face")) {
      if (auto* shape = face->GetComponent<RoundedImage>()) shape->SetColor(look::kSecondary);
    }
  }
  button->SetActive(true);
  buttons.push_back(button);
  return button;
}

void AskPanel::FitHeights() {
  if (!butobj) return;
  const float h = butobj->sizeDelta.y;
  const auto count = static_cast<int32_t>(buttons.size());
  // The content grows with every button, the background only up to kVisibleRows. Two rows of 112
  // make the content 224 units high; rows beyond the limit are reached by scrolling.
  if (content) content->sizeDelta.y = h * static_cast<float>(count);
  if (imageBG) {
    const float w = imageBG->sizeDelta.x;
    imageBG->sizeDelta = {w, h * static_cast<float>(std::min(count, kVisibleRows)) + kFrameHeight};
  }
}

void AskPanel::Update() {
  if (!moreHint || !content || !content->parent()) return;
  // What is left under the visible part: content of 560 in a view of 336 leaves 224 at the start
  // and 0 when scrolled by 224. It is worked out in each update because scrolling changes it, and
  // a remainder of up to 1 unit counts as the end.
  const float below =
      content->RectSize().y - content->parent()->RectSize().y - content->anchoredPosition.y;
  moreHint->SetActive(below > 1);
}

void AskPanel::Show() {
  Open(false);
}

void AskPanel::ShowWithPlayers() {
  Open(true);
}

void AskPanel::Open(bool withPlayers) {
  Element& panel = element();
  panel.SetAsLastSibling();
  panel.SetActive(true);
  if (withPlayers) {
    // Cleared before the table is turned on, so players from an earlier question do not appear.
    if (SeatTableView* table = SeatTable(gameGUITable)) table->Clear();
  }
  if (gameGUITable) gameGUITable->SetActive(withPlayers);
  if (auto* fader = panel.GetComponent<AnimeFaderGUI>()) fader->FadeIn();
}

void AskPanel::Hide() {
  element().SetActive(false);
  // The table is hidden by its own call, as Open also switches it separately from the panel.
  if (gameGUITable) gameGUITable->SetActive(false);
}

bool AskPanel::IsShown() const {
  // Also false while a parent is hidden, even if the panel itself is active.
  return element().ActiveInHierarchy();
}

void AskPanel::Responded(const Response& response, int32_t index) {
  // The callback may build the next question on this panel, replacing `response` itself.
  Response call = response;
  // Hidden before the call: done afterwards, it would close a question that the callback had just
  // opened.
  Hide();
  if (call) call(index);
}

void AskPanel::ActionCancel(const Cancel& cancel) {
  // Copied for the same reason as in Responded: a new question clears the listeners, and with them
  // the callback that this reference points to.
  Cancel call = cancel;
  Hide();
  if (call) call();
}

namespace {

void BuildAnswerTemplate(Element& content) {
  Element& answer = content.AddChild("Answer");
  TopRow(answer, kAskRowHeight);
  answer.AddComponent<Button>();
  // Half of the 16 spare units, 8 above and 8 below each button, which puts 16 between neighbours.
  const float margin = (kAskRowHeight - kAskButtonHeight) / 2;
  panel_kit::BorderedFace(answer, look::kPrimary, look::kPrimary, look::kButtonRadius, margin);
  Element& label = answer.AddChild("Label");
  Stretch(label, {16, margin}, {-16, -margin});
  auto& text = label.AddComponent<Text>("", look::kButtonTextSize, look::kInk);
  text.minFontSize = look::kMinButtonTextSize;
  text.alignH = TextAlignH::Center;
  text.alignV = TextAlignV::Middle;
  answer.SetActive(false);
}

} // namespace

Element& BuildAskPanelTemplate(Canvas& canvas) {
  Element& panel = canvas.templates().AddChild("PanelAskGame");
  Stretch(panel);
  panel.AddComponent<AskPanel>();
  auto& fader = panel.AddComponent<AnimeFaderGUI>();
  fader.durationFadeIn = 0.2f;

  Element& backdrop = panel.AddChild("ButtonBG");
  Stretch(backdrop);
  backdrop.AddComponent<Image>(Picture{}, look::kBackdrop);
  backdrop.AddComponent<Button>();

  Element& background = panel.AddChild("ImageBG");
  background.sizeDelta = {kAskPanelWidth, AskPanel::kFrameHeight};
  // The panel as drawn, header included, sits in the middle of the screen.
  background.anchoredPosition = {0, -kAskHeaderRoom / 2};
  // Transparent, but they stop presses on the panel from reaching the backdrop.
  const Color stop{1, 1, 1, 0};
  background.AddComponent<Image>(Picture{}, stop);
  Element& header = background.AddChild("Header");
  header.SetAnchors({0, 1}, {1, 1});
  // With its pivot at the bottom and its anchors on the background's top edge, the header reaches
  // upwards by its full height.
  header.pivot = {0.5f, 0};
  header.sizeDelta = {0, kAskHeaderRoom};
  header.AddComponent<Image>(Picture{}, stop);
  panel_kit::SoftShadow(background, look::kPanelRadius, kAskHeaderRoom);
  Element& body = background.AddChild("Body");
  // Stretched past the background's top by the header's 40 units, so both are drawn as one panel.
  Stretch(body, {}, {0, kAskHeaderRoom});
  RoundedImage::Build(body, look::kPanel, look::kPanelRadius);

  Element& title = background.AddChild("Title");
  // Room for two lines at the full size; longer titles shrink to fit.
  TopRow(title, kAskHeaderRoom - kAskTitleTop + kAskTitleArea - kAskTitleGap);
  // The title starts 22 units above the background's top edge, 18 below the header's. Its height
  // of 116 (40 - 18 + 104 - 10) ends it 94 below that edge, 10 short of the answers at 104.
  title.anchoredPosition = {0, kAskHeaderRoom - kAskTitleTop};
  // Set after TopRow, which resets the width delta to 0. Taking 24 from each side leaves 552 of
  // the panel's 600 units.
  title.sizeDelta.x = -2 * kAskSidePadding;
  auto& titleText = title.AddComponent<Text>("", look::kPanelTitleSize, look::kInk);
  titleText.bold = true;
  titleText.minFontSize = look::kMinPanelTitleSize;
  titleText.alignH = TextAlignH::Center;
  titleText.alignV = TextAlignV::Middle;

  Element& viewport = background.AddChild("Viewport");
  // The margins above and below add up to kFrameHeight, the amount FitHeights adds to the visible
  // rows, so the viewport is exactly as high as those rows.
  Stretch(viewport, {kAskSidePadding, AskPanel::kFrameHeight - kAskTitleArea},
          {-kAskSidePadding, -kAskTitleArea});
  viewport.AddComponent<ScrollView>();
  Element& content = viewport.AddChild("Content");
  // The height stays 0 until FitHeights counts the buttons.
  TopRow(content, 0);
  BuildAnswerTemplate(content);

  // Half over the panel's lower edge, so it reads as a sign rather than as one more answer.
  Element& more = background.AddChild("MoreHint");
  more.SetAnchors({0.5f, 0}, {0.5f, 0});
  more.pivot = {0.5f, 0.5f};
  more.sizeDelta = {kAskMoreHintSize, kAskMoreHintSize};
  // A radius of half the size, 24 of 48, makes the shape a circle.
  RoundedImage::Build(more, look::kPrimary, kAskMoreHintSize / 2);
  Element& arrow = more.AddChild("Arrow");
  Stretch(arrow);
  auto& arrowText = arrow.AddComponent<Text>("\u25BC", look::kBodySize, look::kInk);
  arrowText.alignH = TextAlignH::Center;
  arrowText.alignV = TextAlignV::Middle;
  // Update turns it on once there are answers below the visible part.
  more.SetActive(false);

  panel.SetActive(false);
  canvas.RegisterTemplate("prefAskPanel", panel);
  return panel;
}

} // namespace durak
