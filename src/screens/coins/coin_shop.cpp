/*
 * Keeps the player's coins and builds the panel that shows them. Advert rewards and credits left
 * in the store meet in InOutCoin, which loads both balances, changes one, saves both and refreshes
 * the number. The advert path starts at the one-coin button: AskAdsShow puts the question,
 * RewardedAdController shows the advert, and its reward notification leads back to InOutCoin.
 * BuildCoinPanel creates the elements and fills in the pointers that CoinShop works with.
 */
#include "screens/coins/coin_shop.h"

#include "effects/look.h"
#include "effects/text_effects.h"
#include "model/core_controller.h"
#include "model/store_keys.h"
#include "platform/canvas.h"
#include "platform/controls/button.h"
#include "platform/element.h"
#include "platform/image.h"
#include "platform/text.h"
#include "screens/coins/rewarded_ad_controller.h"
#include "screens/dialogs/ask_panel.h"
#include "screens/kit/panel_kit.h"
#include "screens/looks/theme_controller.h"
#include "sound/audio_controller.h"
#include "text/localization.h"
#include "text/localization_text.h"

#include <algorithm>
#include <limits>
#include <string>

namespace durak {

using namespace panel_kit;

namespace {

// Balances stop at the ends of their range instead of wrapping round.
int32_t Add(int32_t balance, int32_t change) {
  // The sum is made in 64 bits, where it cannot overflow: 2,147,483,647 + 1 gives 2,147,483,648
  // and is clamped back to 2,147,483,647.
  const int64_t sum = int64_t{balance} + change;
  return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

std::string In(Localization* localization, const TextPair& text) {
  return std::string(localization ? localization->localization(text) : text.ru);
}

} // namespace

void CoinShop::Awake() {
  rewardId_ = RewardedAdController::UserEarnedRewardCallBack.Add([this] { InOutCoin(1); });
}

void CoinShop::OnDestroy() {
  // The notification is static and its listener holds this component's pointer, so a listener left
  // behind would be called on a destroyed shop.
  RewardedAdController::UserEarnedRewardCallBack.Remove(rewardId_);
  rewardId_ = 0;
}

void CoinShop::UpdateCoin() {
  // Shows the ordinary coins alone. A taking paid from the bonus balance therefore leaves the
  // number as it was.
  if (CoinTextShop) CoinTextShop->SetSmooth(coreController->gameShop.coin, false);
}

void CoinShop::InOutCoin(int32_t _coin) {
  if (_coin > 0) {
    AudioController* audio =
        audioController ? audioController : AudioController::Instance(canvas());
    if (audio) audio->PlayCollect();
  }
  SaveController& save = coreController->saveController;
  save.ShopLoad();
  save.BonusLoad();
  GameBonus& bonus = coreController->gameBonus;
  GameShop& shop = coreController->gameShop;
  // With a bonus of 3, taking 1 leaves a bonus of 2 and the coins untouched. An addition goes to
  // the coins whatever the bonus is.
  if (_coin < 0 && bonus.bonuscoin > 0) {
    bonus.bonuscoin = Add(bonus.bonuscoin, _coin);
  } else {
    shop.coin = Add(shop.coin, _coin);
  }
  // Both balances are saved, as both were loaded, whichever of them has changed.
  save.ShopSave();
  save.BonusSave();
  UpdateCoin();
}

void CoinShop::ShowPanelShop(bool _show) {
  if (PanelShop) PanelShop->SetActive(_show);
}

void CoinShop::AskAdsShow() {
  if (!askPanel) return;
  // The question has a single answer, so its index is ignored, and refusing needs no action beyond
  // closing the panel.
  askPanel->SetAskPanel(
      [this](int32_t) {
        // Disabled before the advert is asked for, so a second press cannot ask again. The
        // AdElementRewardWaiter on the button enables it when the controller next reports a loaded
        // advert.
        if (Button* button = button_onecoin ? button_onecoin->GetComponent<Button>() : nullptr)
          button->SetInteractable(false);
        if (RewardedAdController* ads = RewardedAdController::instance) ads->ShowRewardedAd();
      },
      [] {}, In(localization, LocalizationText::index65),
      In(localization, LocalizationText::index1), {In(localization, LocalizationText::index66)},
      true);
  askPanel->Show();
}

void CoinShop::CreditAddTry() {
  PreferenceStore& store = coreController->preferences();
  // Zero covers both a missing key and nothing pending, and leaves the store unwritten.
  const int32_t pending = store.GetInt(storekeys::kAddTry, 0);
  if (pending == 0) return;
  store.SetInt(storekeys::kAddTry, 0);
  // A credit is never negative; a stored one that is gets dropped rather than taking coins.
  if (pending > 0) {
    // InOutCoin's write carries the reset key with it.
    InOutCoin(pending);
  } else {
    store.Save();
  }
}

namespace {

constexpr Vec2 kCoinsCardSize{600, 820};
constexpr TextPair kCoinsTitle{"Монеты", "Coins"};
constexpr TextPair kClose{"Закрыть", "Close"};

} // namespace

CoinShop& BuildCoinPanel(Element& parent, CoreController& core, Localization* localization,
                         AskPanel* askPanel, ThemeController* theme) {
  Element& root = Fill(parent, "PanelShop");
  auto& shop = root.AddComponent<CoinShop>(core);
  shop.PanelShop = &root;
  shop.askPanel = askPanel;
  shop.localization = localization;
  // Capturing the shop by reference holds because the shop sits on the root and the buttons are
  // below it in the same tree.
  Backdrop(root).onClick.Add([&shop] { shop.ShowPanelShop(false); });

  Element& card = PanelCard(root, kCoinsCardSize);
  TitleLabel(card, localization, kCoinsTitle);

  // The column hangs from the card's top edge: the coin spans 110 to 310 units down, the balance
  // 318 to 414 and the offer 424 to 508.
  Element& coin = Place(card, "Coin", {0.5f, 1}, {0.5f, 1}, {0, -110}, {200, 200});
  coin.AddComponent<Image>(Picture{"icons/coin"}).raycastTarget = false;

  Element& balance = Place(card, "CoinTextShop", {0.5f, 1}, {0.5f, 1}, {0, -318}, {520, 96});
  Text& number = balance.AddComponent<Text>(std::to_string(core.gameShop.coin), 80, look::kInk);
  number.bold = true;
  number.alignH = TextAlignH::Center;
  number.alignV = TextAlignV::Middle;
  number.wrap = false;
  shop.CoinTextShop = &balance.AddComponent<SmoothDigit>();
  shop.CoinTextShop->SetSmooth(core.gameShop.coin, true);

  Element& offer = Place(card, "Offer", {0.5f, 1}, {0.5f, 1}, {0, -424}, {520, 84});
  Text& offerText =
      LocalLabel(offer, "Text", localization, LocalizationText::index65, look::kBodySize, kMuted);
  offerText.wrap = true;
  offerText.minFontSize = look::kMinBodySize;

  Button& one =
      ThemedButton(card, "button_onecoin", localization, LocalizationText::index66, {520, 110});
  AtBottom(one.element(), 152);
  // The coin drawn on the button, left of its label.
  Element& mark = Place(one.element(), "Coin", {0, 0.5f}, {0, 0.5f}, {28, 0}, {64, 64});
  // The picture takes no raycasts, so a press on it still reaches the button.
  mark.AddComponent<Image>(Picture{"icons/coin"}).raycastTarget = false;
  // The inner area starts further right by the 64 units of the coin's width, which keeps the label
  // clear of it.
  if (Element* inner = one.element().Find("Inner"))
    inner->SetOffsetMin({inner->offsetMin().x + 64, inner->offsetMin().y});
  one.element().AddComponent<AdElementRewardWaiter>();
  one.onClick.Add([&shop] { shop.AskAdsShow(); });
  shop.button_onecoin = &one.element();
  if (theme) {
    theme->buttonsconstcolor.push_back(&one.element());
    theme->ActionButton.push_back(&one.element());
  }

  Button& close = SecondaryButton(card, "ButtonClose", localization, kClose, {520, 96});
  AtBottom(close.element(), 36);
  close.onClick.Add([&shop] { shop.ShowPanelShop(false); });

  root.SetActive(false);
  return shop;
}

} // namespace durak
