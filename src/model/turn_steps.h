#pragma once
// What each step of the turn loop does to the game state. The app's turn loop calls these around
// its timing, sound and view work; the game server calls the very same functions to compute and
// check online turns, so this is the only place the sequence of each step is written down.

#include <bit>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "model/card_move.h"
#include "model/cards.h"
#include "model/cards_controller.h"
#include "model/player.h"

namespace durak {

class CoreController;

// Positions seen at the start of each round of one game. A game whose position comes round for
// the third time can never end (with no trump, a card nobody can beat may circle the table
// forever), so it ends as a draw.
class RepeatedPositions {
public:
  // Remembers the current position and returns how often it has now been seen.
  int32_t Remember(const CoreController& core);
  void Clear() {
    seen_.clear();
    used_ = 0;
  }

private:
  // One position seen: a key taken from the sets of its lists, and the position itself, written
  // out in `positions_` from `begin` on, for the key alone may match a different position.
  struct Seen {
    uint64_t key;
    uint32_t begin;
    uint32_t size;
    int32_t times;
  };
  // A game has a few dozen rounds, so a flat list is the fastest table; the storage of both
  // lists outlives Clear().
  std::vector<Seen> seen_;
  std::vector<Card> positions_;
  size_t used_ = 0; // the part of `positions_` the seen positions take
};

namespace turn {

inline constexpr int32_t kDrawRepetitions = 3;

// A fresh deal: deck, hands, trump, first attacker and roles; the pending step becomes
// `turnplayers`.
void PrepareFirstTurn(CoreController& core,
                      CardsController::Shuffle shuffle = CardsController::Shuffle::Passes);

// `player` plays `cards`: an attacker's go onto the attack line, a defender's onto the cover line.
void PlayCards(CoreController& core, Player& player, std::span<const Card> cards);
// The defender passes the attack on with `cards`: he becomes the attacker, the next seat with
// cards defends.
void Transfer(CoreController& core, Player& player, std::span<const Card> cards);
// The person's Pass: a leading attacker facing an empty table must play, so a card is played for
// him; anyone else declares Pass.
void Pass(CoreController& core);
// The person's Take: the defender declares that he takes the table.
void Take(CoreController& core);
// What the seat on move does when his time runs out: the defender takes, an attacker passes.
enum class Expiry { None, Take, Pass };
Expiry ExpiryOf(const CoreController& core);
// The turn time ran out: that action is taken.
void TimeOut(CoreController& core);
// How the person on move may play one of his candidate cards: a card of the rank under attack
// that may transfer does transfer, unless it is a trump while he could also beat everything;
// then he chooses between transfer and cover (a bot always transfers, Logic::BotMove).
struct CardChoice {
  bool transfer = false; // it may transfer
  bool plain = true;     // it may go onto the line of his role (attack or cover)
};
CardChoice ChoiceOfCard(const CoreController& core, const Card& card);
// Every card move open to `player` (the seat on move), in the order of his candidate cards; a
// card that may either transfer or cover is offered twice.
std::vector<CardMove> CardMoves(const CoreController& core, const Player& player);
// Plays a card move: PlayCards, or Transfer when it transfers.
void PlayCardMove(CoreController& core, Player& player, const CardMove& move);

// After an action: the turn moves on, and the cover line exists from the round's first move on.
void SetTurn(CoreController& core);

// Round steps of the dispatcher.
// `endcircle`: the defender takes the table, or it goes to the discard pile.
void EndCircle(CoreController& core);
// `dealcards`: refill, players without cards go out, end check, new roles. With `positions`
// given, a position met for the third time ends the game as a draw.
void DealCards(CoreController& core, RepeatedPositions* positions);
// `preparecards`: a fresh deal.
void PrepareCards(CoreController& core);
// Runs the pending round step, if one is pending; false when a player is to move.
bool RoundStep(CoreController& core, RepeatedPositions* positions);

// The hand of the seat shown face up at the bottom, sorted in the card order as the table shows
// it. The turn loop does this at every dispatch, before anyone acts, so the order counts: it is
// the order in which that seat's candidates are offered.
void SortHand(CoreController& core, int32_t seat);
// Keeps the shown hand sorted as SortHand sorts it, doing the sort only when the hand can have
// fallen out of order. A move only takes cards out of a hand, which keeps its order; cards come
// in, and the trump changes, only in round steps. The cards a round step brings are ones the
// hand did not hold before it: a taken table holds a card another seat played in that round, a
// draw comes from the deck. So a hand whose cards are all among those it held at the last call,
// under the same trump, is still in order.
class HandOrder {
public:
  // At the start of a game and after each round step.
  void Keep(CardsOnField& field, int32_t seat);
  // The next Keep sorts in any case: before a fresh deal, or when the hand came from elsewhere.
  void Forget() { known_ = false; }

private:
  bool known_ = false;
  uint64_t held_ = 0; // the cards of the hand at the last call, bit `cardindex` each
  int32_t trump_ = -1;
};

inline void HandOrder::Keep(CardsOnField& field, int32_t seat) {
  Cards* hand = field.Hand(seat);
  if (!hand) return;
  const uint64_t held = hand->cardslist.Mask();
  const int32_t trump = field.TrumpSuit();
  // Each card of the hand has a bit of its own: no hidden card, none twice.
  const bool everyCardInSet = std::popcount(held) == hand->Count();
  if (!known_ || !everyCardInSet || (held & ~held_) != 0 || trump != trump_) {
    CardsController::SortCardsRank(hand->cardslist, field.trump);
  }
  known_ = true;
  held_ = held;
  trump_ = trump;
}
// A game begins on the table. A Single or online game opens with messages, telling whether the
// first move goes under the last game's fool, who is then forgotten: the returned value; none
// for other games.
std::optional<bool> BeginGame(CoreController& core);
// The game is over: the fool is found, and a local game enters the best players (when the
// stores are kept) and leaves no saved state behind.
void EndGame(CoreController& core);

} // namespace turn
} // namespace durak
