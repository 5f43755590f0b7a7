// The coin balance and the rewarded advert on the real element tree, the stand-in SDK and the
// driven clock: changes of the balance with the bonus rule, the pending credit, the offer of an
// advert through the question panel and the one-coin button's availability.

#include "effects/text_effects.h"
#include "model/core_controller.h"
#include "model/store_keys.h"
#include "platform/ads/rewarded_ads.h"
#include "platform/controls/button.h"
#include "platform/text.h"
#include "screens/coins/coin_shop.h"
#include "screens/coins/rewarded_ad_controller.h"
#include "screens/dialogs/ask_panel.h"
#include "screens/screens_fixture.h"
#include "sound/audio_controller.h"
#include "sound/audio_source.h"
#include "sound/recording_audio_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace durak {
namespace {

// Remembers what each write-now committed, so a test can see which changes went together.
class CommitLog final : public PreferenceStore {
public:
  std::vector<std::vector<std::string>> commits;

protected:
  bool Commit() override {
    std::vector<std::string> keys;
    for (const auto& [key, value] : pending_)
      keys.push_back(key);
    commits.push_back(std::move(keys));
    return true;
  }
};

// The device outlives the canvas whose sources use it.
struct WithAudioDevice {
  RecordingAudioDevice device;
};

class CoinsTest : public WithAudioDevice, public ScreensTest {
protected:
  CoinsTest() {
    Element& audioHolder = canvas.AddChild("Audio");
    audioHolder.AddComponent<AudioSource>(device);
    audioHolder.AddComponent<AudioSource>(device);
    audioHolder.AddComponent<AudioSource>(device);
    audioHolder.AddComponent<AudioController>(device).AssignGeneratedClips();
    BuildAskPanelTemplate(canvas);
    ask = canvas.Instantiate("prefAskPanel", canvas)->GetComponent<AskPanel>();
    shop = &BuildCoinPanel(canvas, core, nullptr, ask, nullptr);
    sdk = &ads::RewardedAdsStandIn::Build(canvas);
    sdk->behaviour.loadSeconds = 1;
    sdk->behaviour.rewardSeconds = 3;
  }

  // The adapter, as the app adds it at start.
  RewardedAdController& StartAds() {
    return canvas.AddChild("Ads").AddComponent<RewardedAdController>(*sdk, "unit-1");
  }

  void SetStored(int32_t coin, int32_t bonus) {
    core.gameShop.coin = coin;
    core.gameBonus.bonuscoin = bonus;
    core.saveController.ShopSave();
    core.saveController.BonusSave();
  }
  // What a fresh root reads from the same store.
  std::pair<int32_t, int32_t> Reloaded() {
    core.gameShop = {};
    core.gameBonus = {};
    core.saveController.ShopLoad();
    core.saveController.BonusLoad();
    return {core.gameShop.coin, core.gameBonus.bonuscoin};
  }

  int CoinSounds() const {
    int count = 0;
    for (const auto& event : device.events)
      count += event.clip.name == "collect" ? 1 : 0;
    return count;
  }
  const std::string& Shown() const {
    return shop->CoinTextShop->element().GetComponent<Text>()->text;
  }
  Button& OneCoin() const { return *shop->button_onecoin->GetComponent<Button>(); }

  CoreController core;
  AskPanel* ask = nullptr;
  CoinShop* shop = nullptr;
  ads::RewardedAdsStandIn* sdk = nullptr;
};

TEST_F(CoinsTest, ChangesOfTheBalanceTakeTheBonusFirstAndAreStored) {
  struct Case {
    int32_t coin, bonus, change;
    int32_t coinAfter, bonusAfter;
  };
  const Case cases[] = {
      {4, 0, 1, 5, 0},
      {4, 3, 2, 6, 3},   // gains always go to the coins
      {4, 3, -2, 4, 1},  // takings come out of the bonus while it has any
      {4, 3, -5, 4, -2}, // all of it, even past zero
      {4, 0, -3, 1, 0},  // without a bonus, out of the coins
      {INT32_MAX - 1, 0, 5, INT32_MAX, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.coin) + " " + std::to_string(c.bonus) + " " +
                 std::to_string(c.change));
    SetStored(c.coin, c.bonus);
    // What the balance was before the change is read from the store, not from memory.
    core.gameShop.coin = 999;
    const int sounds = CoinSounds();
    shop->InOutCoin(c.change);
    EXPECT_EQ(CoinSounds() - sounds, c.change > 0 ? 1 : 0);
    EXPECT_EQ(Reloaded(), std::make_pair(c.coinAfter, c.bonusAfter));
    EXPECT_EQ(Shown(), std::to_string(c.coinAfter)) << "the hidden panel shows it at once";
  }
}

