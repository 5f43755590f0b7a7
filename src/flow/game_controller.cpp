#include "flow/game_controller.h"

#include <chrono>
#include <future>

#include "model/core_controller.h"
#include "model/enums.h"
#include "model/online_client.h"
#include "platform/element.h"

namespace durak {

void GameController::Start() {
  timerController = &element().AddComponent<TimerController>();
  ServerController& server = coreController->serverController;
  if (netController) server.netController = netController;
  view_->Activated(*this);
  dataId_ = server.ServerData.Add([this] { UpdateServerData(); });
  onceTurnId_ = server.ServerDataOnceTurn.Add([this] { UpdateServerDataOnceTurn(); });
  refusedId_ = server.ServerDataRefused.Add([this] { UpdateServerDataRefused(); });
  timerId_ = timerController->TimerControllerLocalData.Add(
      [this](int32_t seconds) { TimerControllerLocalData(seconds); });
  // The handler reaches only the model, which outlives the screens and the online client, so
  // it may stay when either goes first.
  if (server.netController) {
    if (Notification<const GameState&>* states = server.netController->TableStates()) {
      states->Add(
          [&server](const GameState& received) { server.ServerReceptionOnBoard(received); });
    }
  }
}

void GameController::OnDestroy() {
  coreController->logic.StopLogic();
  ServerController& server = coreController->serverController;
  server.ServerData.Remove(dataId_);
  server.ServerDataOnceTurn.Remove(onceTurnId_);
  server.ServerDataRefused.Remove(refusedId_);
}

bool GameController::Online() const {
  return coreController->gameState.gameSettings.indexgametype == GameType::Net;
}

// The seat shown at the bottom: the local player's online, seat 0 otherwise.
int32_t GameController::LocalSeat() const {
  return Online() ? coreController->localplayer.dataplayer.playerindex : 0;
}

bool GameController::LocalSeatOnMove() const {
  return coreController->gameState.gameTurn.playerturnindex ==
         coreController->localplayer.dataplayer.playerindex;
}

// ---- Turn loop ------------------------------------------------------------------------------

void GameController::UpdateServerDataOnceTurn() {
  CoreController& core = *coreController;
  GameState& state = core.gameState;
  if (core.flagslocal.stopgame) return;

  if (Online()) {
    core.playersController.MarkLeftPlayers();
    Player* local = core.playersController.GetCurrentPlayer();
    if (local && local->dataplayer.playertype != PlayerType::CPU &&
        local->datagamescore.resultat == ScoreResultat::outgame && core.flagslocal.netscoresended &&
        local->datagamescore.score >= 1) {
      if (core.serverController.netController)
        core.serverController.netController->SendScore(*local);
      core.flagslocal.netscoresended = false;
      if (state.gameTurn.gameFinishStatus.finishgame == 0) view_->ShowPlayerCard(*local);
    }
  }

  UpdateGUI();

  if (state.gameTurn.gameFinishStatus.finishgame > 0) {
    ShowCalculateEndGame();
    return;
  }

  // Online, the round steps move cards this device may not see: the server takes them.
  if (!Online() && core.gameState.gameTurn.gameturnevent == GameTurnEvent::preparecards) {
    handOrder_.Forget();
  }
  if (!Online() && turn::RoundStep(core, &positions_)) {
    handInOrder_ = false;
    CheckOutPlayerHuman();
    delayServerSendTurn();
    return;
  }
  if (state.gameTurn.gameturnevent == GameTurnEvent::turnplayers) SetOpenPlayer();
}

void GameController::UpdateServerDataRefused() {
  const CoreController& core = *coreController;
  if (core.flagslocal.stopgame || gameover_) return;
  UpdateGUI();
  if (core.gameState.gameTurn.gameturnevent != GameTurnEvent::turnplayers) return;
  SetOpenPlayer();
  // The ring and the clock at the turn's second now rather than full until the next poll. Once
  // the time is up that is the polls' to tell, so that a refused automatic move is not posted
  // again at once.
  if (const std::optional<int32_t> left = OnlineSecondsLeft(); left && *left >= 0)
    TimerControllerLocalData(*left);
}

void GameController::UpdateGUI() {
  CoreController& core = *coreController;
  view_->CloseInput();
  view_->HideAllPanels();
  if (core.gameState.gameTurn.gameturnindex > 0 && !core.flagslocal.guiready) {
    core.flagslocal.guiready = true;
    ActionSetGUIBeginGame();
    view_->PlayCardsPrepare();
    core.flagslocal.anyeventcards = GameHistoryEnyEvent::prepare;
  }
  view_->UpdatePlayers();
  // Offline a move only takes cards out of a hand, which keeps its order; cards come in, and the
  // trump changes, in the round steps alone. Online the hand comes from the server each time.
  if (Online()) {
    turn::SortHand(core, LocalSeat());
  } else if (!handInOrder_) {
    handOrder_.Keep(core.gameState.cardsonfield, LocalSeat());
    handInOrder_ = true;
  }
  view_->UpdateField();
  view_->UpdateScores();
}

void GameController::SetOpenPlayer() {
  CoreController& core = *coreController;
  Player* player = core.playersController.GetCurrentlyTurnPlayer();
  if (!player) return;
  const int32_t turnTime = core.gameState.gameSettings.CountTimer();
  auto startTimer = [this, turnTime] {
    timerController->SetSecondsTimer(turnTime);
    timerController->StarTimer();
  };
  auto openInput = [this] { view_->OpenInput(); };
  switch (player->dataplayer.playertype) {
  case PlayerType::Human:
    startTimer();
    openInput();
    break;
  case PlayerType::Online:
    timerController->StarTimer();
    if (LocalSeatOnMove()) openInput();
    break;
  case PlayerType::CPU: {
    // Online, the server plays the bots: their hands are hidden from every device.
    if (!Online()) {
      if (core.logic.isStoped()) return;
      startTimer();
      if (core.logic.LevelOf(*player) == BotLevel::Strong) {
        StartRoutine("ActionStrongTurn", ActionStrongTurn(*player));
        break;
      }
      core.logic.RunLogicTurn(*player, Logic::ActionType::TurnAI, botMoved_);
    }
    break;
  }
  default:
    break;
  }
  view_->TurnEnabled(*player);
}

void GameController::ActionSetTurn(bool delay) {
  view_->HideAllPanels();
  view_->CloseInput();
  timerController->StopTimer();
  turn::SetTurn(*coreController);
  if (delay) {
    delayServerSendTurn();
  } else {
    coreController->serverController.ServerSendTurn();
  }
}

void GameController::ActionPlayCard(const turn::CardMove& move) {
  Player* player = coreController->playersController.GetCurrentlyTurnPlayer();
  if (!player) return;
  turn::PlayCardMove(*coreController, *player, move);
  view_->CardPlayed();
  const int32_t turntype = player->datagamescore.turntype;
  if (turntype == PlayerTurnType::Cover || turntype == PlayerTurnType::Throw) ActionSetTurn(true);
}

void GameController::ActionPass() {
  view_->PlayButton();
  view_->HidePassButton();
  const bool mustPlay = coreController->cardsController.GetThrowline().Empty();
  turn::Pass(*coreController);
  if (const Player* player = coreController->playersController.GetCurrentlyTurnPlayer();
      player && !mustPlay) {
    view_->FreshGuiData(*player);
  }
  ActionSetTurn(false);
}

void GameController::ActionTake() {
  view_->PlayButton();
  view_->HidePassButton();
  turn::Take(*coreController);
  if (const Player* player = coreController->playersController.GetCurrentlyTurnPlayer())
    view_->FreshGuiData(*player);
  ActionSetTurn(false);
}

void GameController::PrepareFirstTurn() {
  turn::PrepareFirstTurn(*coreController);
}

void GameController::delayServerSendTurn() {
  send_.Start(speednext);
}

void GameController::CheckOutPlayerHuman() {
  const GameState& state = coreController->gameState;
  const Player* seat0 = state.players.At(0);
  if (state.gameSettings.indexgametype == GameType::Single && seat0 &&
      seat0->datagamescore.score >= 1) {
    speedrobotturn = fastspeed;
    speednext = fastspeed;
  }
}

void GameController::BotMoved() {
  if (!coreController->logic.isStoped()) roseTurn_.Start(speedrobotturn);
}

void GameController::ActionRoseTurn() {
  if (!coreController->logic.isStoped()) ActionSetTurn(false);
}

namespace {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
// The browser build has no threads: the search runs in the frame that plays the move.
constexpr std::launch kSearchLaunch = std::launch::deferred;
#else
constexpr std::launch kSearchLaunch = std::launch::async;
#endif
} // namespace

Routine GameController::ActionStrongTurn(const Player& bot) {
  CoreController& core = *coreController;
  const int32_t seat = bot.dataplayer.playerindex;
  const int32_t turn = core.gameState.gameTurn.gameturnindex;
  // The search thinks on a thread of its own, from its own copy of what the seat knows, so the
  // frames go on being drawn; the move is played here once it is decided.
  std::future<strong::Decision> search = std::async(
      thinkInPlace_ ? std::launch::deferred : kSearchLaunch, core.logic.StrongSearch(bot));
  while (search.wait_for(std::chrono::seconds(0)) == std::future_status::timeout)
    co_await NextStep();
  const strong::Decision decision = search.get();
  Player* player = core.playersController.GetCurrentlyTurnPlayer();
  if (core.logic.isStoped() || core.gameState.gameTurn.gameturnindex != turn || !player ||
      player->dataplayer.playerindex != seat) {
    co_return;
  }
  core.logic.PlayDecision(*player, decision);
  co_await Wait(speedrobotturn);
  ActionRoseTurn();
}

void GameController::delaysend() {
  coreController->serverController.ServerSendTurn();
}

void GameController::UpdateServerData() {
  if (coreController->flagslocal.stopgame) return;
  SetOnlyOnline();
  view_->OnlineRefresh();
}

// ---- Start and end of a game ----------------------------------------------------------------

void GameController::ActionSetGUIBeginGame() {
  speedrobotturn = speednext = Online() ? kOnlineSpeed : normalspeed;
  // Repetitions are counted per game; a resumed game starts counting afresh.
  positions_.Clear();
  handInOrder_ = false;
  handOrder_.Forget();
  gameover_ = false;
  view_->BeginGame();
  if (OnlineClient* client = coreController->serverController.netController)
    client->DropOnlineSenderCounter();
  if (const std::optional<bool> underFool = turn::BeginGame(*coreController))
    view_->OpeningMessages(*underFool);
  if (Online()) timerController->dataTimer.isTimer = true;
}

void GameController::TimerControllerLocalData(int32_t _timer) {
  CoreController& core = *coreController;
  if (!timerController->dataTimer.isTimer) return;
  const TimerController::DataTimer& timer = timerController->SetFlagsAtTimer(_timer);
  if (timer.flagEndDelayTimer) {
    timerController->StopTimer();
    if (LocalSeatOnMove() || !Online()) {
      switch (turn::ExpiryOf(core)) {
      case turn::Expiry::Take:
        ActionTake();
        break;
      case turn::Expiry::Pass:
        ActionPass();
        break;
      case turn::Expiry::None:
        break;
      }
    }
    return;
  }
  if (timer.flagEndTimer) {
    // Time is up: no more input; the automatic action follows at -2.
    view_->CloseInput();
    view_->HideAllPanels();
  }
  view_->TimerTick(_timer, timer);
}

void GameController::SetOnlyOnline() {
  if (!Online()) return;
  const GameState& state = coreController->gameState;
  const GameMessage& message = state.gameTurn.gameMessage;
  if (!message.text.empty()) {
    view_->NetMessage(message.text, coreController->playersController.GetIndexPlayerArrowByNetIndex(
                                        message.fromindex));
  }
  if (state.gameTurn.gameturnindex == 0) return;
  if (const std::optional<int32_t> left = OnlineSecondsLeft()) TimerControllerLocalData(*left);
}

std::optional<int32_t> GameController::OnlineSecondsLeft() const {
  const GameState& state = coreController->gameState;
  const int32_t turnTime = state.gameSettings.CountTimer();
  if (turnTime == 0) return std::nullopt;
  return turnTime - state.gameTurn.timestreamsecond;
}

void GameController::ShowCalculateEndGame() {
  CoreController& core = *coreController;
  turn::EndGame(core);
  if (Online() && core.serverController.netController) {
    core.serverController.netController->StopTiks();
  }
  gameover_ = true;
  view_->ShowResult(core.scoreController.PreResultatPlayerGameScore(), Online());
  view_->UpdatePlayers();
  if (OnlineClient* client = core.serverController.netController; Online() && client) {
    if (std::optional<bool> verified = client->CheckFairDeal(core.gameState))
      view_->ShowFairDeal(*verified);
  }
}

void GameController::ActionEndGame() {
  view_->AskEndGame([this] { LeaveGame(); });
}

void GameController::LeaveGame() {
  CoreController& core = *coreController;
  StopAllRoutines();
  core.flagslocal.stopgame = true;
  // The menu comes over the table, but the table's input surface hears every press.
  view_->CloseInput();
  core.logic.StopLogic();
  timerController->StopTimer();
  if (Online() && core.serverController.netController) {
    core.serverController.netController->ButtonCloseGame();
  }
  view_->LeftGame(Online());
}

} // namespace durak
