#pragma once
// The coin balance and its panel: the animated number, the one-coin advert button, the credit
// of coins paid in from outside the app, and every change of the balance.
//
// The balance lives in the preference store: every change loads it, changes it and saves it, so
// a restart never loses a coin and two writers never overwrite each other's coins.

#include "base/notification.h"
#include "platform/component.h"

#include <cstdint>

namespace durak {

class AskPanel;
class AudioController;
class CoreController;
class Element;
class Localization;
class SmoothDigit;
class ThemeController;

class CoinShop : public Component {
public:
  explicit CoinShop(CoreController& core) : coreController(&core) {}

  CoreController* coreController;
  Element* PanelShop = nullptr;
  SmoothDigit* CoinTextShop = nullptr;
  Element* button_onecoin = nullptr;
  // The menu's question panel; the advert is offered through it.
  AskPanel* askPanel = nullptr;
  Localization* localization = nullptr;
  // Found in the canvas when not set.
  AudioController* audioController = nullptr;

  // The number runs from what it shows to the balance; at once while the panel is hidden.
  void UpdateCoin();
  // Adds (or, negative, takes) coins. Takings go to the bonus balance while it has any.
  void InOutCoin(int32_t _coin);
  void ShowPanelShop(bool _show);
  // Asks whether to watch an advert for a coin, and shows one if so.
  void AskAdsShow();
  // Coins written under "add_try" from outside the app are added once and the key reset, both
  // in the same write, so neither a crash nor a second start can count them twice or lose them.
  void CreditAddTry();

protected:
  // The reward of an advert counts whether or not the panel is on screen.
  void Awake() override;
  void OnDestroy() override;

private:
  Notification<>::Id rewardId_ = 0;
};

// The coin panel over `parent` (stretched, hidden): a backdrop that closes it, a white card with
// the title, the coin, the balance, the advert offer, the one-coin button and a close button.
// The CoinShop is on the panel's root; the one-coin button carries an AdElementRewardWaiter and
// is registered with `theme` (when given) as an action button.
CoinShop& BuildCoinPanel(Element& parent, CoreController& core, Localization* localization,
                         AskPanel* askPanel, ThemeController* theme);

} // namespace durak
