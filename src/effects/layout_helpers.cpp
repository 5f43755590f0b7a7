/*
 * Behaviour that screens attach to panels and controls, driven mostly by activation: enabling
 * wires taps, builds an element behind the panel or starts a routine, and disabling settles or
 * removes what was started. In the picker and the toggle group a tap raises the event and then
 * updates the look, while the WithoutNotify methods update the look alone. Flags keep their
 * handlers from being added again at each activation. The routines here share one name, so a
 * component has one running at a time.
 */
#include "effects/layout_helpers.h"

#include "effects/effect_routine.h"
#include "effects/placement.h"
#include "effects/tweens.h"
#include "platform/canvas.h"
#include "platform/element.h"
#include "platform/image.h"
#include "platform/text.h"

#include <algorithm>

namespace durak {

namespace {

constexpr float kScrollSeconds = 0.2f;

// Hides and shows the element again, so its components run their activation effects anew.
void Reshow(Element* element) {
  if (!element) return;
  element->SetActive(false);
  element->SetActive(true);
}

// Places `behind` among `panel`'s siblings directly before it.
void PutBehind(Element& behind, Element& panel) {
  // Both must share a parent before their sibling indices can be compared.
  if (!panel.parent() || !behind.SetParent(*panel.parent())) return;
  const size_t p = panel.SiblingIndex();
  const size_t s = behind.SiblingIndex();
  // Taking `behind` out from before the panel moves the panel down by one. With the panel at 3 and
  // `behind` at 1, the target is 2 and the panel ends at 3 again; with `behind` at 5, the target
  // is 3 and the panel moves to 4.
  behind.SetSiblingIndex(s < p ? p - 1 : p);
}

} // namespace

// SelectedScroll

void SelectedScroll::OnEnable() {
  if (!prepared_) Prepare();
}

void SelectedScroll::Prepare() {
  prepared_ = true;
  Element* content = Scroll ? Scroll->content() : nullptr;
  if (content && !Buttonslist.empty() && Buttonslist.back()) {
    const Element& last = *Buttonslist.back();
    const float width = last.anchoredPosition.x + last.RectSize().x * last.localScale.x + 10;
    // The content ends 10 units past the last item but is never narrower than the view: an item at
    // 400 with a scaled width of 100 gives 510.
    content->sizeDelta.x = std::max(width, Scroll->element().RectSize().x);
  }
  for (size_t i = 0; i < Buttonslist.size(); ++i) {
    Element* item = Buttonslist[i];
    if (!item) continue;
    Button* button = item->GetComponent<Button>();
    if (!button) button = &item->AddComponent<Button>();
    // The handler keeps the position in the list, not the item, so reordering `Buttonslist` after
    // this point would make taps select other items.
    button->onClick.Add([this, i] { Selecter(static_cast<int>(i)); });
  }
}

void SelectedScroll::Selecter(int index) {
  // Listeners get the index as passed and before the checker moves. An index out of range reaches
  // them unchanged, although the display falls back to item 0.
  onSelected.Raise(index);
  SelecterOnWithoutNotify(index);
}

void SelectedScroll::SelecterOnWithoutNotify(int index) {
  if (Buttonslist.empty()) return;
  if (index < 0 || static_cast<size_t>(index) >= Buttonslist.size()) index = 0;
  const Element* item = Buttonslist[static_cast<size_t>(index)];
  if (!item) return;
  if (Checker) {
    Checker->anchoredPosition = item->anchoredPosition;
    Reshow(Checker);
  }
  Element* content = Scroll ? Scroll->content() : nullptr;
  if (!content) return;
  const float viewport = Scroll->element().RectSize().x;
  const float width = content->RectSize().x;
  // Puts the item's middle at the middle of the view, then limits the scroll to the content's
  // ends. For a view of 300, content of 510 and an item at 400 that is 100 wide, 150 - 400 - 50 =
  // -300, which is limited to -210.
  float x = viewport / 2 - item->anchoredPosition.x - item->RectSize().x * item->localScale.x / 2;
  // The left bound last: content narrower than the viewport stays at 0.
  x = std::max(x, -(width - viewport));
  x = std::min(x, 0.0f);
  RunAnimeContent({x, content->anchoredPosition.y});
}

void SelectedScroll::RunAnimeContent(Vec2 to) {
  // Stored first because the routine reads it every frame and OnDisable jumps to it. While the
  // picker is inactive, the content goes there at once.
  outside_to = to;
  StopRoutine(kAnime);
  Element* content = Scroll ? Scroll->content() : nullptr;
  if (!content) return;
  if (!isActiveAndEnabled()) {
    content->anchoredPosition = to;
    return;
  }
  StartRoutine(kAnime, ScrollContent());
}

Routine SelectedScroll::ScrollContent() {
  // Found again each frame: the scroll view may lose its content while the routine waits.
  Element* content = Scroll->content();
  // Each frame a growing share of what is left: quick at first, slowing into place.
  for (float elapsed = 0; content && elapsed < kScrollSeconds;) {
    // The share is 0 on the first pass and half of the remaining distance at 0.1 seconds. These
    // steps need not land exactly on the target, so the position is set once more after the loop.
    content->anchoredPosition +=
        (outside_to - content->anchoredPosition) * (elapsed / kScrollSeconds);
    elapsed += static_cast<float>(loop().DeltaTime());
    co_await NextStep();
    content = Scroll->content();
  }
  if (content) content->anchoredPosition = outside_to;
}

// Finishes the move at once, so content hidden in the middle of a scroll does not reappear
// halfway.
void SelectedScroll::OnDisable() {
  if (Element* content = Scroll ? Scroll->content() : nullptr)
    content->anchoredPosition = outside_to;
}

// ToggleSingle

void ToggleSingle::Awake() {
  button = element().GetComponent<Button>();
  if (!button) button = &element().AddComponent<Button>();
  button->onClick.Add([this] { OnTap(); });
}

void ToggleSingle::SetListener(std::function<void(int)> response, int link) {
  response_ = std::move(response);
  link_ = link;
}

// A tap does not touch `IsOn` or the checkmark. In a group, the response leads to ChangeValue,
// which moves the mark through SetMark.
void ToggleSingle::OnTap() {
  Reshow(LayerAffect);
  if (response_) response_(link_);
}

void ToggleSingle::SetMark(bool _ison) {
  IsOn = _ison;
  if (checkmark) checkmark->SetActive(_ison);
}

// TogglesController

void TogglesController::OnEnable() {
  if (registered_) return;
  registered_ = true;
  for (size_t i = 0; i < toggles.size(); ++i) {
    if (toggles[i])
      toggles[i]->SetListener([this](int link) { ChangeValue(link); }, static_cast<int>(i));
  }
}

void TogglesController::ChangeValue(int index) {
  // Raised before the marks move, so a listener that reads `IsOn` here still finds the previous
  // choice.
  onValueChanged.Raise(index);
  SetValueWithoutNotify(index);
}

// Clears every mark first, so at most one toggle stays on. An index out of range, such as -1,
// leaves none marked.
void TogglesController::SetValueWithoutNotify(int index) {
  for (ToggleSingle* toggle : toggles) {
    if (toggle) toggle->SetMark(false);
  }
  if (index >= 0 && static_cast<size_t>(index) < toggles.size() &&
      toggles[static_cast<size_t>(index)])
    toggles[static_cast<size_t>(index)]->SetMark(true);
}

// ShadowBG

void ShadowBG::OnEnable() {
  Element& panel = element();
  // A shadow kept by `dontdestroy` is reused and aligned again. A new one starts inside the panel
  // and becomes its sibling in PutBehind.
  if (!pl) pl = canvas().Instantiate("prefShadowBG", panel);
  if (!pl) return;
  pl->SetAnchors(panel.anchorMin, panel.anchorMax);
  pl->pivot = panel.pivot;
  pl->sizeDelta = panel.sizeDelta;
  pl->anchoredPosition = panel.anchoredPosition;
  PutBehind(*pl, panel);
  pl->localScale = {1, 1};
}

void ShadowBG::OnDisable() {
  if (!pl || dontdestroy) return;
  Destroy(*pl);
  pl = nullptr;
}

// The shadow does not follow its panel by itself: code that resizes the panel while it is shown
// has to call this, and UpdatePosition after moving it.
void ShadowBG::UpdateSize() {
  if (pl) pl->sizeDelta = element().sizeDelta;
}

void ShadowBG::UpdatePosition() {
  if (pl) pl->anchoredPosition = element().anchoredPosition;
}

// BlockBG

void BlockBG::OnEnable() {
  Element& panel = element();
  // A backdrop left from an earlier activation goes first, so the panel never has two.
  if (pl) Destroy(*pl);
  pl = nullptr;
  if (!panel.parent()) return;
  pl = canvas().Instantiate("prefBlockBG", *panel.parent());
  if (!pl) return;
  PutBehind(*pl, panel);
  // The whole screen: the canvas's size, centred where the canvas is.
  const Canvas& screen = canvas();
  pl->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  pl->pivot = screen.pivot;
  pl->sizeDelta = screen.size();
  SetWorldPosition(*pl, screen.WorldPosition());
  // Components the template already has are reused, and missing ones are added.
  Image* image = pl->GetComponent<Image>();
  if (!image) image = &pl->AddComponent<Image>();
  image->color = color;
  AnimeFaderGUI* fader = pl->GetComponent<AnimeFaderGUI>();
  if (!fader) fader = &pl->AddComponent<AnimeFaderGUI>();
  fader->durationFadeIn = 0.2f;
  fader->FadeIn();
  if (closeWithObject) {
    Button* tap = pl->GetComponent<Button>();
    if (!tap) tap = &pl->AddComponent<Button>();
    // The backdrop goes when the panel does, so the handler never outlives this component.
    tap->onClick.Add([this] { element().SetActive(false); });
  }
}

void BlockBG::OnDisable() {
  if (pl) Destroy(*pl);
  pl = nullptr;
}

// AutoResizeContentForText

void AutoResizeContentForText::OnEnable() {
  element().anchoredPosition = {0, 0};
  StartRoutine(kAnime, Resize());
}

Routine AutoResizeContentForText::Resize() {
  co_await Wait(1);
  // Checked after the wait, so the text and the fonts may still be set during that second.
  if (!TextComponent || !metrics) co_return;
  element().sizeDelta = {0, TextComponent->PreferredHeight(*metrics)};
}

// ContentStartPosition

void ContentStartPosition::OnEnable() {
  element().anchoredPosition = {0, 0};
}

} // namespace durak