TEST_F(CoinsTest, PendingCoinsAreCreditedOnceInTheSameWriteAsTheReset) {
  auto store = std::make_unique<CommitLog>();
  CommitLog& log = *store;
  core.SetPreferences(std::move(store));
  SetStored(4, 0);
  PreferenceStore& prefs = core.preferences();

  prefs.SetInt(storekeys::kAddTry, 3);
  prefs.Save();
  log.commits.clear();
  shop->CreditAddTry();
  EXPECT_EQ(Reloaded().first, 7);
  EXPECT_EQ(prefs.GetInt(storekeys::kAddTry, -1), 0);
  EXPECT_EQ(CoinSounds(), 1);
  ASSERT_FALSE(log.commits.empty());
  const std::vector<std::string>& first = log.commits.front();
  EXPECT_NE(std::find(first.begin(), first.end(), "add_try"), first.end());
  EXPECT_NE(std::find(first.begin(), first.end(), "shop"), first.end());

  // A second start finds nothing more to credit; so do a 0 and a negative entry.
  for (const int32_t pending : {0, -2}) {
    prefs.SetInt(storekeys::kAddTry, pending);
    prefs.Save();
    shop->CreditAddTry();
    shop->CreditAddTry();
    EXPECT_EQ(Reloaded().first, 7);
    EXPECT_EQ(prefs.GetInt(storekeys::kAddTry, -1), 0);
  }
  EXPECT_EQ(CoinSounds(), 1);
}

TEST_F(CoinsTest, TheCounterRunsSmoothlyToTheNewBalanceWhileShown) {
  SetStored(4, 0);
  shop->UpdateCoin();
  shop->ShowPanelShop(true);
  EXPECT_EQ(Shown(), "4");
  shop->InOutCoin(20);
  std::vector<int> seen;
  while (loop.Time() < 2.5) {
    Run(kFrame);
    seen.push_back(std::stoi(Shown()));
  }
  EXPECT_EQ(seen.back(), 24);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "it never runs backwards";
  // Most numbers between are on screen for a while: it counts rather than jumps.
  const auto distinct = std::set<int>(seen.begin(), seen.end()).size();
  EXPECT_GE(distinct, 15u);
  EXPECT_EQ(seen.front(), 4);

  // Hidden mid-count, it shows the end at once.
  shop->InOutCoin(10);
  Run(0.5);
  shop->ShowPanelShop(false);
  EXPECT_EQ(Shown(), "34");
}

TEST_F(CoinsTest, AWatchedAdvertAddsOneCoinAndTheButtonWaitsForTheNextAdvert) {
  SetStored(4, 0);
  shop->UpdateCoin();
  shop->ShowPanelShop(true);
  RewardedAdController& ads = StartAds();
  EXPECT_EQ(RewardedAdController::instance, &ads);
  EXPECT_FALSE(OneCoin().interactable()) << "requesting";
  Run(1.1);
  EXPECT_TRUE(OneCoin().interactable()) << "loaded";

  Tap(*shop->button_onecoin);
  ASSERT_TRUE(ask->IsShown());
  Run(0.25); // the question fades in
  EXPECT_EQ(ask->title->text, "Для получения одной монеты необходимо посмотреть рекламу");
  Tap(*ask->buttons.front());
  EXPECT_FALSE(OneCoin().interactable());
  ASSERT_NE(sdk->showing(), nullptr);
  Run(3.2);
  EXPECT_EQ(Reloaded().first, 5);
  EXPECT_EQ(CoinSounds(), 1);
  Run(2.5);
  EXPECT_EQ(Shown(), "5");

  sdk->Close();
  Run(kFrame);
  EXPECT_FALSE(OneCoin().interactable()) << "dismissed: the next advert is loading";
  Run(0.5);
  EXPECT_FALSE(OneCoin().interactable());
  Run(0.6);
  EXPECT_TRUE(OneCoin().interactable());
  EXPECT_EQ(sdk->counters().loadsStarted, 2);
  EXPECT_EQ(sdk->counters().loadsAgeRestricted, 2);
  EXPECT_EQ(Reloaded().first, 5) << "one advert, one coin";
}

