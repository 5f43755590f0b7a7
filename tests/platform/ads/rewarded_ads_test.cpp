// The rewarded-advert stand-in keeps an SDK's contract: what it reports, in which order, and
// that nothing is reported inside the call that caused it.

#include "platform/ads/rewarded_ads.h"
#include "platform/canvas.h"
#include "platform/input.h"
#include "platform/loop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace durak::ads {
namespace {

// A power of two is exact in binary, so adding up frames brings no rounding error into the times
// checked below.
constexpr double kFrame = 1.0 / 64;

// All reports, from the loader and from adverts, go into one list, so a single comparison checks
// both what was reported and in which order. The waits in the tests are chosen around a load of 1
// second and a reward after 3.
class RewardedAdsTest : public ::testing::Test {
protected:
  RewardedAdsTest() {
    sdk.behaviour.loadSeconds = 1;
    sdk.behaviour.rewardSeconds = 3;
    loader = sdk.CreateRewardedAdLoader();
    loader->SetAdLoadListener(
        [this](std::shared_ptr<RewardedAd> loaded) {
          reports.push_back("loaded");
          // Each successful load replaces `ad`, so a test that needs an earlier advert has to keep
          // its own pointer to it.
          ad = std::move(loaded);
        },
        [this](const AdError& error) {
          reports.push_back("failed to load " + std::to_string(error.code));
        });
  }

  void Run(double seconds) { loop.RunFor(seconds, kFrame); }

  // Shows the loaded advert with handlers that note every report.
  void Show() {
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_TRUE(ad);
    RewardedAdEvents events;
    events.onAdShown = [this] { reports.push_back("shown"); };
    events.onAdImpression = [this] { reports.push_back("impression"); };
    events.onAdClicked = [this] { reports.push_back("clicked"); };
    events.onAdDismissed = [this] { reports.push_back("dismissed"); };
    events.onAdFailedToShow = [this](const AdError& error) {
      reports.push_back("failed to show " + std::to_string(error.code));
    };
    events.onRewarded = [this](const AdReward& reward) {
      reports.push_back("rewarded " + std::to_string(reward.amount) + " " + reward.type);
    };
    ad->SetAdEventListener(std::move(events));
    ad->Show();
  }

  // Waits just longer than the 1 second a load takes, so its outcome, good or bad, is in `reports`
  // on return.
  void Load(const std::string& unit = "unit-1") {
    loader->LoadAd({unit});
    Run(1.1);
  }

  using Reports = std::vector<std::string>;

