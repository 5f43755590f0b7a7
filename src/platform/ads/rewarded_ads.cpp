#include "platform/ads/rewarded_ads.h"

#include "platform/controls/button.h"
#include "platform/element.h"
#include "platform/text.h"

#include <algorithm>
#include <cmath>

namespace durak::ads {

namespace {

constexpr const char* kPresent = "Present";
// The advert's own colours: an SDK draws its panel in its own look, whatever the app's palette.
constexpr Color kShade{0, 0, 0, 0.55f};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kGold = Color::Rgba8(0xFF, 0xD5, 0x4F);
constexpr Color kInk = Color::Rgba8(0x1B, 0x1B, 0x1B);
// Between the top bar and the caption, in the 720 x 1280 frame.
constexpr Vec2 kCreativeSize{520, 924};

struct Texts {
  const char* tag;
  const char* rewardIn; // followed by the seconds and kSeconds
  const char* seconds;
  const char* rewarded;
};
constexpr Texts kTexts[2] = {
    {"Реклама", "Награда через ", " с", "Награда получена"},
    {"Ad", "Reward in ", " s", "Reward earned"},
};

// The anchor doubles as the pivot, so the position is the offset between the same corner of parent
// and child: anchor {1, 1} with {-20, -20} puts the child's top right corner 20 units inside the
// parent's.
Element& Corner(Element& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size) {
  Element& element = parent.AddChild(std::move(name));
  element.SetAnchors(anchor, anchor);
  element.pivot = anchor;
  element.anchoredPosition = position;
  element.sizeDelta = size;
  return element;
}

Element& Stretched(Element& parent, std::string name) {
  Element& element = parent.AddChild(std::move(name));
  element.SetAnchors({0, 0}, {1, 1});
  element.sizeDelta = {0, 0};
  return element;
}

Text& CentredText(Element& parent, std::string text, float size, bool bold) {
  Element& holder = Stretched(parent, "Text");
  Text& label = holder.AddComponent<Text>(std::move(text), size, kWhite);
  label.bold = bold;
  label.alignH = TextAlignH::Center;
  label.alignV = TextAlignV::Middle;
  label.wrap = false;
  return label;
}

// A handler may destroy its advert, and with it the handler itself: call a copy.
template <class Handler, class... Args> void Fire(const Handler& handler, const Args&... args) {
  // An event nobody listens to is skipped, since calling an empty std::function would throw.
  if (!handler) return;
  Handler copy = handler;
  copy(args...);
}

// With raycastTarget off, the decoration does not take presses meant for what lies beneath it.
Image& Decoration(Element& element, Picture picture, Color color) {
  Image& image = element.AddComponent<Image>(std::move(picture), color);
  image.raycastTarget = false;
  return image;
}

} // namespace

// RewardedAd

void RewardedAd::Show() {
  RewardedAdsStandIn* sdk = link_->sdk;
  if (!sdk) {
    // Nothing is left to show it or to report later.
    Fire(events_.onAdFailedToShow, AdError{AdError::kShowFailed, "no SDK"});
    return;
  }
  sdk->Show(shared_from_this());
}

void RewardedAd::Destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  events_ = {};
  if (RewardedAdsStandIn* sdk = link_->sdk) sdk->Destroyed(*this);
}

// RewardedAdLoader

RewardedAdLoader::RewardedAdLoader(std::shared_ptr<detail::Link> link)
    : link_(std::move(link)), listener_(std::make_shared<Listener>()) {}

RewardedAdLoader::~RewardedAdLoader() {
  // A waiting Load holds its own reference to the listener, so the flag outlives the loader and is
  // what tells that routine to stop. Clearing the handlers also frees whatever they captured.
  listener_->alive = false;
  listener_->onAdLoaded = nullptr;
  listener_->onAdFailedToLoad = nullptr;
}

// Load reads the handlers when it finishes, so a load already under way reports to the ones set
// last.
void RewardedAdLoader::SetAdLoadListener(Loaded onAdLoaded, Failed onAdFailedToLoad) {
  listener_->onAdLoaded = std::move(onAdLoaded);
  listener_->onAdFailedToLoad = std::move(onAdFailedToLoad);
}

void RewardedAdLoader::LoadAd(const AdRequest& request) {
  if (RewardedAdsStandIn* sdk = link_->sdk) sdk->StartLoad(listener_, request);
}

// RewardedAdsStandIn

RewardedAdsStandIn::RewardedAdsStandIn() : link_(std::make_shared<detail::Link>()) {
  link_->sdk = this;
}

