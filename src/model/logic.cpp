/*
 * Works out which cards a seat may play and chooses and plays the bots' moves. RunLogicTurn goes
 * through PlayBotMove, which either takes BotMove's greedy choice or runs the strong search and
 * hands its result to PlayDecision; both end in the turn steps that change the game. The legal
 * cards exist in two forms: ordered lists for callers that show or walk them, and 64-bit sets, one
 * bit per card index, for quick tests. Both forms follow the same rules, so a change to one must
 * be made in the other. All of it reads the game through coreController, which must be set first.
 */
#include "model/logic.h"

#include <algorithm>
#include <array>
#include <climits>
#include <random>

#include "model/core_controller.h"
#include "model/enums.h"
#include "model/seat_view.h"
#include "model/turn_steps.h"

namespace durak {

void Logic::RunLogicTurn(Player& player, ActionType /*_actionType*/, const Response& response) {
  if (stopaction) return;
  // The report's list is kept from move to move, so a bot's move allocates nothing.
  played_.clear();
  if (const std::optional<Card> card = PlayBotMove(player)) played_.push_back(*card);
  // The receiver gets a reference to the kept list, which the next call clears, so cards needed
  // later must be copied. An empty list means that no card was played.
  response(played_);
}

BotLevel Logic::LevelOf(const Player& player) const {
  // A negative index turns into a huge unsigned number here, so it falls outside the list and
  // reads as Normal.
  const auto seat = static_cast<size_t>(player.dataplayer.playerindex);
  return seat < botlevels.size() ? botlevels[seat] : BotLevel::Normal;
}

bool Logic::RemembersCards() const {
  return std::find(botlevels.begin(), botlevels.end(), BotLevel::Strong) != botlevels.end();
}

std::function<strong::Decision()> Logic::StrongSearch(const Player& player) {
  // The search draws from a generator of its own, seeded from the game's random source.
  Random& source = coreController->random();
  // Each draw fills one 32-bit half of the seed. The draws are not negative, so the top bit of
  // each half stays 0.
  const uint64_t seed =
      (uint64_t(uint32_t(source.Range(0, INT32_MAX))) << 32) | uint32_t(source.Range(0, INT32_MAX));
  // Everything is captured by value and the knowledge is gathered now, so the task touches neither
  // this object nor the game when it runs.
  return
      [knowledge = KnowledgeOf(coreController->gameState, player.dataplayer.playerindex, cardsseen),
       seed, budget = strongbudget] {
        // Built inside the call, so running the same task again starts from the same random
        // sequence.
        std::mt19937_64 random(seed);
        return strong::ChooseMove(knowledge, random, budget);
      };
}

std::optional<Card> Logic::PlayDecision(Player& player, const strong::Decision& decision) {
  switch (decision.kind) {
  case strong::Decision::Kind::Pass:
    turn::Pass(*coreController);
    return std::nullopt;
  case strong::Decision::Kind::Take:
    turn::Take(*coreController);
    return std::nullopt;
  case strong::Decision::Kind::Card:
    break;
  }
  // A decision to play a card may still carry a blank one; then the game is left as it is.
  if (decision.move.card.IsBlank()) return std::nullopt;
  turn::PlayCardMove(*coreController, player, decision.move);
  return decision.move.card;
}

// The strong search runs to its end here, on the calling thread. An empty result differs by level:
// at Strong a pass or take may already have been played, while at Normal nothing has happened and
// the caller still has to act.
std::optional<Card> Logic::PlayBotMove(Player& player) {
  if (LevelOf(player) == BotLevel::Strong) return PlayDecision(player, StrongSearch(player)());
  const std::optional<turn::CardMove> move = BotMove(player);
  if (!move) return std::nullopt;
  turn::PlayCardMove(*coreController, player, *move);
  return move->card;
}

// A missing hand or target simply adds nothing, so blank candidates give 0. An attacker has no
// target and gets only the rank matches; a defender gets his beaters joined with the transfer
// cards.
uint64_t Logic::CandidateSet(const Candidates& candidates) {
  uint64_t set = 0;
  if (candidates.hand && candidates.target) {
    set = CardsController::Beaters(candidates.hand->cardslist.Mask(), *candidates.target,
                                   candidates.trump);
  }
  if (candidates.throwHand) {
    set |= CardsController::OfRanks(candidates.throwHand->cardslist.Mask(), candidates.throwRanks);
  }
  return set;
}

std::optional<turn::CardMove> Logic::BotMove(const Player& player) const {
  const CardsController& cards = coreController->cardsController;
  const int32_t turntype = player.datagamescore.turntype;
  if (turntype == PlayerTurnType::Throw) {
    // An attacker's candidates are his own cards alone: the lowest of them goes.
    const CardsOnField& field = coreController->gameState.cardsonfield;
    const Cards* hand = field.Hand(player.dataplayer.playerindex);
    if (!hand) return std::nullopt;
    const int32_t lowest = CardsController::FirstInOrder(
        CardsController::OfRanks(hand->cardslist.Mask(), cards.ThrowRanks()), field.TrumpSuit());
    if (lowest < 0) return std::nullopt;
    // FirstInOrder yields a card index, not a position, so Find is needed to reach the card in the
    // list.
    return turn::CardMove{hand->cardslist[hand->cardslist.Find(lowest)], false};
  }
  if (turntype != PlayerTurnType::Cover) return std::nullopt;
  const Candidates candidates = CandidatesOf(player);
  const Cards* hand = candidates.hand;
  const uint64_t set = CandidateSet(candidates);
  // With the transfer rule, the defender found by ReverceDefender is what ReverceOpen asks for,
  // short of his having taken.
  const Player* transferrer = candidates.reverceDefender;
  if (transferrer && transferrer->datagamescore.turnevent != PlayerTurnEvent::Trick) {
    // A bot always transfers when it can. The transfer makes it an attacker, and it plays the
    // first of its throw candidates: the first card of its hand of a rank on the table, found
    // table card by table card.
    const bool leading = cards.GetThrowline().Empty();
    const uint32_t ranks = leading ? cards.RanksOnTable() : candidates.throwRanks;
    // The set already holds the transfer cards, so any card of a matching rank in it means that a
    // transfer is possible.
    if (CardsController::OfRanks(set, ranks) != 0) {
      if (!hand) return std::nullopt;
      if (leading) {
        if (hand->Empty()) return std::nullopt;
        return turn::CardMove{hand->cardslist.front(), true};
      }
      // The hand's rank bits, shifted to the form RankIn expects, let the walk skip table cards
      // whose rank the hand lacks. The first match in hand order is played, not the lowest:
      // against a nine, a hand of king, nine of hearts, nine of clubs plays the nine of hearts.
      const uint32_t held = hand->cardslist.Ranks() << 2;
      for (const Cards& line : coreController->gameState.cardsonfield.fieldlist) {
        for (const Card& onTable : line.cardslist) {
          if (!CardsController::RankIn(held, onTable.rank)) continue;
          for (const Card& card : hand->cardslist) {
            if (card.rank == onTable.rank) return turn::CardMove{card, true};
          }
        }
      }
      return std::nullopt;
    }
  }
  // Otherwise the lowest candidate in the card order.
  const int32_t lowest = CardsController::FirstInOrder(set, candidates.trump);
  if (lowest < 0) return std::nullopt;
  // The set may join two hands, so the owner has to be found again. A card that is not in `hand`
  // can only have come from throwHand, which is then not null.
  const Cards* holder = hand && hand->Contains(lowest) ? hand : candidates.throwHand;
  return turn::CardMove{holder->cardslist[holder->cardslist.Find(lowest)], false};
}

Logic::Candidates Logic::CandidatesOf(const Player& player) const {
  return CandidatesOf(player, coreController->cardsController.ThrowRanks());
}

// The result points into the game's own cards, so it must be used before any card moves. For a
// turn type that is neither Throw nor Cover it is blank, ranks included, and so yields no
// candidate.
Logic::Candidates Logic::CandidatesOf(const Player& player, uint32_t throwRanks) const {
  const CardsOnField& field = coreController->gameState.cardsonfield;
  Candidates candidates;
  candidates.hand = field.Hand(player.dataplayer.playerindex);
  candidates.trump = field.TrumpSuit();
  switch (player.datagamescore.turntype) {
  case PlayerTurnType::Throw:
    candidates.throwHand = candidates.hand;
    break;
  case PlayerTurnType::Cover:
    candidates.target = FirstUncovered();
    candidates.reverceDefender = ReverceDefender();
    if (const Player* defender = candidates.reverceDefender)
      candidates.throwHand = field.Hand(defender->dataplayer.playerindex);
    break;
  default:
    return Candidates{};
  }
  candidates.throwRanks = throwRanks;
  return candidates;
}

std::vector<Card> Logic::GetThrowCardsByTurnType(const Player& player) const {
  switch (player.datagamescore.turntype) {
  case PlayerTurnType::Throw:
    return ThrowCards(player);
  case PlayerTurnType::Cover: {
    // Beaters come first, then transfer cards, with no check for repeats. With hearts as trumps
    // and a nine of spades to beat, the nine of hearts does both and is listed twice, while the
    // set form counts it once.
    std::vector<Card> list = CoverCards(player);
    std::vector<Card> transfer = GetReverceCard();
    list.insert(list.end(), transfer.begin(), transfer.end());
    return list;
  }
  default:
    return {};
  }
}

bool Logic::HasThrowCards(const Player& player) const {
  return HasThrowCards(player, coreController->cardsController.ThrowRanks());
}

bool Logic::HasThrowCards(const Player& player, uint32_t throwRanks) const {
  if (player.datagamescore.turntype == PlayerTurnType::Throw) {
    // An attacker's candidates are the cards of his hand of a rank he may throw.
    const Cards* hand = coreController->gameState.cardsonfield.Hand(player.dataplayer.playerindex);
    return hand && CardsController::OfRanks(hand->cardslist.Mask(), throwRanks) != 0;
  }
  return CandidateSet(CandidatesOf(player, throwRanks)) != 0;
}

std::vector<Card> Logic::ThrowCards(const Player& player) const {
  const CardsOnField& field = coreController->gameState.cardsonfield;
  const Cards* hand = field.Hand(player.dataplayer.playerindex);
  if (!hand) return {};
  // With nothing on the attack line the seat is leading, so its whole hand may be played.
  if (coreController->cardsController.GetThrowline().Empty()) return hand->cardslist;
  std::vector<Card> list;
  for (const Cards& line : field.fieldlist) {
    for (const Card& onTable : line.cardslist) {
      for (const Card& card : hand->cardslist) {
        if (card.rank != onTable.rank) continue;
        // Two table cards of one rank match the same hand card twice: with the nines of spades and
        // hearts on the table, a held nine of clubs is met twice and listed once.
        bool listed = std::any_of(list.begin(), list.end(),
                                  [&card](const Card& c) { return c.cardindex == card.cardindex; });
        if (!listed) list.push_back(card);
      }
    }
  }
  return list;
}

const Card* Logic::FirstUncovered() const {
  const CardsOnField& field = coreController->gameState.cardsonfield;
  const std::vector<Card>& attack = CardsController::ThrowlineOf(field).cardslist;
  // Cover cards are laid in attack order, so their count is the position of the next card to beat:
  // with three attack cards and one cover, it is attack[1]. The returned pointer lasts only as
  // long as the attack line is unchanged.
  const size_t covered = CardsController::CoverlineOf(field).cardslist.size();
  return covered < attack.size() ? &attack[covered] : nullptr;
}

std::vector<Card> Logic::CoverCards(const Player& player) const {
  const CardsOnField& field = coreController->gameState.cardsonfield;
  const Cards* hand = field.Hand(player.dataplayer.playerindex);
  const Card* target = FirstUncovered();
  if (!hand || !target) return {};
  std::vector<Card> list;
  for (const Card& card : hand->cardslist) {
    if (CardsController::Beats(card, *target, field.TrumpSuit())) list.push_back(card);
  }
  return list;
}

// Tells whether the seat could beat everything still uncovered. With nothing uncovered the answer
// is true even for a seat without a hand.
bool Logic::CheckCover(const Player& player) const {
  const CardsOnField& field = coreController->gameState.cardsonfield;
  const Cards* hand = field.Hand(player.dataplayer.playerindex);
  const std::vector<Card>& attack = CardsController::ThrowlineOf(field).cardslist;
  const int32_t trump = field.TrumpSuit();
  const size_t covered = CardsController::CoverlineOf(field).cardslist.size();
  if (covered >= attack.size()) return true;
  if (!hand) return false;
  // Greedy: each uncovered card, in attack order, takes the lowest spare beater in card order; the
  // last one needs only some spare beater.
  uint64_t spare = hand->cardslist.Mask();
  // Against the seven and nine of spades, a hand with the eight and ten spends the eight here and
  // keeps the ten for the last card, giving true. With the ten alone, the seven uses it up and the
  // answer is false.
  for (size_t i = covered; i + 1 < attack.size(); ++i) {
    const int32_t beater =
        CardsController::FirstInOrder(CardsController::Beaters(spare, attack[i], trump), trump);
    if (beater < 0) return false;
    // A card spent on one attack card must not count for the next.
    spare &= ~CardList::Bit(beater);
  }
  return CardsController::Beaters(spare, attack.back(), trump) != 0;
}

const Player* Logic::ReverceDefender() const {
  // Without the transfer rule there is none, and no need to look for the defender.
  if (!coreController->gameState.gameSettings.reverce) return nullptr;
  return ReverceDefender(coreController->playersController.GetCoverPlayer());
}

const Player* Logic::ReverceDefender(const Player* defender) const {
  const GameState& state = coreController->gameState;
  const CardsOnField& field = state.cardsonfield;
  if (!state.gameSettings.reverce || !CardsController::CoverlineOf(field).Empty()) return nullptr;
  // A transfer adds a card to the attack, so the next player must hold more cards than now lie
  // there. With two attack cards, a neighbour holding two rules it out, and one holding three can
  // still answer all three.
  const int32_t next = coreController->playersController.LookNextPlayerInGame(defender);
  // Nothing is covered, so every attack card is still to beat.
  if (!defender || next < 0 ||
      field.HandCount(next) <= CardsController::ThrowlineOf(field).Count()) {
    return nullptr;
  }
  return defender;
}

std::vector<Card> Logic::GetReverceCard() const {
  const Player* defender = ReverceDefender();
  return defender ? ThrowCards(*defender) : std::vector<Card>{};
}

bool Logic::CanReverce() const {
  return CanReverce(coreController->playersController.GetCoverPlayer());
}

// The player's own hand and the target stay null, so beaters do not count and only cards fit for a
// transfer can make the set non-empty.
bool Logic::CanReverce(const Player* coverPlayer) const {
  const Player* defender = ReverceDefender(coverPlayer);
  if (!defender) return false;
  Candidates candidates;
  candidates.throwHand =
      coreController->gameState.cardsonfield.Hand(defender->dataplayer.playerindex);
  candidates.throwRanks = coreController->cardsController.ThrowRanks();
  return CandidateSet(candidates) != 0;
}

} // namespace durak
