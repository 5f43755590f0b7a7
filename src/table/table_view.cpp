/*
 * Turns the game flow's hooks into updates of the frame, the seats and the sounds, then hands each
 * hook to the card view if there is one. Seats, card view and audio may be null and are tested at
 * each use; the frame is required. BeginGame builds the seats, and the later hooks look up a
 * player's seat among them. TimerTick is the busiest path, driving the ring, the timer text and
 * the warning sounds from one number.
 */
#include "table/table_view.h"

#include "model/core_controller.h"
#include "model/enums.h"
#include "platform/element.h"
#include "sound/audio_controller.h"
#include "table/gui_controller.h"
#include "table/gui_place_players.h"
#include "table/icon_type_game_controller.h"
#include "table/player_gui.h"
#include "table/player_icon_gui.h"

namespace durak {

TableView::TableView(GuiController& gui, GameView* cards)
    : gui(&gui), seats(gui.gUIPlacePlayers), cards(cards) {}

void TableView::Activated(GameController& game) {
  if (cards) cards->Activated(game);
}

void TableView::CloseInput() {
  if (cards) cards->CloseInput();
}

// Buttons and seats are brought up to date before the card view opens its input.
void TableView::OpenInput() {
  gui->OpenButtonPlayer();
  if (seats) seats->UpdatePlayers();
  if (cards) cards->OpenInput();
}

void TableView::HideAllPanels() {
  gui->HideAllPanels();
  if (cards) cards->HideAllPanels();
}

void TableView::HidePassButton() {
  gui->HidePassButton();
  if (cards) cards->HidePassButton();
}

void TableView::PlayButton() {
  if (audio) audio->PlayButton();
  if (cards) cards->PlayButton();
}

void TableView::BeginGame() {
  // Read again because the frame's seats may have been set or replaced since the constructor
  // copied the pointer.
  seats = gui->gUIPlacePlayers;
  gui->SetPrepareBegin();
  const GameState& state = gui->coreController->gameState;
  if (auto* rules = gui->element().GetComponentInChildren<IconTypeGameController>()) {
    rules->UpdateIcons(state.gameSettings);
  }
  if (seats) {
    // The seats must exist before they can be placed, and the sprites below are given only after
    // the players have been filled in.
    seats->MakePlayers();
    seats->SetPlacePlayers();
    seats->UpdatePlayers();
    // The blinking bot is the single game's; online a bot's seat gets a player picture.
    const bool single = state.gameSettings.indexgametype == GameType::Single;
    for (const Player& player : state.players.playerslist) {
      if (!single || player.dataplayer.playertype != PlayerType::CPU) continue;
      // The test guards front(), which is undefined on an empty list; without logos the bot keeps
      // the picture it has.
      if (!seats->lastikLogo.empty()) seats->SetPlayerSprite(player, seats->lastikLogo.front());
      seats->SetLogoLastic(player);
    }
  }
  if (cards) cards->BeginGame();
}

void TableView::OpeningMessages(bool underFool) {
  if (cards) cards->OpeningMessages(underFool);
}

void TableView::PlayCardsPrepare() {
  if (audio) audio->PlayCardsPrepare();
  if (cards) cards->PlayCardsPrepare();
}

void TableView::UpdatePlayers() {
  if (seats) seats->UpdatePlayers();
  if (cards) cards->UpdatePlayers();
}

void TableView::UpdateField() {
  if (cards) cards->UpdateField();
}

void TableView::CardPlayed() {
  gui->OpenButtonPlayer();
  if (cards) cards->CardPlayed();
}

void TableView::TurnEnabled(const Player& player) {
  // A player without a seat, or a table without seats, skips this step, but the card view still
  // hears of the turn.
  if (PlayerGUI* seat = seats ? seats->GetPlayerGui(player) : nullptr) seat->TurnEnabled();
  if (cards) cards->TurnEnabled(player);
}

void TableView::FreshGuiData(const Player& player) {
  if (PlayerGUI* seat = seats ? seats->GetPlayerGui(player) : nullptr) seat->FreshGuiData();
  if (cards) cards->FreshGuiData(player);
}

// A negative count changes neither ring nor text and plays nothing; it only reaches the card view.
// The ring belongs to the player on move, so without one only the text and sounds follow the
// count.
void TableView::TimerTick(int32_t seconds, const TimerController::DataTimer& timer) {
  const CoreController& core = *gui->coreController;
  const Player* onMove = core.playersController.GetCurrentlyTurnPlayer();
  PlayerGUI* seat = onMove && seats ? seats->GetPlayerGui(*onMove) : nullptr;
  // The game's turn time, not the timer's length: online the server counts and the timer is
  // started without one.
  if (seat && seat->playerIconGUI && seconds >= 0) {
    seat->playerIconGUI->SetFillingTurn(
        static_cast<float>(core.gameState.gameSettings.CountTimer()), static_cast<float>(seconds));
  }
  if (seconds > 0) {
    // With the limit at 10, a count of 10 still shows the default colour in silence; 9 down to 1
    // turn the text to the end colour and sound at each tick.
    const bool late = seconds < static_cast<int32_t>(PlayerIconGUI::kTurnWarnSeconds);
    gui->SetTimerText(TimerController::GetTimeFormat(seconds),
                      late ? PlayerIconGUI::kTurnEndColor : gui->timerdefaultcolor);
    if (late && audio) audio->PlayTimerDown();
  } else if (seconds == 0) {
    // Zero puts the default colour back, so the warning colour does not stay on after the
    // countdown.
    gui->SetTimerText("0", gui->timerdefaultcolor);
    if (audio) audio->PlayTimerEnd();
  }
  if (cards) cards->TimerTick(seconds, timer);
}

void TableView::OnlineRefresh() {
  if (cards) cards->OnlineRefresh();
}

void TableView::NetMessage(const std::string& text, int32_t seat) {
  if (cards) cards->NetMessage(text, seat);
}

void TableView::ShowPlayerCard(const Player& player) {
  if (cards) cards->ShowPlayerCard(player);
}

void TableView::UpdateScores() {
  if (cards) cards->UpdateScores();
}

void TableView::ShowResult(const std::vector<Player>& results, bool online) {
  // The frame's panels are closed before the card view puts up the results.
  gui->HideAllPanels();
  if (cards) cards->ShowResult(results, online);
}

void TableView::ShowFairDeal(bool verified) {
  if (cards) cards->ShowFairDeal(verified);
}

// The card view does the asking and receives the callback to run. With no card view there is
// nobody to ask, so the game is left at once; leave must then hold a function, since calling an
// empty one throws.
void TableView::AskEndGame(std::function<void()> leave) {
  if (cards) {
    cards->AskEndGame(std::move(leave));
  } else {
    leave();
  }
}

void TableView::LeftGame(bool online) {
  gui->HideAllPanels();
  if (cards) cards->LeftGame(online);
}

} // namespace durak