RewardedAdsStandIn::~RewardedAdsStandIn() {
  link_->sdk = nullptr;
}

void RewardedAdsStandIn::OnDestroy() {
  link_->sdk = nullptr;
  current_.reset();
}

std::unique_ptr<RewardedAdLoader> RewardedAdsStandIn::CreateRewardedAdLoader() {
  return std::make_unique<RewardedAdLoader>(link_);
}

void RewardedAdsStandIn::StartLoad(std::shared_ptr<RewardedAdLoader::Listener> listener,
                                   AdRequest request) {
  ++counters_.loadsStarted;
  if (ageRestricted_) ++counters_.loadsAgeRestricted;
  // Each load is its own routine, so loads of several loaders never cancel one another.
  StartRoutine("Load" + std::to_string(++nextRoutine_),
               Load(std::move(listener), std::move(request)));
}

Routine RewardedAdsStandIn::Load(std::shared_ptr<RewardedAdLoader::Listener> listener,
                                 AdRequest request) {
  // Even a load that fails at once reports later, as a network answer would.
  co_await Wait(request.adUnitId.empty() ? 0.0 : behaviour.loadSeconds);
  // The loader may have been destroyed during the wait, so this is checked after it and not
  // before.
  if (!listener->alive) co_return;
  if (request.adUnitId.empty()) {
    Fire(listener->onAdFailedToLoad, AdError{AdError::kInvalidRequest, "Invalid ad unit id"});
  } else if (behaviour.failLoads) {
    Fire(listener->onAdFailedToLoad, AdError{AdError::kNoFill, "No fill"});
  } else {
    Fire(listener->onAdLoaded, std::make_shared<RewardedAd>(link_, request.adUnitId));
  }
}

void RewardedAdsStandIn::Show(std::shared_ptr<RewardedAd> ad) {
  AdError error;
  // Asked first, so showing the advert that is already on screen again gives kNotReady, not kBusy.
  if (ad->destroyed_ || ad->used_) {
    error = {AdError::kNotReady, "The ad is not ready"};
  } else if (current_) {
    error = {AdError::kBusy, "Another ad is showing"};
  } else if (behaviour.failShows) {
    error = {AdError::kShowFailed, "The ad failed to show"};
  }
  // A refused showing leaves the current one alone and does not mark the advert used, so it can be
  // shown later, for example once a busy screen is free.
  if (error.code != 0) {
    StartRoutine("FailShow" + std::to_string(++nextRoutine_), FailShow(std::move(ad), error));
    return;
  }
  ad->used_ = true;
  ++counters_.showsStarted;
  current_ = std::move(ad);
  // Must be reset before the first ShowCountdown, or the new panel would open with the tick and
  // gold ring of an earlier reward.
  rewarded_ = false;
  BuildPanel();
  // Set after BuildPanel, whose TakeDown zeroes it. A negative setting counts as 0: the countdown
  // loop is then skipped and the reward follows straight after shown and impression.
  secondsLeft_ = std::max(behaviour.rewardSeconds, 0.0);
  ShowCountdown(secondsLeft_);
  StartRoutine(kPresent, Present());
}

Routine RewardedAdsStandIn::FailShow(std::shared_ptr<RewardedAd> ad, AdError error) {
  co_await NextStep();
  if (!ad->destroyed_) Fire(ad->events_.onAdFailedToShow, error);
}

// Runs under a fixed name so that TakeDown can stop it; an advert closed before the countdown ends
// is therefore dismissed without a reward. After the reward the panel stays up until it is closed
// or destroyed.
Routine RewardedAdsStandIn::Present() {
  co_await NextStep();
  // A handler may destroy the advert; the next one is then gone with its events.
  if (current_) Fire(current_->events_.onAdShown);
  if (current_) Fire(current_->events_.onAdImpression);
  const double total = secondsLeft_;
  while (current_ && secondsLeft_ > 0) {
    ShowCountdown(total);
    // Waits before subtracting, so the full time is drawn first and only time that passed with the
    // panel up is counted.
    co_await NextStep();
    secondsLeft_ = std::max(0.0, secondsLeft_ - loop().DeltaTime());
  }
  if (!current_) co_return;
  rewarded_ = true;
  ShowCountdown(total);
  Fire(current_->events_.onRewarded, behaviour.reward);
}

