/*
 * Keeps one rewarded advert loaded ahead of need. A request ends in Loaded, which stores the
 * advert and announces it, or in FailedToLoad, which starts a routine that asks again after a
 * growing wait. Showing uses the advert up, and its end goes through Ended to a new request. The
 * loading_ flag keeps requests from overlapping. Buttons and the coin balance listen to two static
 * notifications, which can be joined before a controller exists.
 */
#include "screens/coins/rewarded_ad_controller.h"

#include "platform/canvas.h"
#include "platform/controls/button.h"
#include "platform/element.h"
#include "sound/audio_controller.h"

#include <algorithm>

namespace durak {

RewardedAdController* RewardedAdController::instance = nullptr;
Notification<bool> RewardedAdController::AdElementRewardCallBack;
Notification<> RewardedAdController::UserEarnedRewardCallBack;

void RewardedAdController::OnEnable() {
  instance = this;
  // The loader and its listeners are made on the first activation only; later activations reuse
  // them and at most ask for an advert.
  if (!started_) {
    started_ = true;
    nextRetry_ = retrySeconds;
    rewardedAdLoader = sdk_->CreateRewardedAdLoader();
    rewardedAdLoader->SetAdLoadListener(
        [this](std::shared_ptr<ads::RewardedAd> ad) { Loaded(std::move(ad)); },
        [this](const ads::AdError& error) { FailedToLoad(error); });
  }
  // Also after a deactivation that stopped a pending retry.
  if (!rewardedAd && !loading_) RequestRewardedAd();
}

void RewardedAdController::OnDestroy() {
  if (rewardedAd) rewardedAd->Destroy();
  rewardedAd.reset();
  rewardedAdLoader.reset();
  // A controller activated later may have taken the place already, and it must not be cleared by
  // the older one.
  if (instance == this) instance = nullptr;
}

void RewardedAdController::RequestRewardedAd() {
  StopRoutine(kRetry);
  AdElementRewardCallBack.Raise(false);
  sdk_->SetAgeRestrictedUser(true);
  if (rewardedAd) {
    rewardedAd->Destroy();
    rewardedAd.reset();
  }
  loading_ = true;
  rewardedAdLoader->LoadAd({adUnitId});
}

void RewardedAdController::Loaded(std::shared_ptr<ads::RewardedAd> ad) {
  loading_ = false;
  nextRetry_ = retrySeconds;
  if (rewardedAd) rewardedAd->Destroy();
  rewardedAd = std::move(ad);
  AdElementRewardCallBack.Raise(true);
}

void RewardedAdController::FailedToLoad(const ads::AdError&) {
  loading_ = false;
  AdElementRewardCallBack.Raise(false);
  // The wait is taken before the doubling. With the default values, failures in a row wait 15, 30,
  // 60, 120 and then 240 seconds each time, until a load succeeds and sets it back to 15.
  const double wait = nextRetry_;
  nextRetry_ = std::min(nextRetry_ * 2, retryLimitSeconds);
  StartRoutine(kRetry, RetryLater(wait));
}

Routine RewardedAdController::RetryLater(double seconds) {
  co_await Wait(seconds);
  // Checked again after the wait, since another request may have started or succeeded meanwhile.
  if (!rewardedAd && !loading_) RequestRewardedAd();
}

void RewardedAdController::ShowRewardedAd() {
  if (!rewardedAd) {
    // A load under way will report; a second one would only race it.
    if (!loading_ && rewardedAdLoader) RequestRewardedAd();
    return;
  }
  rewardGiven_ = false;
  ads::RewardedAdEvents events;
  events.onAdShown = [this] { PauseAudio(true); };
  events.onAdDismissed = [this] { Ended(); };
  events.onAdFailedToShow = [this](const ads::AdError&) { Ended(); };
  events.onRewarded = [this](const ads::AdReward&) {
    // Whatever amount the network reports, one advert is one reward, and only once.
    if (rewardGiven_) return;
    rewardGiven_ = true;
    UserEarnedRewardCallBack.Raise();
  };
  rewardedAd->SetAdEventListener(std::move(events));
  rewardedAd->Show();
}

void RewardedAdController::Ended() {
  // Also reached when the advert failed to show, so the audio is resumed on both ways out. The
  // request that follows destroys the used advert.
  PauseAudio(false);
  RequestRewardedAd();
}

void RewardedAdController::PauseAudio(bool pause) {
  AudioController* audio = audioController ? audioController : AudioController::Instance(canvas());
  if (audio) audio->AppPauseOnBackgroundAudio(pause);
}

// AdElementRewardWaiter

AdElementRewardWaiter::~AdElementRewardWaiter() {
  RewardedAdController::AdElementRewardCallBack.Remove(id_);
}

void AdElementRewardWaiter::OnEnable() {
  // Zero means not registered, which keeps repeated activations from adding a second listener. The
  // registration outlasts a deactivation, so a hidden button still follows the news.
  if (id_ == 0) {
    id_ = RewardedAdController::AdElementRewardCallBack.Add(
        [this](bool usable) { SetUsable(usable); });
    // A waiter that comes after the news starts from the current state rather than usable.
    if (const RewardedAdController* ads = RewardedAdController::instance)
      SetUsable(ads->IsLoaded());
  }
}

void AdElementRewardWaiter::OnDestroy() {
  RewardedAdController::AdElementRewardCallBack.Remove(id_);
  id_ = 0;
}

void AdElementRewardWaiter::SetUsable(bool usable) {
  if (auto* button = element().GetComponent<Button>()) button->SetInteractable(usable);
}

} // namespace durak
