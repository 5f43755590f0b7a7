#pragma once
// Rewarded adverts on a desktop, where no advertising SDK exists: a stand-in that keeps such an
// SDK's contract, so the code above it is the code a phone build would run.
//
//   - A loader reports loaded (with the advert) or failed to load, a while after it was asked.
//   - A shown advert covers the screen with its picture, a countdown to the reward and a close
//     button. It reports shown and impression once it is up, clicked for a tap on the picture,
//     rewarded once when the countdown ends, and dismissed when closed; or only failed to show.
//   - Every report arrives on the frame loop's thread, and none inside the call that caused it,
//     except dismissed, which follows the close tap directly.
//
// Tests steer it through `behaviour` (failing loads or showings, shorter waits).

#include "platform/component.h"
#include "platform/image.h"
#include "platform/routine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace durak {
class Element;
class Text;
} // namespace durak

namespace durak::ads {

struct AdRequest {
  std::string adUnitId;
};

struct AdError {
  // The codes the stand-in reports.
  static constexpr int32_t kInvalidRequest = 1;
  static constexpr int32_t kNoFill = 3;
  static constexpr int32_t kNotReady = 4; // destroyed, or shown already
  static constexpr int32_t kBusy = 5;     // another advert is on screen
  static constexpr int32_t kShowFailed = 6;

  int32_t code = 0;
  std::string message;
};

struct AdReward {
  int32_t amount = 0;
  std::string type;
};

struct RewardedAdEvents {
  std::function<void()> onAdShown;
  std::function<void(const AdError&)> onAdFailedToShow;
  std::function<void()> onAdDismissed;
  std::function<void()> onAdClicked;
  std::function<void()> onAdImpression;
  std::function<void(const AdReward&)> onRewarded;
};

class RewardedAdsStandIn;

namespace detail {
// What loaders and adverts share with the stand-in; the pointer goes when the stand-in does, so
// they may outlive it and then simply report nothing more.
struct Link {
  RewardedAdsStandIn* sdk = nullptr;
};
} // namespace detail

// One loaded advert; it can be shown once.
class RewardedAd : public std::enable_shared_from_this<RewardedAd> {
public:
  RewardedAd(std::shared_ptr<detail::Link> link, std::string adUnitId)
      : link_(std::move(link)), adUnitId_(std::move(adUnitId)) {}
  RewardedAd(const RewardedAd&) = delete;
  RewardedAd& operator=(const RewardedAd&) = delete;

  const std::string& adUnitId() const { return adUnitId_; }
  // The handlers of the showing; set before Show.
  void SetAdEventListener(RewardedAdEvents events) { events_ = std::move(events); }
  void Show();
  // Drops the handlers and, if it is on screen, takes it away without a report.
  void Destroy();
  bool destroyed() const { return destroyed_; }

private:
  friend class RewardedAdsStandIn;
  std::shared_ptr<detail::Link> link_;
  std::string adUnitId_;
  RewardedAdEvents events_;
  bool destroyed_ = false;
  bool used_ = false;
};

class RewardedAdLoader {
public:
  using Loaded = std::function<void(std::shared_ptr<RewardedAd>)>;
  using Failed = std::function<void(const AdError&)>;

  explicit RewardedAdLoader(std::shared_ptr<detail::Link> link);
  RewardedAdLoader(const RewardedAdLoader&) = delete;
  RewardedAdLoader& operator=(const RewardedAdLoader&) = delete;
  // Loads still under way report nothing once their loader is gone.
  ~RewardedAdLoader();

  void SetAdLoadListener(Loaded onAdLoaded, Failed onAdFailedToLoad);
  // One report follows per load.
  void LoadAd(const AdRequest& request);

  struct Listener {
    Loaded onAdLoaded;
    Failed onAdFailedToLoad;
    bool alive = true;
  };

private:
  std::shared_ptr<detail::Link> link_;
  std::shared_ptr<Listener> listener_;
};

class RewardedAdsStandIn : public Component {
public:
  struct Behaviour {
    double loadSeconds = 1.5;
    double rewardSeconds = 5;
    bool failLoads = false;
    bool failShows = false;
    AdReward reward{1, "coin"};
    Picture creative{"ads/poster"};
    // The panel's texts: 0 Russian, 1 English, as a phone SDK follows the device.
    int32_t language = 0;
  };
  Behaviour behaviour;

  // What it was asked to do, for tests and diagnostics.
  struct Counters {
    int32_t loadsStarted = 0;
    // Loads started while the user was marked age-restricted.
    int32_t loadsAgeRestricted = 0;
    int32_t adsDestroyed = 0;
    int32_t showsStarted = 0;
  };
  const Counters& counters() const { return counters_; }

  RewardedAdsStandIn();
  ~RewardedAdsStandIn() override;

  void SetAgeRestrictedUser(bool restricted) { ageRestricted_ = restricted; }
  bool ageRestrictedUser() const { return ageRestricted_; }
  std::unique_ptr<RewardedAdLoader> CreateRewardedAdLoader();

  // The advert on screen, or null. Its close button is "Close", its picture "Creative".
  Element* showing() const { return panel_; }
  // The seconds left to the reward of the advert on screen (0 once rewarded or with none).
  double SecondsLeft() const { return secondsLeft_; }
  // Closes the advert on screen as its close button does.
  void Close();

  // A layer stretched over `parent`, drawn over its other children (keep it the last one), on
  // which the adverts appear.
  static RewardedAdsStandIn& Build(Element& parent);

protected:
  void OnDestroy() override;

private:
  friend class RewardedAd;
  friend class RewardedAdLoader;

  void StartLoad(std::shared_ptr<RewardedAdLoader::Listener> listener, AdRequest request);
  Routine Load(std::shared_ptr<RewardedAdLoader::Listener> listener, AdRequest request);
  void Show(std::shared_ptr<RewardedAd> ad);
  Routine FailShow(std::shared_ptr<RewardedAd> ad, AdError error);
  Routine Present();
  void BuildPanel();
  void ShowCountdown(double left);
  void Click();
  void TakeDown();
  void Destroyed(RewardedAd& ad);

  std::shared_ptr<detail::Link> link_;
  Counters counters_;
  bool ageRestricted_ = false;
  uint64_t nextRoutine_ = 0;

  std::shared_ptr<RewardedAd> current_;
  bool rewarded_ = false;
  double secondsLeft_ = 0;
  Element* panel_ = nullptr;
  Text* countdown_ = nullptr;
  Text* caption_ = nullptr;
  Image* ring_ = nullptr;
};

} // namespace durak::ads