void RewardedAdsStandIn::ShowCountdown(double total) {
  const Texts& texts = kTexts[behaviour.language == 1 ? 1 : 0];
  // Rounds up so that 0 appears only at the end; the tiny subtraction keeps a rounding error just
  // above a whole number from showing the next one. With 3.75 of 5 seconds left the text is 4 and
  // the ring is 0.75 full.
  const int shown = static_cast<int>(std::ceil(secondsLeft_ - 1e-9));
  if (countdown_) countdown_->text = rewarded_ ? "\u2713" : std::to_string(shown);
  if (ring_) {
    ring_->fillAmount = total > 0 ? static_cast<float>(secondsLeft_ / total) : 0.0f;
    ring_->color = rewarded_ ? kGold : kWhite;
  }
  if (caption_) {
    caption_->text = rewarded_ ? std::string(texts.rewarded)
                               : texts.rewardIn + std::to_string(shown) + texts.seconds;
  }
}

void RewardedAdsStandIn::BuildPanel() {
  // Clears any earlier panel and its routine, so the pointers set below refer to one panel only.
  TakeDown();
  element().SetAsLastSibling();
  const Texts& texts = kTexts[behaviour.language == 1 ? 1 : 0];

  Element& panel = Stretched(element(), "AdvertPanel");
  panel_ = &panel;
  // Takes every press, so nothing under the advert can be touched while it shows.
  panel.AddComponent<Image>(Picture{}, Color::Rgba8(0x10, 0x10, 0x18));

  Element& creative = panel.AddChild("Creative");
  creative.sizeDelta = kCreativeSize;
  Image& picture = creative.AddComponent<Image>(behaviour.creative, kWhite);
  picture.preserveAspect = true;
  creative.AddComponent<Button>().onClick.Add([this] { Click(); });

  Element& tag = Corner(panel, "Tag", {0, 1}, {24, -44}, {132, 48});
  Decoration(tag, Picture{"ads/chip"}, kGold);
  CentredText(tag, texts.tag, 22, true).color = kInk;

  // The offset of -136 is the close button's 20 margin and 96 width plus a gap of 20, which puts
  // the timer just left of it.
  Element& timer = Corner(panel, "Timer", {1, 1}, {-136, -20}, {96, 96});
  Decoration(timer, Picture{"ads/disc"}, kShade);
  Element& ring = Stretched(timer, "Ring");
  ring_ = &Decoration(ring, Picture{"ads/ring"}, kWhite);
  ring_->fillMethod = FillMethod::Radial360;
  countdown_ = &CentredText(timer, "", 34, true);

  Element& close = Corner(panel, "Close", {1, 1}, {-20, -20}, {96, 96});
  close.AddComponent<Image>(Picture{"ads/disc"}, kShade);
  close.AddComponent<Button>().onClick.Add([this] { Close(); });
  CentredText(close, "\u2715", 40, true);

  Element& caption = Corner(panel, "Caption", {0.5f, 0}, {0, 56}, {560, 72});
  Decoration(caption, Picture{"ads/bar"}, Color{1, 1, 1, 0.14f});
  caption_ = &CentredText(caption, "", 28, true);
}

void RewardedAdsStandIn::Click() {
  if (current_) Fire(current_->events_.onAdClicked);
}

void RewardedAdsStandIn::Close() {
  if (!current_) return;
  // Moved out first, so current_ is already empty when the dismissed handler runs and that handler
  // can show another advert at once. The local pointer keeps the closed one alive until the report
  // is done.
  std::shared_ptr<RewardedAd> closed = std::move(current_);
  TakeDown();
  Fire(closed->events_.onAdDismissed);
}

void RewardedAdsStandIn::TakeDown() {
  StopRoutine(kPresent);
  secondsLeft_ = 0;
  if (panel_) durak::Destroy(*panel_);
  // These point into the panel's tree and would dangle once it is destroyed; ShowCountdown skips
  // the ones that are null.
  panel_ = nullptr;
  countdown_ = nullptr;
  caption_ = nullptr;
  ring_ = nullptr;
}

void RewardedAdsStandIn::Destroyed(RewardedAd& ad) {
  ++counters_.adsDestroyed;
  // Destroying an advert that is not on screen only counts; the one showing stays up.
  if (current_.get() != &ad) return;
  current_.reset();
  TakeDown();
}

RewardedAdsStandIn& RewardedAdsStandIn::Build(Element& parent) {
  Element& layer = Stretched(parent, "Adverts");
  return layer.AddComponent<RewardedAdsStandIn>();
}

} // namespace durak::ads
