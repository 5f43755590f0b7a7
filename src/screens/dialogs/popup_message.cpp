/*
 * Shows three kinds of message by cloning two templates: stacked chips, a single replaceable chip,
 * and a speech bubble at a seat. Each entry point first calls Wire, which joins one destruction
 * channel shared by both templates, so that every clone made afterwards reports its end there. The
 * elements are held as raw pointers, and PopupDestroyed is where a pointer is dropped when its
 * element fades away by itself. For the stack it also moves the remaining chips up and starts the
 * next fade-out. Code that removes an element early clears the pointer itself.
 */
#include "screens/dialogs/popup_message.h"

#include "effects/look.h"
#include "effects/placement.h"
#include "effects/tweens.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "platform/canvas.h"
#include "platform/element.h"
#include "platform/image.h"
#include "platform/text.h"
#include "screens/kit/panel_kit.h"
#include "screens/kit/rounded_image.h"
#include "sound/audio_controller.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace durak {

using panel_kit::Stretch;

namespace {

constexpr Vec2 kChipSize{560, 80};
// The bubble's element is wider than the bubble drawn: pushed against the edge of the safe area,
// it keeps this margin.
constexpr float kBubbleMargin = 12;
// 344 units wide in all, of which AddFace draws 320: the margin of 12 is passed to it as the
// inset.
constexpr Vec2 kBubbleSize{320 + 2 * kBubbleMargin, 88};
constexpr float kPointSide = 28;
constexpr Color kChipShadow{0, 0, 0, 0.18f};

RoundedImage* FindShape(const Element& root, const char* path) {
  Element* found = root.Find(path);
  return found ? found->GetComponent<RoundedImage>() : nullptr;
}

Text* FindText(const Element& root, const char* path) {
  Element* found = root.Find(path);
  return found ? found->GetComponent<Text>() : nullptr;
}

// Shadow, background and label of a chip or a bubble, `inset` in from the element's sides; the
// pointer of a bubble goes between the shadow and the background, which covers its inner half.
void AddFace(Element& root, Element* between, float inset) {
  Element& shadow = root.AddChild("Shadow");
  // Two units wider than the background on each side and shifted down: it reaches 5 below the
  // bottom edge and starts 1 below the top one.
  Stretch(shadow, {inset - 2, -5}, {2 - inset, -1});
  RoundedImage::Build(shadow, kChipShadow, look::kChipRadius + 2, 2);
  // The pointer is already a child of root, added before the shadow. Setting the parent again
  // here, and not earlier, is what gives it its place between the two.
  if (between) between->SetParent(root);
  Element& background = root.AddChild("BG");
  Stretch(background, {inset, 0}, {-inset, 0});
  RoundedImage::Build(background, Color{}, look::kChipRadius);
  Element& label = root.AddChild("Text");
  // The text keeps 24 from the drawn sides: 512 of a chip's 560 units, and 272 of a bubble's 344
  // with its inset of 12.
  Stretch(label, {inset + 24, 6}, {-inset - 24, -6});
  auto& text = label.AddComponent<Text>("", look::kBodySize, look::kInk);
  text.minFontSize = look::kMinBodySize;
  text.alignH = TextAlignH::Center;
  text.alignV = TextAlignV::Middle;
}

} // namespace

// Looks for the child names AddFace gives and keeps a field that is already set. A part that isn't
// found stays null, which MakeChip checks before using it.
void prefsettext::Awake() {
  if (!text) text = FindText(element(), "Text");
  if (!bgimage) bgimage = FindShape(element(), "BG");
}

void prefTextMessage::Awake() {
  if (!text) text = FindText(element(), "Text");
  if (!bgimage) bgimage = FindShape(element(), "BG");
  if (!point) {
    if (Element* found = element().Find("Point")) point = found->GetComponent<Image>();
  }
}

Color PopupMessage::TransColor(int32_t selectcolor) {
  switch (selectcolor) {
  case 2:
    return {0.851f, 0.9976535f, 1.0f, 1};
  case 3:
    return {1.0f, 0.9215686f, 0.01568627f, 1};
  case 4:
    return {1.0f, 0.0f, 0.0f, 1};
  default:
    return {1, 1, 1, 1};
  }
}

