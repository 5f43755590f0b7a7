/*
 * Carries out the single steps of a turn and of a round on the CoreController's game state, and
 * detects positions that recur. An action such as PlayCardMove, Pass or Take is followed by
 * SetTurn, which moves the turn on. Between rounds RoundStep looks at gameturnevent and runs the
 * pending step, which itself sets the event that comes next. DealCards hands each new round's
 * position to RepeatedPositions and ends the game as a draw when it has come up often enough.
 */
#include "model/turn_steps.h"

#include <algorithm>

#include "model/core_controller.h"
#include "model/enums.h"

namespace durak {

int32_t RepeatedPositions::Remember(const CoreController& core) {
  const GameState& state = core.gameState;
  const CardsOnField& field = state.cardsonfield;
  const std::vector<Cards>& hands = field.cardshandlist;
  const std::vector<Player>& seats = state.players.playerslist;
  const CardList& deck = field.deck.cardslist;
  // A position: every hand and the deck card by card, the size of the discard pile, each seat's
  // role and the seat on move. Its key mixes the sets and sizes of the lists and the scalars, so
  // the same position always has the same key; a position whose key was seen before is compared
  // in full, for the sets do not tell the order of the cards.
  uint64_t key = 0x9e3779b97f4a7c15ull;
  auto mix = [&key](uint64_t word) {
    key = (key ^ word) * 0x100000001b3ull;
    key ^= key >> 29;
  };
  auto setOf = [](const CardList& cards) {
    // The count goes into the bits from 56 up, so two lists with equal masks but different counts
    // still give different words.
    return cards.Mask() ^ static_cast<uint64_t>(cards.size()) << 56;
  };
  // The 5 stands for the number of hands, the deck's size, the discard count, the seat on move and
  // the number of seats. Two hands of 6, a deck of 24 and two seats take 5 + 2 + 2 + 24 + 12 = 45
  // cards. This must match what is written below exactly, or the copy would run past the space
  // reserved.
  size_t size = 5 + hands.size() + seats.size() + deck.size();
  for (const Cards& hand : hands) {
    mix(setOf(hand.cardslist));
    size += hand.cardslist.size();
  }
  mix(setOf(deck));
  uint64_t roles = 0;
  // Multiplying by 31 makes the seat order count: roles 1, 2 give 33, while 2, 1 give 63.
  for (const Player& player : seats)
    roles = roles * 31 + static_cast<uint64_t>(player.datagamescore.turntype);
  mix(roles);
  const int32_t discarded = field.beatoff.Count();
  const int32_t onMove = state.gameTurn.playerturnindex;
  mix(static_cast<uint32_t>(discarded) | static_cast<uint64_t>(static_cast<uint32_t>(onMove))
                                             << 32);

  // Each list is written as a card holding its size, then its cards; each scalar follows as a
  // card of its own. Cards compare by their cardindex.
  if (positions_.size() < used_ + size)
    positions_.resize(std::max(2 * positions_.size(), used_ + size));
  // Taken only after the resize, which may move the storage. For the same reason Seen keeps an
  // offset and not a pointer.
  Card* const position = positions_.data() + used_;
  Card* out = position;
  auto putList = [&out](const CardList& cards) {
    *out++ = Card{static_cast<int32_t>(cards.size())};
    out = std::copy(cards.begin(), cards.end(), out);
  };
  *out++ = Card{static_cast<int32_t>(hands.size())};
  for (const Cards& hand : hands)
    putList(hand.cardslist);
  putList(deck);
  *out++ = Card{discarded};
  *out++ = Card{onMove};
  *out++ = Card{static_cast<int32_t>(seats.size())};
  for (const Player& player : seats)
    *out++ = Card{player.datagamescore.turntype};

  auto same = [](const Card& a, const Card& b) { return a.cardindex == b.cardindex; };
  for (Seen& seen : seen_) {
    // Key and size are cheap and rule out nearly all entries; equal sizes also keep the full
    // comparison inside the stored position.
    if (seen.key == key && seen.size == size &&
        std::equal(position, position + size, positions_.data() + seen.begin, same)) {
      return ++seen.times;
    }
  }
  seen_.push_back({key, static_cast<uint32_t>(used_), static_cast<uint32_t>(size), 1});
  // Only a new position claims its space. After a match `used_` stays put, and the next call
  // writes over the copy.
  used_ += size;
  return 1;
}

namespace turn {

// The deck must be ready before hands are dealt from it. The first deal goes by
// maxcardsdistribution, while later refills in DealCards go by maxcardsinhand. Clearing cardsseen
// keeps cards remembered from the last game out of this one.
void PrepareFirstTurn(CoreController& core, CardsController::Shuffle shuffle) {
  core.playersController.DropStatusPlayers();
  core.logic.cardsseen.Clear();
  core.cardsController.PrepareDeck(shuffle);
  core.cardsController.PrepareCardsPlayers();
  core.cardsController.GiveCardsToAll(core.gameState.gameSettings.maxcardsdistribution);
  core.cardsController.SetTrump();
  core.playersController.FirstTurnOnCards();
  core.playersController.SetTurntypeFirstPlayers();
  core.gameState.gameTurn.gameturnevent = GameTurnEvent::turnplayers;
}

void PlayCards(CoreController& core, Player& player, std::span<const Card> cards) {
  core.cardsController.PlayOnTable(player, cards);
}

void Transfer(CoreController& core, Player& player, std::span<const Card> cards) {
  // The roles change before the cards are played, since the role decides the line they go to; the
  // other way round they would land on the cover line.
  core.playersController.SetTurntypeFirstPlayers();
  core.cardsController.PlayOnTable(player, cards);
}

void Pass(CoreController& core) {
  if (core.cardsController.GetThrowline().Empty()) {
    core.cardsController.ThrowAnyCard();
  } else if (Player* player = core.playersController.GetCurrentlyTurnPlayer()) {
    // This only marks the player; the turn itself moves in SetTurn.
    player->datagamescore.turnevent = PlayerTurnEvent::Pass;
  }
}

void Take(CoreController& core) {
  if (Player* player = core.playersController.GetCurrentlyTurnPlayer()) {
    // No card moves yet: the table is cleared later, in EndCircle.
    player->datagamescore.turnevent = PlayerTurnEvent::Trick;
  }
}

Expiry ExpiryOf(const CoreController& core) {
  const Player* player = core.playersController.GetCurrentlyTurnPlayer();
  if (!player) return Expiry::None;
  // With any other role, or nobody on move, the result is None and TimeOut changes nothing.
  switch (player->datagamescore.turntype) {
  case PlayerTurnType::Cover:
    return Expiry::Take;
  case PlayerTurnType::Throw:
    return Expiry::Pass;
  default:
    return Expiry::None;
  }
}

void TimeOut(CoreController& core) {
  switch (ExpiryOf(core)) {
  case Expiry::Take:
    Take(core);
    break;
  case Expiry::Pass:
    Pass(core);
    break;
  case Expiry::None:
    break;
  }
}

CardChoice ChoiceOfCard(const CoreController& core, const Card& card) {
  const CardsController& cards = core.cardsController;
  const std::vector<Card> one{card};
  // Say a six of spades is attacked and hearts are trumps. A six of clubs that may transfer does
  // only that, a six of hearts that could also beat everything gets both ways, and a nine of
  // spades can only cover. With `reverce` off every card is plain.
  if (!core.gameState.gameSettings.reverce || !cards.CheckCardOfReverce(one)) return {};
  return {.transfer = true, .plain = cards.CheckCardOfReverceTrump(one)};
}

std::vector<CardMove> CardMoves(const CoreController& core, const Player& player) {
  std::vector<CardMove> moves;
  std::vector<int32_t> seen;
  for (const Card& card : core.logic.GetThrowCardsByTurnType(player)) {
    // A trump of the attacked rank is both a cover and a transfer candidate.
    if (std::find(seen.begin(), seen.end(), card.cardindex) != seen.end()) continue;
    seen.push_back(card.cardindex);
    const CardChoice choice = ChoiceOfCard(core, card);
    // The transfer comes before the cover, and strong::ChooseMove keeps the earlier of two equal
    // moves.
    if (choice.transfer) moves.push_back({card, true});
    if (choice.plain) moves.push_back({card, false});
  }
  return moves;
}

void PlayCardMove(CoreController& core, Player& player, const CardMove& move) {
  const std::span<const Card> one(&move.card, 1);
  if (move.transfer) {
    Transfer(core, player, one);
  } else {
    PlayCards(core, player, one);
  }
}

void SetTurn(CoreController& core) {
  core.playersController.DropPassesPlayers();
  core.playersController.MoveTurnToNextPlayer();
  CardsOnField& field = core.gameState.cardsonfield;
  // With only the attack line there, a second line is added and coverline becomes 1. Later moves
  // of the round find both lines and leave them alone.
  if (field.fieldlist.size() <= 1) {
    core.cardsController.AddFieldlistLine();
    field.coverline = static_cast<int32_t>(field.fieldlist.size()) - 1;
  }
}

void EndCircle(CoreController& core) {
  core.gameState.gameTurn.gameturnevent = GameTurnEvent::dealcards;
  // The memory must see the round while its cards still lie on the table; the next call takes them
  // away.
  if (core.logic.RemembersCards()) core.logic.cardsseen.RoundEnds(core.gameState);
  core.cardsController.SetCardsToPlayerTrickOrBeatoffFromFieldList();
}

void DealCards(CoreController& core, RepeatedPositions* positions) {
  GameState& state = core.gameState;
  state.gameTurn.gameturnevent = GameTurnEvent::turnplayers;
  core.cardsController.NetDroptRobotCardsToBeatoff();
  // The refill comes before the check for players who are out, or a seat that can still draw would
  // count as finished.
  core.cardsController.GiveCardsToAll(state.gameSettings.maxcardsinhand);
  core.scoreController.CheckConditionScorePlayers();
  core.playersController.CheckEndGame();
  core.playersController.SetTurntypeFirstPlayers();
  state.gameTurn.playerfirstturnindex = state.gameTurn.playerturnindex;
  core.playersController.DropStatusPlayers();
  // Counted only after refill and new roles, so that positions are compared at the same point of
  // each round, and only while the game is still open. Seats without cards keep the result they
  // have; just those still holding cards get the draw.
  if (positions && state.gameTurn.gameFinishStatus.finishgame == 0 &&
      positions->Remember(core) >= kDrawRepetitions) {
    state.gameTurn.gameFinishStatus.finishgame = 1;
    for (int32_t seat = 0; seat < state.players.Count(); ++seat) {
      if (state.cardsonfield.HandCount(seat) > 0) {
        state.players.playerslist[seat].datagamescore.resultat = ScoreResultat::draw;
      }
    }
  }
}

void PrepareCards(CoreController& core) {
  PrepareFirstTurn(core);
}

// Runs one step per call. EndCircle leaves `dealcards` pending, so the end of a round takes two
// calls before a player can move; a caller repeats until false.
bool RoundStep(CoreController& core, RepeatedPositions* positions) {
  switch (core.gameState.gameTurn.gameturnevent) {
  case GameTurnEvent::endcircle:
    EndCircle(core);
    return true;
  case GameTurnEvent::dealcards:
    DealCards(core, positions);
    return true;
  case GameTurnEvent::preparecards:
    PrepareCards(core);
    return true;
  default:
    return false;
  }
}

void SortHand(CoreController& core, int32_t seat) {
  CardsOnField& field = core.gameState.cardsonfield;
  if (Cards* hand = field.Hand(seat)) CardsController::SortCardsRank(hand->cardslist, field.trump);
}

std::optional<bool> BeginGame(CoreController& core) {
  const int32_t gametype = core.gameState.gameSettings.indexgametype;
  if (gametype != GameType::Single && gametype != GameType::Net) return std::nullopt;
  GameTurn& turn = core.gameState.gameTurn;
  // The index must be read before it is reset. A last fool at seat 2 gives true, and a second call
  // would give false.
  const bool underFool = turn.playerinfoolindex != -1;
  turn.playerinfoolindex = -1;
  return underFool;
}

void EndGame(CoreController& core) {
  // Comes before the return for online games, so the fool is found for every game type.
  core.scoreController.CheckDurak();
  const int32_t gametype = core.gameState.gameSettings.indexgametype;
  if (gametype == GameType::Net) return;
  if (core.saveController.enabled) {
    core.scoreController.UpdateLocalListBestPlayers(core.gameState.players.playerslist);
  }
  core.saveController.GameStateErase(gametype);
}

} // namespace turn
} // namespace durak
