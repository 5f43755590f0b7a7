#pragma once
// The app's side of rewarded adverts: keeps one advert loaded, shows it on request, and tells
// the rest of the app when an advert can be offered and when one has earned its reward.
//
// Availability cycles: requesting (false) -> loaded (true) -> shown -> dismissed or failed to
// show -> requesting. A failed load retries by itself after a pause that doubles up to a limit,
// so an offline start does not leave the advert buttons dead for the rest of the session.

#include "base/notification.h"
#include "platform/ads/rewarded_ads.h"
#include "platform/component.h"
#include "platform/routine.h"

#include <memory>
#include <string>

namespace durak {

class AudioController;
class Button;

class RewardedAdController : public Component {
public:
  // The SDK and the ad unit id come with the constructor: the controller acts on its first
  // activation, which may come as it is added.
  RewardedAdController(ads::RewardedAdsStandIn& sdk, std::string adUnitId)
      : adUnitId(std::move(adUnitId)), sdk_(&sdk) {}

  // The one instance (the last activated), or null.
  static RewardedAdController* instance;
  // Whether an advert is loaded; raised on every change and at every request.
  static Notification<bool> AdElementRewardCallBack;
  // Once for each advert watched to its reward.
  static Notification<> UserEarnedRewardCallBack;

  const std::string adUnitId;
  // The pause after the first failed load; each further failure doubles it up to the limit.
  double retrySeconds = 15;
  double retryLimitSeconds = 240;
  // Told when a full-screen advert takes the screen and gives it back; found in the canvas when
  // not set.
  AudioController* audioController = nullptr;

  // Shows the loaded advert; with none, asks for one and shows nothing.
  void ShowRewardedAd();
  bool IsLoaded() const { return rewardedAd != nullptr; }
  bool IsLoading() const { return loading_; }

protected:
  void OnEnable() override;
  void OnDestroy() override;

private:
  static constexpr const char* kRetry = "RetryLoad";

  void RequestRewardedAd();
  void Loaded(std::shared_ptr<ads::RewardedAd> ad);
  void FailedToLoad(const ads::AdError& error);
  void Ended();
  void PauseAudio(bool pause);
  Routine RetryLater(double seconds);

  ads::RewardedAdsStandIn* sdk_;
  std::unique_ptr<ads::RewardedAdLoader> rewardedAdLoader;
  std::shared_ptr<ads::RewardedAd> rewardedAd;
  bool started_ = false;
  bool loading_ = false;
  bool rewardGiven_ = false;
  double nextRetry_ = 0;
};

// On a button that may be pressed only while an advert is loaded.
class AdElementRewardWaiter : public Cloneable<AdElementRewardWaiter> {
public:
  AdElementRewardWaiter() = default;
  // A copy registers for itself.
  AdElementRewardWaiter(const AdElementRewardWaiter& other) : Cloneable(other) {}
  ~AdElementRewardWaiter() override;

  void SetUsable(bool usable);

protected:
  void OnEnable() override;
  void OnDestroy() override;

private:
  Notification<bool>::Id id_ = 0;
};

} // namespace durak