// Both templates begin with a channel of their own. The chip's is chosen and put into the bubble's
// template too, so one handler hears both kinds. This has to happen before the first clone,
// because a bubble cloned earlier would carry the old channel. Later calls stop at the channel_
// test, so the handler is added once.
void PopupMessage::Wire() {
  if (prefTextPopup && tsize == Vec2{}) tsize = prefTextPopup->sizeDelta;
  if (channel_) return;
  auto* chipReport = prefTextPopup ? prefTextPopup->GetComponent<OnDestroyPopup>() : nullptr;
  auto* bubbleReport = prefTextMessage ? prefTextMessage->GetComponent<OnDestroyPopup>() : nullptr;
  if (!chipReport && !bubbleReport) return;
  channel_ = chipReport ? chipReport->PopupDestroy : bubbleReport->PopupDestroy;
  if (bubbleReport) bubbleReport->PopupDestroy = channel_;
  handler_ = channel_->Add([this](Element& gone) { PopupDestroyed(gone); });
}

void PopupMessage::Start() {
  Wire();
  if (prefTextPopup) tsize = prefTextPopup->sizeDelta;
}

// The handler captures this, and the templates also hold the channel, so it can outlive the
// component. Without the removal a later report would call into a dead object.
void PopupMessage::OnDestroy() {
  if (channel_) channel_->Remove(handler_);
  channel_.reset();
}

// Measured down from the content's top edge. With chips 80 high, slots 0, 1 and 2 lie at -10, -95
// and -180.
float PopupMessage::SlotY(size_t slot, float height) const {
  return -(height + kSpacing) * static_cast<float>(slot) - offsetup;
}

// Only builds the chip: the caller records it in messagelist or Once and starts its fade. Null
// when the parent or the template isn't set.
Element* PopupMessage::MakeChip(const std::string& text, int32_t selectcolor, Vec2 position) {
  if (!content || !prefTextPopup) return nullptr;
  Element* chip = canvas().Instantiate(*prefTextPopup, *content);
  if (!chip) return nullptr;
  chip->anchoredPosition = position;
  if (auto* parts = chip->GetComponent<prefsettext>()) {
    if (parts->text) parts->text->text = text;
    if (parts->bgimage) parts->bgimage->SetColor(TransColor(selectcolor));
  }
  return chip;
}

// Older chips fade over staggered times: with a base of 0.2, the first takes 0.2 and the second
// 0.3. A chip already marked isdestroy is passed over, so its running fade isn't restarted. With
// fewer than two messages nothing happens.
void PopupMessage::GiveWay(float baseDuration) {
  if (messagelist.size() < 2) return;
  for (size_t k = 0; k + 1 < messagelist.size(); ++k) {
    Element& message = *messagelist[k];
    auto* parts = message.GetComponent<prefsettext>();
    if (!parts || parts->isdestroy) continue;
    if (auto* fader = message.GetComponent<AnimeFaderGUI>()) {
      fader->waitdelayfadeout = 0;
      fader->durationFadeOut = 0.1f * static_cast<float>(k) + baseDuration;
      fader->FadeOut();
    }
    parts->isdestroy = true;
  }
}

void PopupMessage::SetTextFast(const std::string& text, int32_t selectcolor) {
  Wire();
  if (!content || !prefTextPopup) return;
  // Called before the new chip joins, so the chip that was newest until now is the one that stays.
  GiveWay(0.2f);
  const float h = prefTextPopup->sizeDelta.y;
  Element* chip = MakeChip(text, selectcolor, {0, SlotY(messagelist.size(), h)});
  if (!chip) return;
  messagelist.push_back(chip);
  if (auto* fader = chip->GetComponent<AnimeFaderGUI>()) {
    // A lone chip has no predecessor whose destruction could start its fade-out, so it runs the
    // whole cycle itself. One that joins a stack only fades in and waits for PopupDestroyed. The
    // lone chip isn't marked isdestroy, so GiveWay can still cut its wait short.
    if (messagelist.size() == 1)
      fader->FadeInOut();
    else
      fader->FadeIn();
  }
}

