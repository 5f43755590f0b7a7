#include "model/turn_steps.h"

#include <algorithm>

#include "model/core_controller.h"
#include "model/enums.h"

namespace durak {

int32_t RepeatedPositions::Remember(const CoreController& core) {
  const GameState& state = core.gameState;
  const CardsOnField& field = state.cardsonfield;
  uint64_t hash = 0x9e3779b97f4a7c15ull;
  auto mix = [&hash](uint64_t word) {
    hash = (hash ^ word) * 0x100000001b3ull;
    hash ^= hash >> 29;
  };
  // Hands and deck card by card, each list closed by a mark no card has. A card index (hidden
  // and blank ones included) fits a byte once shifted by one, so eight go into one word, the
  // first in the top byte, before it is mixed in; the last word also holds its byte count.
  constexpr uint64_t kEndOfList = 0xff;
  uint64_t word = 0;
  uint64_t bytes = 0;
  auto put = [&](uint64_t byte) {
    word = word << 8 | byte;
    if (++bytes == 8) {
      mix(word);
      word = 0;
      bytes = 0;
    }
  };
  auto putList = [&](const CardList& cards) {
    for (const Card& card : cards)
      put(static_cast<uint8_t>(card.cardindex + 1));
    put(kEndOfList);
  };
  for (const Cards& hand : field.cardshandlist)
    putList(hand.cardslist);
  putList(field.deck.cardslist);
  mix(word | bytes << 60);
  mix(static_cast<uint64_t>(field.beatoff.Count()));
  for (const Player& player : state.players.playerslist)
    mix(static_cast<uint64_t>(player.datagamescore.turntype));
  mix(static_cast<uint64_t>(state.gameTurn.playerturnindex));
  for (std::pair<uint64_t, int32_t>& entry : seen_) {
    if (entry.first == hash) return ++entry.second;
  }
  seen_.emplace_back(hash, 1);
  return 1;
}

namespace turn {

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
  core.playersController.SetTurntypeFirstPlayers();
  core.cardsController.PlayOnTable(player, cards);
}

void Pass(CoreController& core) {
  if (core.cardsController.GetThrowline().Empty()) {
    core.cardsController.ThrowAnyCard();
  } else if (Player* player = core.playersController.GetCurrentlyTurnPlayer()) {
    player->datagamescore.turnevent = PlayerTurnEvent::Pass;
  }
}

void Take(CoreController& core) {
  if (Player* player = core.playersController.GetCurrentlyTurnPlayer()) {
    player->datagamescore.turnevent = PlayerTurnEvent::Trick;
  }
}

Expiry ExpiryOf(const CoreController& core) {
  const Player* player = core.playersController.GetCurrentlyTurnPlayer();
  if (!player) return Expiry::None;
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
  if (field.fieldlist.size() <= 1) {
    core.cardsController.AddFieldlistLine();
    field.coverline = static_cast<int32_t>(field.fieldlist.size()) - 1;
  }
}

void EndCircle(CoreController& core) {
  core.gameState.gameTurn.gameturnevent = GameTurnEvent::dealcards;
  if (core.logic.RemembersCards()) core.logic.cardsseen.RoundEnds(core.gameState);
  core.cardsController.SetCardsToPlayerTrickOrBeatoffFromFieldList();
}

void DealCards(CoreController& core, RepeatedPositions* positions) {
  GameState& state = core.gameState;
  state.gameTurn.gameturnevent = GameTurnEvent::turnplayers;
  core.cardsController.NetDroptRobotCardsToBeatoff();
  core.cardsController.GiveCardsToAll(state.gameSettings.maxcardsinhand);
  core.scoreController.CheckConditionScorePlayers();
  core.playersController.CheckEndGame();
  core.playersController.SetTurntypeFirstPlayers();
  state.gameTurn.playerfirstturnindex = state.gameTurn.playerturnindex;
  core.playersController.DropStatusPlayers();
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
  const bool underFool = turn.playerinfoolindex != -1;
  turn.playerinfoolindex = -1;
  return underFool;
}

void EndGame(CoreController& core) {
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
