#include "model/cards_controller.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "model/core_controller.h"
#include "model/enums.h"

namespace durak {

CardsOnField& CardsController::Field() const {
  return coreController->gameState.cardsonfield;
}

void CardsController::SortCardsRank(std::vector<Card>& groupcardsarray,
                                    const std::optional<Card>& trump) {
  // The dispatcher sorts the shown hand at every turn, and it mostly is sorted already: an
  // insertion sort on the cards' keys, each computed once, checks that in one pass. The order is
  // total, so any sort gives the same list.
  const SortCards order(trump);
  std::vector<Card>& cards = groupcardsarray;
  if (cards.size() > 52) {
    std::sort(cards.begin(), cards.end(), order);
    return;
  }
  std::array<int32_t, 52> keys;
  for (size_t i = 0; i < cards.size(); ++i) {
    const int32_t key = order.Key(cards[i]);
    if (i > 0 && key < keys[i - 1]) {
      const Card card = cards[i];
      size_t j = i;
      for (; j > 0 && keys[j - 1] > key; --j) {
        keys[j] = keys[j - 1];
        cards[j] = cards[j - 1];
      }
      keys[j] = key;
      cards[j] = card;
    } else {
      keys[i] = key;
    }
  }
}

// ---- Deck, dealing and trump ----------------------------------------------------------------

void CardsController::Spare(CardList& list) {
  std::vector<Card> cards = list.Release();
  cards.clear();
  // Six hands and a cover line are in use at most; more would only be kept for nothing.
  constexpr size_t kKept = 8;
  if (cards.capacity() > 0 && spare_.size() < kKept) spare_.push_back(std::move(cards));
}

std::vector<Card> CardsController::Reuse() {
  if (spare_.empty()) return {};
  std::vector<Card> cards = std::move(spare_.back());
  spare_.pop_back();
  return cards;
}

void CardsController::PrepareDeck(Shuffle shuffle) {
  CardsOnField& field = Field();
  for (Cards& hand : field.cardshandlist)
    Spare(hand.cardslist);
  field.ClearAll();
  const int32_t n = coreController->gameState.gameSettings.MaxCardsDeck();
  // Every list a card can go to holds the whole deck from the start, so that no list grows
  // later in the game.
  field.deck.cardslist.reserve(n);
  field.beatoff.cardslist.reserve(n);
  for (Cards& line : field.fieldlist)
    line.cardslist.reserve(n);
  for (int32_t suit = 0; suit < 4; ++suit) {
    for (int32_t rank = 2 + (52 - n) / 4; rank <= 14; ++rank) {
      field.deck.cardslist.push_back(Card::Make(rank, suit));
    }
  }
  if (shuffle == Shuffle::Uniform) {
    ShuffleDeckUniform();
  } else {
    for (int pass = 0; pass < 3; ++pass)
      ShuffleDeck();
  }
  field.trump = Card::Blank();
  field.secondtrump = Card::Blank();
}

void CardsController::ShuffleDeck() {
  // Each pick is drawn from a fixed range of 18 values rather than from the cards left, so
  // while more than 18 remain only the top 18 can be picked.
  // The cards left to pick are kept as positions into the old order, a byte each: a pick closes
  // the gap with a shift of a fixed width, a few vector moves with no call, and the
  // deck's own storage is reused for the new order.
  Field().deck.cardslist.Reorder([this](std::vector<Card>& deck) { ShuffleDeck(deck); });
}

void CardsController::ShuffleDeck(std::vector<Card>& deck) {
  std::array<Card, 52> old;
  constexpr size_t kShift = 64;
  std::array<uint8_t, 52 + kShift + 1> left{};
  const size_t n = std::min(deck.size(), old.size());
  std::copy_n(deck.begin(), n, old.begin());
  for (size_t k = 0; k < n; ++k)
    left[k] = static_cast<uint8_t>(k);
  size_t remaining = n, placed = 0;
  const int32_t picks = std::min(std::max(coreController->gameState.gameSettings.MaxCardsDeck(), 0),
                                 static_cast<int32_t>(n));
  std::array<int32_t, 52> draws;
  coreController->random().Fill(std::span(draws.data(), static_cast<size_t>(picks)), 0, 18);
  for (int32_t a = coreController->gameState.gameSettings.MaxCardsDeck(), pick = 0; pick < picks;
       --a, ++pick) {
    // A division only where it changes the value: while 18 or more cards are left it never does.
    const int32_t v = draws[static_cast<size_t>(pick)];
    auto i = static_cast<size_t>(v < a ? v : v % a);
    if (i >= remaining) i %= remaining;
    deck[placed++] = old[left[i]];
    // Forward in blocks: each block is read before its store, which ends below the next read.
    for (size_t k = i; k < i + kShift; k += 16) {
      std::array<uint8_t, 16> block;
      std::memcpy(block.data(), left.data() + k + 1, block.size());
      std::memcpy(left.data() + k, block.data(), block.size());
    }
    --remaining;
  }
  for (size_t k = 0; k < remaining; ++k)
    deck[placed++] = old[left[k]];
}

void CardsController::ShuffleDeckUniform() {
  Random& random = coreController->random();
  Field().deck.cardslist.Reorder([&random](std::vector<Card>& deck) {
    for (auto i = static_cast<int32_t>(deck.size()) - 1; i >= 1; --i) {
      const int32_t j = random.Range(0, i + 1);
      std::swap(deck[static_cast<size_t>(i)], deck[static_cast<size_t>(j)]);
    }
  });
}

void CardsController::PrepareCardsPlayers() {
  CardsOnField& field = Field();
  for (Cards& hand : field.cardshandlist)
    Spare(hand.cardslist);
  field.ClearCardsPlayers();
  field.cardshandlist.resize(
      static_cast<size_t>(std::max(0, coreController->gameState.gameSettings.MaxPlayers())));
  for (Cards& hand : field.cardshandlist) {
    hand.cardslist = Reuse();
    hand.cardslist.reserve(field.deck.cardslist.capacity());
  }
}

std::optional<Card> CardsController::GetCard(int32_t index) const {
  Card probe;
  probe.cardindex = index;
  const Cards* list = Field().GetAnyListWhereCard(probe);
  if (!list) return std::nullopt;
  for (const Card& card : list->cardslist) {
    if (card.cardindex == index) return card;
  }
  return std::nullopt;
}

void CardsController::GiveCardsToAll(int32_t maxcardsdistribution) {
  GiveCardsToAllByType(maxcardsdistribution, PlayerTurnType::Throw);
  GiveCardsToAllByType(maxcardsdistribution, PlayerTurnType::Cover);
  CheckTrump();
}

void CardsController::GiveCardsToAllByType(int32_t maxcardsdistribution, int32_t turntype) {
  GameState& state = coreController->gameState;
  CardsOnField& field = state.cardsonfield;
  CardList& deck = field.deck.cardslist;
  const int32_t seats = state.players.Count();
  if (deck.empty() || seats == 0) return;
  const int32_t maxhand = state.gameSettings.maxcardsinhand;
  int32_t start = state.gameTurn.playerfirstturnindex;
  if (start < 0 || start >= seats) start = 0;

  // Cards are drawn from the top by position and removed from the deck once, after the run.
  // Each pass round the table gives every served seat up to `maxcardsdistribution` cards, as
  // many as fit his hand and the deck holds; another pass follows while some seat got his full
  // share and still has room.
  size_t top = 0;
  for (bool again = true; again && top < deck.size();) {
    again = false;
    for (int32_t step = 0, seat = start; step < seats;
         ++step, seat = PlayersController::MoveNextIndex(seat, seats)) {
      const DataGameScore& score = state.players.playerslist[seat].datagamescore;
      Cards* hand = field.Hand(seat);
      if (!hand || score.resultat == ScoreResultat::outgame ||
          (score.turntype != turntype && score.turntype != -1)) {
        continue;
      }
      const int32_t room = maxhand - hand->Count();
      const auto take = static_cast<size_t>(std::max(0, std::min(maxcardsdistribution, room)));
      const size_t drawn = std::min(take, deck.size() - top);
      const auto from = deck.begin() + static_cast<std::ptrdiff_t>(top);
      hand->cardslist.Append(from, from + static_cast<std::ptrdiff_t>(drawn));
      top += drawn;
      again = again || (drawn > 0 && static_cast<int32_t>(drawn) < room);
    }
  }
  deck.EraseFront(top);
}

void CardsController::SetTrump() {
  CardsOnField& field = Field();
  field.trump = Card::Blank();
  field.secondtrump = Card::Blank();
  auto lastCardOfLastHand = [&field] {
    if (!field.cardshandlist.empty() && !field.cardshandlist.back().Empty()) {
      field.trump = field.cardshandlist.back().cardslist.back();
    }
  };
  CardList& deck = field.deck.cardslist;
  switch (coreController->gameState.gameSettings.trumpcount) {
  case PlayerTrumpCount::One:
    if (!deck.empty()) {
      FindTrump();
    } else {
      lastCardOfLastHand();
    }
    break;
  case PlayerTrumpCount::Hide:
    if (deck.size() == 1) {
      FindTrump();
    } else if (deck.size() >= 2) {
      FindTrump();
      field.secondtrump = deck.front();
      deck.erase(deck.begin());
      deck.push_back(*field.secondtrump);
    } else {
      lastCardOfLastHand();
    }
    break;
  default:
    break; // no trump for the whole game
  }
}

void CardsController::FindTrump() {
  CardsOnField& field = Field();
  field.deck.cardslist.Reorder([&field](std::vector<Card>& deck) {
    for (size_t tries = deck.size(); tries > 0; --tries) {
      field.trump = deck.front();
      std::rotate(deck.begin(), deck.begin() + 1, deck.end());
      if (field.trump->rank != 14) break;
    }
  });
}

void CardsController::CheckTrump() {
  CardsOnField& field = Field();
  if (coreController->gameState.gameSettings.trumpcount == PlayerTrumpCount::Hide &&
      field.deck.Count() <= 1 && field.secondtrump && !field.secondtrump->IsBlank()) {
    field.trump = field.secondtrump;
    field.secondtrump = Card::Blank();
  }
}

// ---- Table lines and move rules -------------------------------------------------------------

const Cards& CardsController::GetThrowline() const {
  return ThrowlineOf(Field());
}

const Cards& CardsController::GetCoverline() const {
  return CoverlineOf(Field());
}

std::vector<Card> CardsController::GetThrowlineNoCover() const {
  const auto& attack = GetThrowline().cardslist;
  const size_t covered = std::min(attack.size(), GetCoverline().cardslist.size());
  return std::vector<Card>(attack.begin() + static_cast<std::ptrdiff_t>(covered), attack.end());
}

int32_t CardsController::DifferenceLines() const {
  return DifferenceLinesOf(Field());
}

bool CardsController::Beats(const Card& card, const Card& attack) const {
  return Beats(card, attack, Field().TrumpSuit());
}

bool CardsController::RankOnTable(const std::vector<Card>& cards) const {
  for (const Cards& line : Field().fieldlist) {
    for (const Card& onTable : line.cardslist) {
      for (const Card& card : cards) {
        if (card.rank == onTable.rank) return true;
      }
    }
  }
  return false;
}

uint32_t CardsController::RanksOnTable() const {
  uint64_t cards = 0;
  for (const Cards& line : Field().fieldlist)
    cards |= line.cardslist.Mask();
  return CardList::RanksOf(cards) << 2;
}

void CardsController::PlayOnTable(const Player& player, std::span<const Card> combocardslist) {
  // A card lies in exactly one place, so finding it in the hand first finds the same card.
  Cards* hand = Field().Hand(player.dataplayer.playerindex);
  switch (player.datagamescore.turntype) {
  case PlayerTurnType::Throw:
    ThrowCardByIndexLine(combocardslist, Field().throwline, hand);
    break;
  case PlayerTurnType::Cover:
    ThrowCardByIndexLine(combocardslist, Field().coverline, hand);
    break;
  default:
    break;
  }
}

void CardsController::ThrowCardByIndexLine(std::span<const Card> combocardslist, int32_t indexline,
                                           Cards* from) {
  CardsOnField& field = Field();
  Cards* line = field.Line(indexline);
  if (!line) return;
  for (const Card& card : combocardslist) {
    if (from && from != line && from->cardslist.MoveCardTo(card.cardindex, line->cardslist)) {
      continue;
    }
    line->TakeCardFrom(field, card);
  }
}

bool CardsController::CheckCardOfReverce(const std::vector<Card>& cardhands) const {
  return ReverceOpen() && RankOnTable(cardhands);
}

bool CardsController::ReverceOpen() const {
  PlayersController& players = coreController->playersController;
  const Player* defender = players.GetCoverPlayer();
  if (!GetCoverline().Empty() || !defender ||
      defender->datagamescore.turnevent == PlayerTurnEvent::Trick) {
    return false;
  }
  const int32_t next = players.LookNextPlayerInGame(defender);
  return next >= 0 && DifferenceLines() < Field().HandCount(next);
}

bool CardsController::CheckCardOfReverceTrump(const std::vector<Card>& cardhands) const {
  const Player* defender = coreController->playersController.GetCoverPlayer();
  if (!defender || !coreController->logic.CheckCover(*defender)) return false;
  std::vector<Card> trumps;
  for (const Card& card : cardhands) {
    if (Field().IsTrump(card)) trumps.push_back(card);
  }
  return RankOnTable(trumps);
}

void CardsController::ThrowAnyCard() {
  Player* player = coreController->playersController.GetCurrentlyTurnPlayer();
  if (!player) return;
  std::vector<Card> candidates = coreController->logic.GetThrowCardsByTurnType(*player);
  if (candidates.empty()) return;
  PlayOnTable(*player, std::span(candidates.data(), 1));
}

void CardsController::SetCardsToPlayerTrickOrBeatoffFromFieldList() {
  GameState& state = coreController->gameState;
  CardsOnField& field = state.cardsonfield;
  Player* defender = coreController->playersController.GetCoverPlayer();
  Cards* target = &field.beatoff;
  if (defender && defender->datagamescore.turnevent == PlayerTurnEvent::Trick) {
    if (CheckEpaulettes()) {
      const Player* leader = coreController->playersController.GetLastTurnPlayer();
      state.gameTurn.gameHistory.playerindex = leader ? leader->dataplayer.playerindex : -1;
      state.gameTurn.gameHistory.anyevent = GameHistoryEnyEvent::epaulettes;
      const auto& attack = GetThrowline().cardslist;
      defender->datagamescore.epaulettesL = attack[0].cardindex;
      defender->datagamescore.epaulettesR = attack[1].cardindex;
    }
    Cards* hand = field.Hand(defender->dataplayer.playerindex);
    if (hand) target = hand;
  }
  // Each line goes over last card first; a round leaves a few cards, fewer than a range insert
  // costs to set up.
  CardList& to = target->cardslist;
  for (const Cards& line : field.fieldlist) {
    for (auto card = line.cardslist.rbegin(); card != line.cardslist.rend(); ++card)
      to.push_back(*card);
  }
  for (size_t line = 1; line < field.fieldlist.size(); ++line)
    Spare(field.fieldlist[line].cardslist);
  field.PrepareFieldlist();
}

void CardsController::AddFieldlistLine() {
  CardsOnField& field = Field();
  field.AddFieldlistLine();
  field.fieldlist.back().cardslist = Reuse();
  field.fieldlist.back().cardslist.reserve(field.deck.cardslist.capacity());
}

bool CardsController::CheckEpaulettes() const {
  const GameState& state = coreController->gameState;
  const CardsOnField& field = state.cardsonfield;
  int32_t handsWithCards = 0;
  for (const Cards& hand : field.cardshandlist)
    handsWithCards += hand.Empty() ? 0 : 1;
  const auto& attack = GetThrowline().cardslist;
  if (handsWithCards > 1 || !field.deck.Empty() || attack.size() != 2 || field.IsTrump(attack[0]) ||
      field.IsTrump(attack[1]) || attack[0].rank != attack[1].rank) {
    return false;
  }
  for (int32_t seat = 0; seat < state.players.Count(); ++seat) {
    if (state.players.playerslist[seat].datagamescore.turntype == PlayerTurnType::Throw &&
        field.HandCount(seat) == 0) {
      return true;
    }
  }
  return false;
}

void CardsController::NetDroptRobotCardsToBeatoff() {
  GameState& state = coreController->gameState;
  CardsOnField& field = state.cardsonfield;
  for (int32_t seat = 0; seat < state.players.Count(); ++seat) {
    if (coreController->playersController.CheckRobotTurn(state.players.playerslist[seat])) continue;
    Cards* hand = field.Hand(seat);
    if (!hand) continue;
    field.beatoff.cardslist.Append(hand->cardslist.begin(), hand->cardslist.end());
    hand->cardslist.clear();
  }
}

} // namespace durak