void PopupMessage::SetOnceFastText(const std::string& text, int32_t selectcolor) {
  Wire();
  if (!content || !prefTextPopup) return;
  // The pointer is cleared before the new chip is stored, so a late report about the old one can't
  // be taken for its successor.
  if (Once) {
    Once->SetActive(false);
    Destroy(*Once);
    Once = nullptr;
  }
  const float h = prefTextPopup->sizeDelta.y;
  // Takes the slot after the last stacked chip but doesn't enter messagelist, so it doesn't move
  // when the stack closes up.
  Once = MakeChip(text, selectcolor, {0, SlotY(messagelist.size(), h)});
  if (!Once) return;
  if (auto* fader = Once->GetComponent<AnimeFaderGUI>()) fader->FadeInOut();
}

void PopupMessage::SetNetMessage(const std::string& text, int32_t indexplayer,
                                 int32_t selectcolor) {
  Wire();
  Element* seat = netmesspoint ? netmesspoint(indexplayer) : nullptr;
  // Checked before the current bubble is closed: a message for a player without a seat leaves that
  // bubble on screen.
  if (!seat || !panelPlayersIcons || !prefTextMessage) return;
  CloseOnceMessage();
  Element* bubble = canvas().Instantiate(*prefTextMessage, *panelPlayersIcons);
  if (!bubble) return;
  OnceMessage = bubble;

  // Inside the safe area, with the pointer still over the seat when the bubble is pushed in.
  const Vec2 anchor = seat->WorldPosition();
  // The pivot is in the middle horizontally, so x is the bubble's centre. With a half width of 172
  // and a safe area from 0 to 1000, a seat at 950 gives 828. The left edge is tested last and wins
  // if the area is narrower than the bubble.
  const float half = bubble->WorldSize().x * 0.5f;
  const Rect safe = canvas().safeArea();
  float x = anchor.x;
  if (x + half > safe.x + safe.width) x = safe.x + safe.width - half;
  if (x - half < safe.x) x = safe.x + half;
  SetWorldPosition(*bubble, {x, anchor.y});

  const Color color = TransColor(selectcolor);
  // The namespace is needed here because the member prefTextMessage hides the type of the same
  // name.
  if (auto* parts = bubble->GetComponent<durak::prefTextMessage>()) {
    if (parts->point) {
      Element& point = parts->point->element();
      // Done after the bubble is placed, since the pointer moves along with its parent. Only x is
      // set back to the seat; the height stays.
      SetWorldPosition(point, {anchor.x, point.WorldPosition().y});
      parts->point->color = color;
    }
    if (parts->text) parts->text->text = text;
    if (parts->bgimage) parts->bgimage->SetColor(color);
  }
  if (AudioController* audio = AudioController::Instance(canvas())) audio->PlayMessage();
  if (auto* scale = bubble->GetComponent<AnimeScaleGUI>()) scale->RunAnime();
  // In the tutorial no fade is started, so the bubble stays until the next one replaces it or
  // CloseOnceMessage is called.
  const bool tutorial =
      coreController && coreController->gameState.gameSettings.indexgametype == GameType::Tutorial;
  if (!tutorial) {
    if (auto* fader = bubble->GetComponent<AnimeFaderGUI>()) fader->FadeInOut();
  }
}

void PopupMessage::CloseOnceMessage() {
  if (!OnceMessage) return;
  OnceMessage->SetActive(false);
  Destroy(*OnceMessage);
  OnceMessage = nullptr;
}

// The newest chip isn't cut short: it begins to leave when the ones before it are gone. A lone
// chip keeps its own timing.
void PopupMessage::FastClear() {
  GiveWay(0);
}

// Takes the stack away without fades; Once and OnceMessage are left alone. A report that arrives
// after the list is cleared finds no entry and starts nothing.
void PopupMessage::DestroyAllPop() {
  for (Element* message : messagelist) {
    message->SetActive(false);
    Destroy(*message);
  }
  messagelist.clear();
}

// Hears of chips and bubbles alike, and of clones another listener made from the same templates.
// An element that isn't in messagelist ends at the early return and leaves the stack as it is.
void PopupMessage::PopupDestroyed(Element& gone) {
  if (&gone == Once) Once = nullptr;
  if (&gone == OnceMessage) OnceMessage = nullptr;
  const auto it = std::find(messagelist.begin(), messagelist.end(), &gone);
  if (it == messagelist.end()) return;
  messagelist.erase(it);
  for (size_t k = 0; k < messagelist.size(); ++k) {
    // Each remaining chip is sent to the slot of its new index: the second of a stack goes from
    // -95 to -10.
    if (auto* move = messagelist[k]->GetComponent<AnimeMoveGUI>())
      move->RunAnimeTo({0, SlotY(k, tsize.y), 0});
  }
  if (messagelist.empty()) return;
  Element& first = *messagelist.front();
  auto* parts = first.GetComponent<prefsettext>();
  // After GiveWay the new front may be fading already; then its own destruction carries the stack
  // on.
  if (!parts || parts->isdestroy) return;
  parts->isdestroy = true;
  if (auto* fader = first.GetComponent<AnimeFaderGUI>()) fader->FadeOut();
}

