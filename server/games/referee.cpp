/*
 * Decides whether a posted state follows from the stored one, and computes the steps the server
 * takes itself. Judge turns down posts that fail the plain checks, then runs each step from
 * StepsOf and compares the masked, normalised result with the normalised post. ServerStep names
 * the step that is due, and Apply runs a step and returns the renumbered state. They share one
 * rules root, core_, which Reset refills from the stored state, so a result must be taken out of
 * core_ before the next run.
 */
#include "referee.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "model/enums.h"
#include "model/state_check.h"
#include "shared_random.h"

namespace durak::games {

namespace {

// Blanks what devices may legitimately hold differently (see the header) and sorts the hand of
// the poster's own seat.
void Normalise(GameState& state, int32_t posterSeat) {
  GameTurn& turn = state.gameTurn;
  // Both sides of the comparison get the same fixed values, so these fields cannot cause a
  // mismatch. Judge normalises copies, and the state it stores keeps its computed values.
  turn.gameMessage = GameMessage{};
  turn.timestreamsecond = 0;
  turn.datetimestart.reset();
  turn.playerturnindex = 0;
  turn.playerlastturnindex = 0;
  turn.gameturnevent = GameTurnEvent::turnplayers;
  for (Player& player : state.players.playerslist) {
    player.datagamescore.turnevent = PlayerTurnEvent::Turn;
    player.datagamescore.date.clear();
    for (DataTopScore::Data& row : player.datatopscore.datalist)
      row.date.clear();
    player.netdatalogin.gametoken.clear();
    player.netdatalogin.regtoken.clear();
    player.netdatalogin.error.reset();
  }
  CardsOnField& field = state.cardsonfield;
  if (Cards* hand = field.Hand(posterSeat))
    CardsController::SortCardsRank(hand->cardslist, field.trump);
}

// The first part of the state where two normalised states differ, for the refusal reason.
std::string FirstDifference(const GameState& a, const GameState& b) {
  const CardsOnField& fa = a.cardsonfield;
  const CardsOnField& fb = b.cardsonfield;
  if (!(fa.deck == fb.deck)) return "deck";
  if (fa.fieldlist != fb.fieldlist) return "table lines";
  if (!(fa.beatoff == fb.beatoff)) return "discard pile";
  if (fa.cardshandlist != fb.cardshandlist) return "hands";
  // Reached when the four parts above are equal, so a difference here lies in the remaining fields
  // of the field.
  if (!(fa == fb)) return "trump or line indexes";
  if (!(a.players == b.players)) return "seats";
  if (!(a.gameSettings == b.gameSettings)) return "settings";
  // The fallback: the caller has already found the states unequal, and the other parts have been
  // ruled out.
  return "turn";
}

} // namespace

int32_t SeatOf(const GameState& state, std::string_view account) {
  if (account.empty() || account == "none") return -1;
  for (const Player& player : state.players.playerslist) {
    if (player.netdatalogin.netindex == account) return player.dataplayer.playerindex;
  }
  return -1;
}

bool PersonSeat(const Player& player) {
  return player.dataplayer.playertype == PlayerType::Online ||
         player.dataplayer.playertype == PlayerType::Human;
}

void CanonicaliseHands(GameState& state) {
  CardsOnField& field = state.cardsonfield;
  for (const Player& player : state.players.playerslist) {
    if (!PersonSeat(player)) continue;
    if (Cards* hand = field.Hand(player.dataplayer.playerindex)) {
      CardsController::SortCardsRank(hand->cardslist, field.trump);
    }
  }
}

// The state and the positions are held by reference, so the caller's objects must outlive the
// referee.
Referee::Referee(const GameState& stored, const RepeatedPositions& positions,
                 std::shared_ptr<Random> random)
    : stored_(stored), positions_(positions) {
  core_.SetRandom(std::make_unique<SharedRandom>(std::move(random)));
  // Names given to seats by the rules (a left seat without a name) are the English ones.
  core_.configSystem.systemlanguage = 1;
  core_.logic.ActiveLogic();
}

void Referee::SetBots(BotLevel level, const CardsSeen& seen) {
  core_.logic.botlevels.assign(stored_.players.playerslist.size(), level);
  core_.logic.cardsseen = seen;
}

void Referee::Reset() {
  // Every run starts from a fresh copy, so trying a second step does not build on the first. It
  // also refills the state that Judge moves out on a match.
  core_.gameState = stored_;
  // Every device marks left seats before it acts; the server has already applied this to what it
  // stores, so it changes nothing unless the stored state came from elsewhere.
  core_.playersController.MarkLeftPlayers();
}

std::vector<Step> Referee::StepsOf(int32_t seat) {
  Reset();
  std::vector<Step> steps;
  const GameState& state = core_.gameState;
  if (state.gameTurn.gameFinishStatus.finishgame > 0) return steps;
  const Player* onMove = core_.playersController.GetCurrentlyTurnPlayer();
  const bool ownMove = onMove && onMove->dataplayer.playerindex == seat;
  // While a round step is pending, the list stays empty even for the seat on move.
  if (state.gameTurn.gameturnevent == GameTurnEvent::turnplayers && ownMove &&
      PersonSeat(*onMove)) {
    for (const turn::CardMove& move : turn::CardMoves(core_, *onMove))
      steps.push_back({StepKind::Card, move});
    // Pass and Take hang on the turn type, so at most one is added: a thrower with three card
    // moves gets four steps, the Pass last.
    if (onMove->datagamescore.turntype == PlayerTurnType::Throw)
      steps.push_back({StepKind::Pass, {}});
    if (onMove->datagamescore.turntype == PlayerTurnType::Cover)
      steps.push_back({StepKind::Take, {}});
  }
  return steps;
}

std::optional<Step> Referee::ServerStep(bool timeUp) {
  Reset();
  const GameState& state = core_.gameState;
  if (state.gameTurn.gameturnindex <= 0 || state.gameTurn.gameFinishStatus.finishgame > 0) {
    return std::nullopt;
  }
  // A pending round step goes before the player on move, so a bot does not play until that step is
  // done.
  switch (state.gameTurn.gameturnevent) {
  case GameTurnEvent::endcircle:
    return Step{StepKind::EndCircle, {}};
  case GameTurnEvent::dealcards:
    return Step{StepKind::DealCards, {}};
  case GameTurnEvent::preparecards:
    return Step{StepKind::PrepareCards, {}};
  default:
    break;
  }
  const Player* onMove = core_.playersController.GetCurrentlyTurnPlayer();
  if (!onMove) return std::nullopt;
  if (onMove->dataplayer.playertype == PlayerType::CPU) return Step{StepKind::Bot, {}};
  // The expired time matters for a person's seat; a bot's step is due with or without it.
  if (timeUp && PersonSeat(*onMove)) return Step{StepKind::TimeOut, {}};
  return std::nullopt;
}

void Referee::Run(const Step& step, std::optional<RepeatedPositions>& positions) {
  Reset();
  // Looked up after Reset, because the player must belong to the state just restored, which the
  // step then changes.
  Player* onMove = core_.playersController.GetCurrentlyTurnPlayer();
  switch (step.kind) {
  case StepKind::Card:
    if (onMove) turn::PlayCardMove(core_, *onMove, step.move);
    turn::SetTurn(core_);
    break;
  case StepKind::Pass:
    turn::Pass(core_);
    turn::SetTurn(core_);
    break;
  case StepKind::Take:
    turn::Take(core_);
    turn::SetTurn(core_);
    break;
  case StepKind::TimeOut:
    turn::TimeOut(core_);
    turn::SetTurn(core_);
    break;
  case StepKind::Bot:
    if (onMove)
      core_.logic.RunLogicTurn(*onMove, Logic::ActionType::TurnAI, [](const std::vector<Card>&) {});
    turn::SetTurn(core_);
    break;
  // The three round steps run without the SetTurn call that follows each player's step.
  case StepKind::EndCircle:
    turn::EndCircle(core_);
    break;
  case StepKind::DealCards:
    // Works on a copy, so the caller's positions stay as they were. The other steps leave the
    // optional empty, which tells the caller that no position was counted.
    positions = positions_;
    turn::DealCards(core_, &*positions);
    break;
  case StepKind::PrepareCards:
    turn::PrepareCards(core_);
    break;
  }
}

void Referee::Finish(GameState& state) const {
  // Counted from the stored number, whatever the run left in the state: stored turn 7 gives 8.
  state.gameTurn.gameturnindex = stored_.gameTurn.gameturnindex + 1;
  state.gameTurn.timestreamsecond = 0;
  CanonicaliseHands(state);
}

// Runs the step as given, so it should be one that StepsOf or ServerStep returned for the same
// stored state.
Referee::Outcome Referee::Apply(const Step& step) {
  Outcome outcome;
  Run(step, outcome.positions);
  outcome.state = core_.gameState;
  Finish(outcome.state);
  return outcome;
}

Ruling Referee::Judge(std::string_view poster, const GameState& posted,
                      const HiddenNumbers& hidden) {
  Ruling ruling;
  // Moves the ruling out, so each call must be returned at once and the ruling not used
  // afterwards.
  auto refuse = [&ruling](Refusal refusal, std::string reason) {
    ruling.refusal = refusal;
    ruling.reason = std::move(reason);
    return std::move(ruling);
  };
  const GameTurn& turn = stored_.gameTurn;
  if (turn.gameturnindex <= 0) return refuse(Refusal::NotStarted, "the game has not started");
  if (turn.gameFinishStatus.finishgame > 0) return refuse(Refusal::Finished, "the game is over");
  // Once a post at turn 7 has been stored as turn 8, a repeat of it stops here.
  if (posted.gameTurn.gameturnindex != turn.gameturnindex) {
    return refuse(Refusal::StaleTurn,
                  "posted at turn " + std::to_string(posted.gameTurn.gameturnindex) +
                      ", the game is at turn " + std::to_string(turn.gameturnindex));
  }
  const int32_t seat = SeatOf(stored_, poster);
  if (seat < 0) return refuse(Refusal::NotSeated, "no seat in this game");
  if (stored_.players.playerslist[seat].netdatalogin.status == 0) {
    return refuse(Refusal::SeatLeft, "the seat has left the game");
  }
  // Comes before the post is sorted and compared, and before any step is run for it.
  if (auto fault = FindStateFault(posted)) return refuse(Refusal::Malformed, *fault);

  const std::vector<Step> steps = StepsOf(seat);
  if (steps.empty()) {
    return refuse(Refusal::NotEntitled, "seat " + std::to_string(seat) + " has no step to take");
  }
  GameState wanted = posted;
  Normalise(wanted, seat);
  std::string difference;
  for (const Step& step : steps) {
    std::optional<RepeatedPositions> positions;
    Run(step, positions);
    // Masking makes a separate copy, so core_ still holds the whole state to be stored on a match.
    // The comparison comes before Finish adds one, because the post still carries the stored turn
    // number.
    GameState computed = MaskedForSeat(core_.gameState, seat, hidden, false);
    Normalise(computed, seat);
    // The first matching step wins, and later ones are not tried.
    if (computed == wanted) {
      ruling.step = step;
      ruling.state = std::move(core_.gameState);
      Finish(ruling.state);
      ruling.positions = std::move(positions);
      return ruling;
    }
    // Keeps the difference from the first step tried, so the reason in the log need not describe
    // the step closest to the post.
    if (difference.empty()) difference = FirstDifference(computed, wanted);
  }
  return refuse(Refusal::NoMatch,
                "no step of seat " + std::to_string(seat) +
                    " leads to the posted state (first difference: " + difference + ")");
}

} // namespace durak::games