TEST_F(CoinsTest, ClosingTheAdvertEarlyOrCancellingGrantsNothing) {
  SetStored(4, 0);
  StartAds();
  Run(1.1);
  // Cancelled offer: nothing shows, the button stays usable.
  shop->AskAdsShow();
  ask->ActionCancel([] {});
  Run(kFrame);
  EXPECT_EQ(sdk->showing(), nullptr);
  EXPECT_TRUE(OneCoin().interactable());

  shop->AskAdsShow();
  Run(0.25);
  Tap(*ask->buttons.front());
  Run(2);
  sdk->Close();
  Run(5);
  EXPECT_EQ(Reloaded().first, 4);
  EXPECT_EQ(CoinSounds(), 0);
}

TEST_F(CoinsTest, AFailedLoadIsRetriedAfterAPauseThatGrows) {
  sdk->behaviour.failLoads = true;
  RewardedAdController& ads = StartAds();
  Run(1.1);
  EXPECT_FALSE(ads.IsLoaded());
  EXPECT_FALSE(OneCoin().interactable());
  EXPECT_EQ(sdk->counters().loadsStarted, 1);
  Run(ads.retrySeconds + 1.1);
  EXPECT_EQ(sdk->counters().loadsStarted, 2);
  Run(ads.retrySeconds + 1.1);
  EXPECT_EQ(sdk->counters().loadsStarted, 2) << "the second pause is twice as long";

  sdk->behaviour.failLoads = false;
  Run(ads.retrySeconds + 1.1);
  EXPECT_EQ(sdk->counters().loadsStarted, 3);
  EXPECT_TRUE(ads.IsLoaded());
  EXPECT_TRUE(OneCoin().interactable());
}

TEST_F(CoinsTest, WithNoAdvertAShowingAttemptRequestsOneAndShowsNothing) {
  sdk->behaviour.failLoads = true;
  RewardedAdController& ads = StartAds();
  Run(1.1);
  sdk->behaviour.failLoads = false;
  ads.ShowRewardedAd();
  ads.ShowRewardedAd(); // while that load runs, no second one
  Run(kFrame);
  EXPECT_EQ(sdk->showing(), nullptr);
  EXPECT_EQ(sdk->counters().loadsStarted, 2);
  Run(1.1);
  EXPECT_TRUE(ads.IsLoaded());
}

TEST_F(CoinsTest, AButtonThatWaitsForAdvertsStartsFromTheCurrentState) {
  StartAds();
  Run(1.1);
  Element& late = canvas.AddChild("LateButton");
  auto& button = late.AddComponent<Button>();
  late.AddComponent<AdElementRewardWaiter>();
  EXPECT_TRUE(button.interactable());
  sdk->behaviour.failShows = true;
  RewardedAdController::instance->ShowRewardedAd();
  Run(kFrame);
  EXPECT_FALSE(button.interactable()) << "failed to show: requesting again";
  Run(1.1);
  EXPECT_TRUE(button.interactable());
  // Gone waiters hear nothing more.
  const size_t listeners = RewardedAdController::AdElementRewardCallBack.Count();
  Destroy(late);
  Run(kFrame);
  EXPECT_EQ(RewardedAdController::AdElementRewardCallBack.Count(), listeners - 1);
}

} // namespace
} // namespace durak
