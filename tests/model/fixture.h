#pragma once
// Compact positions for rules tests: a root of its own with seats, roles, declarations, hands,
// table lines, deck and trump set directly, e.g.
//
//   Position p(4);
//   p.Hand(0, {C(6, 0), C(14, 2)}).Attack({C(9, 1)}).Trump(C(9, 3)).Defender(1);

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/random.h"
#include "model/core_controller.h"
#include "model/enums.h"

namespace durak {

// Readable card names in assertion messages: "9s2" is the nine of suit 2.
inline void PrintTo(const Card& card, std::ostream* os) {
  if (card.IsBlank()) {
    *os << "blank";
  } else {
    *os << card.rank << "s" << card.suit;
  }
}

namespace test {

constexpr Card C(int32_t rank, int32_t suit) {
  return Card::Make(rank, suit);
}

// Roles and declarations, short enough for tables of expected seats.
inline constexpr int32_t kCover = PlayerTurnType::Cover;
inline constexpr int32_t kThrow = PlayerTurnType::Throw;
inline constexpr int32_t kTurn = PlayerTurnEvent::Turn;
inline constexpr int32_t kPass = PlayerTurnEvent::Pass;
inline constexpr int32_t kTrick = PlayerTurnEvent::Trick;

// Hands out the scripted values in turn (the last one again once they run out), clamped into
// the requested range, and records every range asked for.
class ScriptedRandom final : public Random {
public:
  explicit ScriptedRandom(std::vector<int32_t> values) : values_(std::move(values)) {}

  int32_t Range(int32_t minInclusive, int32_t maxExclusive) override {
    asked.push_back({minInclusive, maxExclusive});
    int32_t value = values_.empty() ? minInclusive : values_[std::min(next_, values_.size() - 1)];
    ++next_;
    return std::clamp(value, minInclusive, std::max(minInclusive, maxExclusive - 1));
  }

  std::vector<std::pair<int32_t, int32_t>> asked;

private:
  std::vector<int32_t> values_;
  size_t next_ = 0;
};

class Position {
public:
  // `seats` seats of type Human with their hands, an empty one-line table, a blank trump, no
  // roles yet, every declaration Turn, everybody in the game and bot moves switched on.
  explicit Position(int32_t seats) {
    GameState& s = state();
    s.gameSettings.indexmaxplayers = seats - tables::offsetindexplayer;
    core.playersController.PreparePlayers();
    core.cardsController.PrepareCardsPlayers();
    s.cardsonfield.PrepareFieldlist();
    s.cardsonfield.trump = Card::Blank();
    s.cardsonfield.secondtrump = Card::Blank();
    core.playersController.DropStatusPlayers();
    core.logic.ActiveLogic();
  }
  Position(const Position&) = delete;
  Position& operator=(const Position&) = delete;

  CoreController core;

  GameState& state() { return core.gameState; }
  GameSettings& settings() { return core.gameState.gameSettings; }
  GameTurn& turn() { return core.gameState.gameTurn; }
  CardsOnField& field() { return core.gameState.cardsonfield; }
  Player& seat(int32_t i) { return core.gameState.players.playerslist.at(static_cast<size_t>(i)); }
  DataGameScore& score(int32_t i) { return seat(i).datagamescore; }

  Position& Hand(int32_t i, std::vector<Card> cards) {
    field().cardshandlist.at(static_cast<size_t>(i)).cardslist = std::move(cards);
    return *this;
  }
  // The attack line, in the order played. A table with cards on it has its cover line too, as
  // the game flow adds it after the first move of a round.
  Position& Attack(std::vector<Card> cards) {
    Lines();
    field().fieldlist[0].cardslist = std::move(cards);
    return *this;
  }
  Position& Cover(std::vector<Card> cards) {
    Lines();
    field().fieldlist[1].cardslist = std::move(cards);
    return *this;
  }
  // The talon, top first.
  Position& Deck(std::vector<Card> cards) {
    field().deck.cardslist = std::move(cards);
    return *this;
  }
  Position& Trump(Card card) {
    field().trump = card;
    return *this;
  }
  Position& NoTrump() { return Trump(Card::Blank()); }

  // Seat `i` defends and every other seat attacks.
  Position& Defender(int32_t i) {
    for (Player& p : state().players.playerslist)
      p.datagamescore.turntype = PlayerTurnType::Throw;
    score(i).turntype = PlayerTurnType::Cover;
    return *this;
  }
  Position& Role(int32_t i, int32_t turntype) {
    score(i).turntype = turntype;
    return *this;
  }
  Position& Declare(int32_t i, int32_t turnevent) {
    score(i).turnevent = turnevent;
    return *this;
  }
  Position& Everyone(int32_t turnevent) {
    for (Player& p : state().players.playerslist)
      p.datagamescore.turnevent = turnevent;
    return *this;
  }
  Position& Out(int32_t i) {
    score(i).resultat = ScoreResultat::outgame;
    return *this;
  }
  Position& Type(int32_t i, int32_t playertype) {
    seat(i).dataplayer.playertype = playertype;
    return *this;
  }
  Position& OnMove(int32_t i) {
    turn().playerturnindex = i;
    return *this;
  }
  // The leading attacker.
  Position& Leader(int32_t i) {
    turn().playerlastturnindex = i;
    return *this;
  }
  Position& Opener(int32_t i) {
    turn().playerfirstturnindex = i;
    return *this;
  }
  ScriptedRandom& Draws(std::vector<int32_t> values) {
    auto random = std::make_unique<ScriptedRandom>(std::move(values));
    ScriptedRandom& ref = *random;
    core.SetRandom(std::move(random));
    return ref;
  }

  const std::vector<Card>& HandOf(int32_t i) {
    return field().cardshandlist.at(static_cast<size_t>(i)).cardslist;
  }
  std::vector<int32_t> Roles() {
    std::vector<int32_t> roles;
    for (const Player& p : state().players.playerslist)
      roles.push_back(p.datagamescore.turntype);
    return roles;
  }
  std::vector<int32_t> Declarations() {
    std::vector<int32_t> events;
    for (const Player& p : state().players.playerslist)
      events.push_back(p.datagamescore.turnevent);
    return events;
  }

private:
  void Lines() {
    while (field().fieldlist.size() < 2)
      field().AddFieldlistLine();
    field().throwline = 0;
    field().coverline = 1;
  }
};

} // namespace test
} // namespace durak
