#pragma once
// The seat and frame side of the table's view: what the turn loop shows on the badges, the
// buttons, the timer and the rule icons. The card side (field, hands, input) is another view;
// TableView forwards every hook to it after its own part, so GameController takes one view:
//
//   TableView view(gui, &cardView);
//   gameController.AttachView(view);

#include "flow/game_view.h"

namespace durak {

class AudioController;
class GuiController;
class GUIPlacePlayers;

class TableView : public GameView {
public:
  explicit TableView(GuiController& gui, GameView* cards = nullptr);

  GuiController* gui;
  GUIPlacePlayers* seats;
  GameView* cards;
  AudioController* audio = nullptr;

  void Activated(GameController& game) override;
  void CloseInput() override;
  void OpenInput() override;
  void HideAllPanels() override;
  void HidePassButton() override;
  void PlayButton() override;
  void BeginGame() override;
  void OpeningMessages(bool underFool) override;
  void PlayCardsPrepare() override;
  void UpdatePlayers() override;
  void UpdateField() override;
  void CardPlayed() override;
  void TurnEnabled(const Player& player) override;
  void FreshGuiData(const Player& player) override;
  void TimerTick(int32_t seconds, const TimerController::DataTimer& timer) override;
  void OnlineRefresh() override;
  void NetMessage(const std::string& text, int32_t seat) override;
  void ShowPlayerCard(const Player& player) override;
  void UpdateScores() override;
  void ShowResult(const std::vector<Player>& results, bool online) override;
  void ShowFairDeal(bool verified) override;
  void AskEndGame(std::function<void()> leave) override;
  void LeftGame(bool online) override;
};

} // namespace durak