  Loop loop;
  Canvas canvas{loop};
  RewardedAdsStandIn& sdk = RewardedAdsStandIn::Build(canvas);
  std::unique_ptr<RewardedAdLoader> loader;
  std::shared_ptr<RewardedAd> ad;
  Reports reports;
};

TEST_F(RewardedAdsTest, WatchedToTheEndIsRewardedOnceThenDismissed) {
  loader->LoadAd({"unit-1"});
  EXPECT_TRUE(reports.empty()) << "nothing is reported inside the call";
  Run(0.9);
  EXPECT_TRUE(reports.empty()) << "a load takes its time";
  Run(0.2);
  ASSERT_EQ(reports, Reports{"loaded"});
  EXPECT_EQ(ad->adUnitId(), "unit-1");

  Show();
  // Show() puts the advert on the screen at once, but its reports come only with the next frame.
  EXPECT_EQ(reports, Reports{"loaded"});
  ASSERT_NE(sdk.showing(), nullptr);
  Run(kFrame);
  EXPECT_EQ(reports, (Reports{"loaded", "shown", "impression"}));
  // About 2.5 of the 3 seconds have gone here. The next second passes the end of the countdown,
  // and the 5 after it would reveal a second reward or a dismissal nobody asked for.
  Run(2.5);
  EXPECT_EQ(reports.size(), 3u) << "no reward before the countdown ends";
  EXPECT_GT(sdk.SecondsLeft(), 0);
  Run(1);
  Run(5);
  EXPECT_EQ(reports, (Reports{"loaded", "shown", "impression", "rewarded 1 coin"}));
  ASSERT_NE(sdk.showing(), nullptr) << "the advert stays until closed";

  // The dismissal is reported during the tap itself, while showing() is checked only after one
  // more frame.
  InputSystem::Of(canvas).Tap(*sdk.showing()->Find("Close"));
  EXPECT_EQ(reports, (Reports{"loaded", "shown", "impression", "rewarded 1 coin", "dismissed"}));
  Run(kFrame);
  EXPECT_EQ(sdk.showing(), nullptr);
}

TEST_F(RewardedAdsTest, ClosedBeforeTheRewardIsOnlyDismissed) {
  Load();
  Show();
  // Closed after 1 of the 3 seconds. The 5 seconds that follow would bring out a reward still
  // counting down.
  Run(1);
  InputSystem::Of(canvas).Tap(*sdk.showing()->Find("Creative"));
  sdk.Close();
  Run(5);
  EXPECT_EQ(reports, (Reports{"loaded", "shown", "impression", "clicked", "dismissed"}));
  EXPECT_EQ(sdk.showing(), nullptr);
}

// What fails and how it is reported; one showing per advert, and never two at once.
TEST_F(RewardedAdsTest, FailuresAreReportedLater) {
  struct Case {
    const char* name;
    bool failLoads;
    bool failShows;
    std::string unit;
    Reports expected;
  };
  // The first two cases fail while loading and never get an advert; only the third reaches Show().
  const Case cases[] = {
      {"no fill", true, false, "unit-1", {"failed to load 3"}},
      {"no unit id", false, false, "", {"failed to load 1"}},
      {"showing fails", false, true, "unit-1", {"loaded", "failed to show 6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reports.clear();
    // A failed load does not touch `ad`, so an advert left from another case would wrongly lead
    // into the showing branch.
    ad.reset();
    sdk.behaviour.failLoads = c.failLoads;
    sdk.behaviour.failShows = c.failShows;
    Load(c.unit);
    if (ad) {
      Show();
      // Still only "loaded": the failure to show is not reported inside Show() either.
      EXPECT_EQ(reports.size(), 1u);
      Run(kFrame);
      EXPECT_EQ(sdk.showing(), nullptr);
    }
    Run(5);
    EXPECT_EQ(reports, c.expected);
  }
}

TEST_F(RewardedAdsTest, AnAdvertShowsOnceAndOneAtATime) {
  Load();
  // Kept because the next load overwrites `ad`.
  std::shared_ptr<RewardedAd> first = ad;
  Load();
  std::shared_ptr<RewardedAd> second = ad;
  ad = first;
  Show();
  ad = second;
  Show();
  Run(kFrame);
  // The second advert is refused with 5 because the first is still on the screen. Once that is
  // closed, the first is refused with 4, because it has already had its one showing.
  EXPECT_EQ(reports, (Reports{"loaded", "loaded", "shown", "impression", "failed to show 5"}));
  sdk.Close();
  // Drops the "dismissed" that Close() reports before returning, so that only the second showing's
  // outcome is compared.
  reports.clear();
  ad = first;
  Show();
  Run(kFrame);
  EXPECT_EQ(reports, Reports{"failed to show 4"});
}

// Destroying an advert or its loader silences it, even mid-way; the age flag is counted per load.
TEST_F(RewardedAdsTest, DestroyedThingsReportNothing) {
  sdk.SetAgeRestrictedUser(true);
  Load();
  Show();
  Run(1);
  // Destroyed 1 second into the showing. The 5 seconds below run past the reward time, yet neither
  // a reward nor a dismissal may follow.
  ad->Destroy();
  EXPECT_EQ(sdk.showing(), nullptr) << "a destroyed advert leaves the screen";
  Run(5);
  EXPECT_EQ(reports, (Reports{"loaded", "shown", "impression"}));

  reports.clear();
  loader->LoadAd({"unit-1"});
  // The load is still under way here, and 2 seconds are enough for it to have finished. It is
  // silenced but still counted, which makes two loads started, both with the age flag set before
  // them.
  loader.reset();
  Run(2);
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(sdk.counters().loadsStarted, 2);
  EXPECT_EQ(sdk.counters().loadsAgeRestricted, 2);
  EXPECT_EQ(sdk.counters().adsDestroyed, 1);
}

// The advert covers the screen: a press anywhere goes to it, not to what lies under it.
TEST_F(RewardedAdsTest, TheAdvertTakesEveryPress) {
  Element& under = canvas.AddChild("Under");
  // Anchored to all corners with no extra size, it fills the canvas, so the point tapped below
  // surely lies on it.
  under.SetAnchors({0, 0}, {1, 1});
  under.sizeDelta = {};
  int pressed = 0;
  // Counts into the test's own variable through a pointer.
  struct Counter : Component, PointerHandler {
    explicit Counter(int& n) : n(&n) {}
    void OnClick(const PointerData&) override { ++*n; }
    int* n;
  };
  under.AddComponent<Counter>(pressed);
  Load();
  Show();
  Run(kFrame);
  InputSystem::Of(canvas).Tap(Vec2{360, 640});
  EXPECT_EQ(pressed, 0);
  EXPECT_EQ(reports.back(), "clicked");
  sdk.Close();
  // Gives the closed advert a frame to leave the screen before the same point is tapped again. A
  // final count of 1, not 2, also shows that the first tap was never passed on late.
  Run(kFrame);
  InputSystem::Of(canvas).Tap(Vec2{360, 640});
  EXPECT_EQ(pressed, 1);
}

} // namespace
} // namespace durak::ads
