/*
 * Animates the screens' texts, numbers, ratings and markers in two ways. The reveal, the count and
 * the bar fill are routines started under kAnime: a public call takes the goal, the routine steps
 * towards it, and a last write after the loop sets the exact end state. The rings and the spinner
 * advance in Update and request the next frame themselves. FPSAction only hands its settings to
 * the display, in Awake.
 */
#include "effects/text_effects.h"

#include "effects/effect_routine.h"
#include "effects/placement.h"
#include "effects/tweens.h"
#include "platform/element.h"
#include "platform/text.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace durak {

namespace {

// Byte offsets where each UTF-8 character starts.
std::vector<size_t> CharacterStarts(std::string_view text) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size(); ++i) {
    // Continuation bytes have the form 10xxxxxx and are skipped: the bytes 61 D0 94 hold two
    // characters, starting at 0 and 1.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  return starts;
}

} // namespace

// ChainText

void ChainText::Awake() {
  if (!label) label = element().GetComponent<Text>();
}

void ChainText::SetTextChain(const std::string& text) {
  if (!isActiveAndEnabled()) return;
  nowtext = text;
  StartRoutine(kAnime, Reveal());
}

void ChainText::OnEnable() {
  // Counts on OnDisable having restored the plain text; the tag of a broken-off reveal would
  // otherwise become part of nowtext.
  if (AutoAnime && label) SetTextChain(label->text);
}

void ChainText::OnDisable() {
  // A later activation starts from clean text, however the label was left.
  if (label) label->text = nowtext;
}

Routine ChainText::Reveal() {
  co_await Wait(waitseconds);
  const std::vector<size_t> starts = CharacterStarts(nowtext);
  // Each step hides the character at the cut and those after it: abc shows nothing, then a, then
  // ab, and the whole text follows after the loop.
  for (size_t n = 0; n < starts.size(); ++n) {
    if (label) {
      const size_t cut = starts[n];
      label->text = nowtext.substr(0, cut) + "<color=#77777700>" + nowtext.substr(cut) + "</color>";
    }
    co_await Wait(seconds);
  }
  if (label) label->text = nowtext;
}

// SmoothDigit

void SmoothDigit::SetSmooth(int _becomemoney, bool fast) {
  StopRoutine(kAnime);
  if (fast) becomemoney = wasmoney = _becomemoney;
  if (isActiveAndEnabled()) {
    // Starts from the last target, not from the number on display: a run from 100 to 200 broken
    // off at 150 by 300 goes on from 200.
    wasmoney = becomemoney;
    becomemoney = _becomemoney;
    StartRoutine(kAnime, Count());
  } else {
    becomemoney = wasmoney = _becomemoney;
    Show(becomemoney);
  }
}

void SmoothDigit::OnDisable() {
  wasmoney = becomemoney;
  Show(becomemoney);
}

void SmoothDigit::Show(int value) {
  if (auto* text = element().GetComponent<Text>()) text->text = std::to_string(value);
}

Routine SmoothDigit::Count() {
  co_await NextStep();
  for (float elapsed = 0; elapsed < seconds;) {
    const double share = std::clamp(elapsed / seconds, 0.0f, 1.0f);
    // Floor rounds down when counting down too: from 100 to 51, a share of 0.5 shows 75.
    Show(static_cast<int>(std::floor(share * (becomemoney - wasmoney) + wasmoney)));
    elapsed += FrameTime(*this);
    co_await EndOfFrame();
  }
  wasmoney = becomemoney;
  Show(becomemoney);
}

// ratingstarcontroller

float ratingstarcontroller::TargetWidth(float rating) {
  widthparent = element().RectSize().x;
  return std::clamp(rating, 0.0f, 1.0f) * widthparent;
}

void ratingstarcontroller::FillRating(float _rating) {
  const float target = TargetWidth(_rating);
  if (!starsline) return;
  // Routines need an active component, so an inactive bar takes its width at once.
  if (!smoothfill || !isActiveAndEnabled()) {
    starsline->sizeDelta = {target, 0};
    return;
  }
  StartRoutine(kAnime, Fill(target));
}

void ratingstarcontroller::FillRatingFast(float _rating) {
  const float target = TargetWidth(_rating);
  if (starsline) starsline->sizeDelta = {target, 0};
}

Routine ratingstarcontroller::Fill(float target) {
  const Vec2 start = starsline->sizeDelta;
  const Vec2 end{target, start.y};
  for (float elapsed = 0; elapsed < ScaleTimer;) {
    starsline->sizeDelta = start + (end - start) * (elapsed / ScaleTimer);
    elapsed += FrameTime(*this);
    co_await EndOfFrame();
  }
  starsline->sizeDelta = {target, 0};
}

// prefTarget

void prefTarget::RunCrest() {
  if (crest) crest->RunAnime();
}

void prefTarget::Update() {
  if (t1) t1->localRotationZ += speed;
  if (t2) t2->localRotationZ -= speed;
  loop().RequestFrame();
}

// Awaiting

void Awaiting::Update() {
  // Wrapped to one turn so the angle keeps its precision however long the spinner runs.
  rotationEuler.z = std::fmod(rotationEuler.z - 360 * FrameTime(*this), 360.0f);
  // Set in world space, so a turned parent does not tilt the spinner.
  SetWorldRotation(element(), rotationEuler.z);
  loop().RequestFrame();
}

// FPSAction

void FPSAction::Awake() {
  if (!display_) return;
  display_->SetMultiTouch(false);
  display_->SetVSync(false);
  if (nosleep) display_->SetKeepScreenOn(true);
  if (upspeedframe) display_->SetTargetFrameRate(fps);
}

} // namespace durak
