#pragma once
// The person's card input: the card under the finger among the cards that may be played now is
// picked out (grey, and lifted in a crowded hand), sliding along the hand changes the pick, and
// lifting the finger plays it, asking first in the transfer variant whether a card that could both
// transfer and cover should transfer. Then the turn goes back to the turn loop.
//
// The game flow's view opens input with `tapController->tapActive = true` and closes it with
// `tapActive = false` followed by PrepareAction().

#include <cstdint>
#include <functional>
#include <vector>

#include "model/cards.h"
#include "platform/component.h"
#include "table/tap_controller.h"

namespace durak {

class CoreController;
class GameController;
class GUIField;
class GuiCard;
struct Player;

// The transfer-or-cover question. The dialog shows the title "Reverce or cover?" with the answers
// "Reverce" and "Cover" and a Cancel (LocalizationText index98_0, index98_1, index98_2, index1);
// a tap on the background cancels. It calls back once: 0 transfer, 1 cover, -1 cancel.
class Ask {
public:
  virtual ~Ask() = default;
  virtual void AskReverceOrCover(std::function<void(int32_t answer)> answer) = 0;
};

class ActionController : public Component {
public:
  static constexpr int32_t kAnswerReverce = 0;
  static constexpr int32_t kAnswerCover = 1;

  explicit ActionController(CoreController& core) : coreController(&core) {}

  CoreController* coreController;
  // Set before the first frame: the controller listens to it from its start.
  TapController* tapController = nullptr;
  GameController* gameController = nullptr;
  GUIField* guifield = nullptr;
  Ask* askPanel = nullptr;

  GuiCard* selectedcard = nullptr;
  GuiCard* oldselectedcard = nullptr;
  std::vector<GuiCard*> listguicard; // the cards the player may play now
  Player* player = nullptr;          // on move at the last press or release

  void OnCompletedEvent(const TapController::ResultatTurn* resultat);
  // The pick dropped and the current press forgotten; called whenever input closes.
  void PrepareAction();
  void toCard(const TapController::ResultatTurn& resultat);
  // `player` plays the card (transferring the attack with it when `reverce`) through the turn
  // loop: the table shows it and the turn moves on.
  void FromVeerCards(const std::vector<Card>& cards, bool reverce);

protected:
  void Start() override;
  void OnDestroy() override;

private:
  void RestoreColors();
  void ShowPick();
  // Among the playable cards; `picked` is the pick shown, which keeps the finger its lift left
  // below it.
  GuiCard* CardUnderPointer(Vec2 tappos, const GuiCard* picked) const;
  void Release();

  TapController* listening_ = nullptr;
  uint64_t listenId_ = 0;
};

} // namespace durak
