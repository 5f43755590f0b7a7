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
  CardList& deck = field.deck.cardslist;
  deck.reserve(n);
  field.beatoff.cardslist.reserve(n);
  for (Cards& line : field.fieldlist)
    line.cardslist.reserve(n);
  // The deck is shuffled as a list of card indexes, a byte each, and its cards are made once
  // from the final order.
  DeckOrder order;
  size_t count = 0;
  for (int32_t suit = 0; suit < 4; ++suit) {
    for (int32_t rank = 2 + (52 - n) / 4; rank <= 14; ++rank) {
      order[count++] = static_cast<uint8_t>(Card::Make(rank, suit).cardindex);
    }
  }
  const std::span<uint8_t> cards(order.data(), count);
  if (shuffle == Shuffle::Uniform) {
    ShuffleDeckUniform(cards);
  } else {
    // The passes' draws do not depend on the cards, so all three passes' draws are taken in one
    // call.
    constexpr size_t kPasses = 3;
    std::array<int32_t, kPasses * sizeof(DeckOrder)> draws;
    const std::span<int32_t> drawn(draws.data(), kPasses * count);
    coreController->random().Fill(drawn, 0, 18);
    for (size_t pass = 0; pass < kPasses; ++pass)
      ShuffleDeck(cards, drawn.subspan(pass * count, count));
  }
  static constexpr auto kCards = [] {
    std::array<Card, 52> all;
    for (int32_t index = 0; index < 52; ++index)
      all[static_cast<size_t>(index)] = Card::Make(index % 13 + 2, index / 13);
    return all;
  }();
  for (const uint8_t cardindex : cards)
    deck.push_back(kCards[cardindex]);
  field.trump = Card::Blank();
  field.secondtrump = Card::Blank();
}

namespace {

// One pass of the shuffle under way: the cards left to pick, in their order, and the draws.
struct ShufflePass {
  // A pick closes its gap with a shift of fixed-width blocks, read past the cards left.
  static constexpr size_t kBlock = 16;
  std::array<uint8_t, 52 + 4 * kBlock + 1> left{};
  size_t remaining = 0;
  const int32_t* draw = nullptr;
  uint8_t* placed = nullptr;

  // Picks cards while more than `last` are left. A shift of `kBlocks` blocks closes the gap of
  // any pick while at most 16 * kBlocks + 1 cards are left.
  template <size_t kBlocks> void PickDownTo(size_t last) {
    // In locals: the byte stores could otherwise touch the members for all the compiler knows.
    size_t count = remaining;
    const int32_t* next = draw;
    uint8_t* to = placed;
    for (; count > last; --count) {
      // A division only where it changes the value: while 18 or more cards are left it never
      // does.
      const auto v = static_cast<size_t>(*next++);
      const size_t i = v < count ? v : v % count;
      *to++ = left[i];
      // Forward: each block is read before its store, which ends below the next read.
      for (size_t block = 0; block < kBlocks; ++block) {
        std::array<uint8_t, kBlock> bytes;
        std::memcpy(bytes.data(), left.data() + i + block * kBlock + 1, kBlock);
        std::memcpy(left.data() + i + block * kBlock, bytes.data(), kBlock);
      }
    }
    remaining = count;
    draw = next;
    placed = to;
  }
};

} // namespace

void CardsController::ShuffleDeck(std::span<uint8_t> cards, std::span<const int32_t> draws) {
  // Each pick is drawn from a fixed range of 18 values rather than from the cards left, so while
  // more than 18 remain only the top 18 can be picked.
  ShufflePass pass;
  std::copy(cards.begin(), cards.end(), pass.left.begin());
  pass.remaining = cards.size();
  pass.draw = draws.data();
  pass.placed = cards.data();
  // The fewer cards are left, the narrower the shift.
  pass.PickDownTo<4>(49);
  pass.PickDownTo<3>(33);
  pass.PickDownTo<2>(17);
  pass.PickDownTo<1>(0);
}

void CardsController::ShuffleDeckUniform(std::span<uint8_t> cards) {
  Random& random = coreController->random();
  for (auto i = static_cast<int32_t>(cards.size()) - 1; i >= 1; --i) {
    const int32_t j = random.Range(0, i + 1);
    std::swap(cards[static_cast<size_t>(i)], cards[static_cast<size_t>(j)]);
  }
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
  // The attackers are served first, then the defender. Cards are drawn from the top by position
  // and removed from the deck once, after both runs.
  CardList& deck = Field().deck.cardslist;
  if (!deck.empty()) {
    size_t top = GiveCardsToAllByType(maxcardsdistribution, PlayerTurnType::Throw, 0);
    top = GiveCardsToAllByType(maxcardsdistribution, PlayerTurnType::Cover, top);
    if (top > 0) deck.EraseFront(top);
  }
  CheckTrump();
}

size_t CardsController::GiveCardsToAllByType(int32_t maxcardsdistribution, int32_t turntype,
                                             size_t top) {
  GameState& state = coreController->gameState;
  CardsOnField& field = state.cardsonfield;
  const Card* const deck = field.deck.cardslist.Items().data();
  const size_t total = field.deck.cardslist.size();
  const int32_t seats = state.players.Count();
  if (top >= total || seats == 0 || maxcardsdistribution <= 0) return top;
  const int32_t maxhand = state.gameSettings.maxcardsinhand;
  int32_t start = state.gameTurn.playerfirstturnindex;
  if (start < 0 || start >= seats) start = 0;
  const Player* const players = state.players.playerslist.data();
  Cards* const hands = field.cardshandlist.data();
  const auto withHand = static_cast<int32_t>(field.cardshandlist.size());
  const auto share = static_cast<size_t>(maxcardsdistribution);

  // Each pass round the table, from the first mover on, gives every served seat up to `share`
  // cards, as many as fit his hand and the deck holds; another pass follows while some seat got
  // his full share and still has room.
  bool again = true;
  auto serve = [&](int32_t seat) {
    const DataGameScore& score = players[seat].datagamescore;
    if (seat >= withHand || score.resultat == ScoreResultat::outgame ||
        (score.turntype != turntype && score.turntype != -1)) {
      return;
    }
    CardList& hand = hands[seat].cardslist;
    const int32_t room = maxhand - static_cast<int32_t>(hand.size());
    if (room <= 0) return;
    const size_t drawn = std::min({share, static_cast<size_t>(room), total - top});
    hand.Append(deck + top, deck + top + drawn);
    top += drawn;
    again = again || (drawn > 0 && drawn < static_cast<size_t>(room));
  };
  while (again && top < total) {
    again = false;
    for (int32_t seat = start; seat < seats; ++seat)
      serve(seat);
    for (int32_t seat = 0; seat < start; ++seat)
      serve(seat);
  }
  return top;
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
