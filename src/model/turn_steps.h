#pragma once
// What each step of the turn loop does to the game state. The app's turn loop calls these around
// its timing, sound and view work; the game server calls the very same functions to compute and
// check online turns, so this is the only place the sequence of each step is written down.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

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
  void Clear() { seen_.clear(); }

private:
  std::unordered_map<std::string, int32_t> seen_;
};

namespace turn {

inline constexpr int32_t kDrawRepetitions = 3;

// A fresh deal: deck, hands, trump, first attacker and roles; the pending step becomes
// `turnplayers`.
void PrepareFirstTurn(CoreController& core,
                      CardsController::Shuffle shuffle = CardsController::Shuffle::Passes);

// `player` plays `cards`: an attacker's go onto the attack line, a defender's onto the cover line.
void PlayCards(CoreController& core, Player& player, const std::vector<Card>& cards);
// The defender passes the attack on with `cards`: he becomes the attacker, the next seat with
// cards defends.
void Transfer(CoreController& core, Player& player, const std::vector<Card>& cards);
// The person's Pass: a leading attacker facing an empty table must play, so a card is played for
// him; anyone else declares Pass.
void Pass(CoreController& core);
// The person's Take: the defender declares that he takes the table.
void Take(CoreController& core);
// The turn time ran out: the defender takes, an attacker passes.
void TimeOut(CoreController& core);
// A card a person on move may play, and whether it transfers the attack. The same card may be
// offered twice: a trump that can transfer while the defender could also beat everything either
// transfers or covers, as the person chooses.
struct CardMove {
  Card card;
  bool transfer = false;
  friend bool operator==(const CardMove&, const CardMove&) = default;
};
// Every card move open to `player` (the seat on move), in the order of his candidate cards.
std::vector<CardMove> CardMoves(const CoreController& core, const Player& player);
// Plays one of those moves: PlayCards, or Transfer when it transfers.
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

} // namespace turn
} // namespace durak