Element& BuildPopupTemplate(Canvas& canvas) {
  if (Element* existing = canvas.FindTemplate("prefTextPopup")) return *existing;
  Element& chip = canvas.templates().AddChild("Popup");
  // Anchored and pivoted at the top middle, so the y from SlotY is the distance from the content's
  // top edge to the chip's.
  chip.SetAnchors({0.5f, 1}, {0.5f, 1});
  chip.pivot = {0.5f, 1};
  chip.sizeDelta = kChipSize;
  chip.AddComponent<prefsettext>();
  auto& fader = chip.AddComponent<AnimeFaderGUI>();
  fader.durationFadeIn = 0.25f;
  fader.waitdelayfadeout = 2;
  fader.durationFadeOut = 0.4f;
  // The stack depends on this: a chip that faded but stayed alive would send no report, and those
  // behind it would never leave.
  fader.DestroyAfterOut = true;
  auto& move = chip.AddComponent<AnimeMoveGUI>();
  move.continuemove = true;
  move.Timer = 0.2f;
  chip.AddComponent<OnDestroyPopup>();
  AddFace(chip, nullptr, 0);
  canvas.RegisterTemplate("prefTextPopup", chip);
  return chip;
}

Element& BuildBubbleTemplate(Canvas& canvas) {
  if (Element* existing = canvas.FindTemplate("prefTextMessage")) return *existing;
  Element& bubble = canvas.templates().AddChild("Bubble");
  bubble.sizeDelta = kBubbleSize;
  // The pivot is the pointer's tip above the top edge: the bubble is placed, and pops, there.
  const float tip = kPointSide * std::numbers::sqrt2_v<float> * 0.5f;
  // Half the diagonal of a 28-unit square is about 19.8, which puts the pivot at about 1.225 of
  // the 88-unit height.
  bubble.pivot = {0.5f, 1 + tip / kBubbleSize.y};
  bubble.AddComponent<prefTextMessage>();
  auto& scale = bubble.AddComponent<AnimeScaleGUI>();
  scale.From = {0.6f, 0.6f, 1};
  scale.To = {1, 1, 1};
  scale.ScaleTimer = 0.15f;
  auto& fader = bubble.AddComponent<AnimeFaderGUI>();
  fader.durationFadeIn = 0.15f;
  fader.waitdelayfadeout = 3;
  fader.durationFadeOut = 0.3f;
  fader.DestroyAfterOut = true;
  bubble.AddComponent<OnDestroyPopup>();

  Element& point = bubble.AddChild("Point");
  point.SetAnchors({0.5f, 1}, {0.5f, 1});
  point.sizeDelta = {kPointSide, kPointSide};
  point.localRotationZ = 45;
  point.AddComponent<Image>().raycastTarget = false;
  // Comes after the pointer is built, because AddFace has to move it between the layers it adds.
  AddFace(bubble, &point, kBubbleMargin);
  canvas.RegisterTemplate("prefTextMessage", bubble);
  return bubble;
}

// The content has no height of its own; it is only the line the chips hang from. panelPlayersIcons
// and netmesspoint are still unset on return, and SetNetMessage does nothing until both are given.
PopupMessage& AddPopupMessage(Element& tableFrame, CoreController& core) {
  Canvas& canvas = tableFrame.canvas();
  Element& content = tableFrame.AddChild("PopupContent");
  content.SetAnchors({0, 1}, {1, 1});
  content.pivot = {0.5f, 1};
  content.sizeDelta = {0, 0};
  auto& popup = tableFrame.AddComponent<PopupMessage>(core);
  popup.content = &content;
  popup.prefTextPopup = &BuildPopupTemplate(canvas);
  popup.prefTextMessage = &BuildBubbleTemplate(canvas);
  return popup;
}

} // namespace durak
