#pragma once
// The turn authority. A posted state is never stored: the referee computes, with the rules
// engine, every state the poster could legally have reached from the stored one in one step, and
// accepts the post only when it is one of them; what is stored is the referee's own state.
//
// Matching. Devices legitimately differ from the server in a few fields that no rule decides:
// the chat message, the turn's seconds (`timestreamsecond`), dates (`datetimestart`, record
// dates) and the login fields of `netdatalogin` except `netindex` and `status` (tokens, which
// the poller does not even see for other seats, and `error`). Those are ignored; everything else
// (every card place and its order, trump, roles, declarations, results, scores, epaulettes,
// finish status, history, names, settings) must be exactly the computed value.
//
// Hand order. Every device sorts its own seat's hand (`SortCardsRank`) at each dispatch before it
// acts, and order matters later (the automatic Pass of a leading attacker plays the first card of
// the hand). So the server keeps each person's hand (playertype Online or Human) sorted in every
// state it stores: a device then acts on exactly the order the server computes with, and its
// sort is a no-op. How a device orders its own hand between dispatches is its own affair (the
// view may sort it again after a taken table or a refill), and the server sorts it anyway when
// it stores the step, so the poster's own hand is compared in sorted order; every other hand,
// bot hands included, must match card for card.
//
// Hidden cards. A device sees only its seat's view (masked_view.h) and posts the state after its
// own move as it sees it: the computed state is compared under the poster's view, so a post
// must hold exactly the hidden cards it was sent, where they lie. Passing the turn on reads hands
// the poster cannot see (can the defender beat, may an attacker throw in), so who moves next,
// the leading attacker, the end of the round and the seats' declarations (the rules mark a
// defender who cannot beat as taking, an attacker who cannot throw in as passing) are the
// server's alone and not compared. The steps open to a seat still differ in their cards: an
// attacker plays a card or passes, a defender plays a card or takes. What is stored is the whole
// computed state. Bots' moves and the round steps move cards that no device may see, so they are
// the server's own work.
//
// One Referee is one evaluation: it owns a fresh rules root and is not shared between threads.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "crypto_random.h"
#include "masked_view.h"
#include "model/core_controller.h"
#include "model/game_state.h"
#include "model/turn_steps.h"

namespace durak::games {

enum class StepKind : int32_t {
  Card,        // a person plays a card (plain or transfer), then the turn moves on
  Pass,        // a person's Pass (or the Pass of an expired attacker), then the turn moves on
  Take,        // a person's Take (or the Take of an expired defender), then the turn moves on
  TimeOut,     // the server's automatic Take or Pass when the person on move let the time pass
  Bot,         // the bot on move plays its move, then the turn moves on
  EndCircle,   // pending `endcircle`
  DealCards,   // pending `dealcards`
  PrepareCards // pending `preparecards`: a fresh deal, drawn by the server only
};

struct Step {
  StepKind kind = StepKind::Pass;
  turn::CardMove move; // for Card
  friend bool operator==(const Step&, const Step&) = default;
};

enum class Refusal : int32_t {
  None = 0,
  NotStarted,  // the game is still in the lobby
  Finished,    // the game is over
  StaleTurn,   // the post is not at the stored turn number
  NotSeated,   // the poster has no seat in this game
  SeatLeft,    // the poster's seat was marked left
  Malformed,   // the post is not a well-formed state
  NotEntitled, // no step is open to the poster now
  NoMatch      // steps are open to the poster, but none leads to the posted state
};

struct Ruling {
  Refusal refusal = Refusal::None;
  std::string reason; // for the log when refused
  Step step;          // the step taken when accepted
  GameState state;    // when accepted: the state to store (turn number + 1)
  // When accepted and the step counted a position: the game's positions after it.
  std::optional<RepeatedPositions> positions;
  bool Accepted() const { return refusal == Refusal::None; }
};

// The seat whose `netdatalogin.netindex` is `account`, -1 when none; "none" and "" are no account.
int32_t SeatOf(const GameState& state, std::string_view account);

// A person's seat: its hand is kept sorted.
bool PersonSeat(const Player& player);

// Sorts every person's hand with the rules' card order (see Hand order above).
void CanonicaliseHands(GameState& state);

class Referee {
public:
  // A fresh deal (`preparecards`) draws from `random`.
  Referee(const GameState& stored, const RepeatedPositions& positions,
          std::shared_ptr<Random> random = std::make_shared<CryptoRandom>());

  // The steps open now to the device of `seat`: its own move when it is on move. Bots' moves and
  // the round steps are the server's.
  std::vector<Step> StepsOf(int32_t seat);

  // The step the server takes itself when it is due: a bot's move or a round step; with
  // `timeUp`, the automatic Take or Pass of the person on move.
  std::optional<Step> ServerStep(bool timeUp);

  struct Outcome {
    GameState state;                            // turn number + 1, hands canonical
    std::optional<RepeatedPositions> positions; // set when the step counted a position
  };
  // The bot seats play at `level`, a strong one from what the seats have seen (`seen`).
  void SetBots(BotLevel level, const CardsSeen& seen);

  // Where `step` leads from the stored state.
  Outcome Apply(const Step& step);

  Ruling Judge(std::string_view poster, const GameState& posted, const HiddenNumbers& hidden);

private:
  // Puts the root back to the stored state, as a device sees it when it acts.
  void Reset();
  // Runs `step` on the root from the stored state; no numbering, no canonical order.
  void Run(const Step& step, std::optional<RepeatedPositions>& positions);
  void Finish(GameState& state) const;

  const GameState& stored_;
  const RepeatedPositions& positions_;
  CoreController core_;
};

} // namespace durak::games
