#pragma once
// The legal moves of every seat and the bots' greedy choice of card.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "model/card_move.h"
#include "model/cards.h"
#include "model/player.h"
#include "model/strong_bot.h"

namespace durak {

class CoreController;

class Logic {
public:
  enum class ActionType : int32_t { TurnAI = 0, TurnHelp = 1, TurnTutorial = 2 };

  struct ComboPlayerCards {
    int32_t indexcombo = 0;
    int32_t comboname = 0;
    Player player;
    std::vector<Card> combocardslist;
  };

  using Response = std::function<void(const std::vector<Card>&)>;

  CoreController* coreController = nullptr;
  // The level of each seat's bot, by seat; a seat beyond the list plays Normal.
  std::vector<BotLevel> botlevels;
  strong::Budget strongbudget;
  // What the seats have seen go by in this game; kept only while a strong bot plays.
  CardsSeen cardsseen;

  // Plays the bot's move for `player` (the seat on move) and reports the cards played.
  // Does nothing, and does not report, while bot moves are stopped.
  void RunLogicTurn(Player& player, ActionType _actionType, const Response& response);
  // What the bot on move plays, decided without playing it: its lowest candidate, or, when it
  // defends and can transfer, a transfer with the first card of its hand of the rank under
  // attack. None when it has no candidate.
  std::optional<turn::CardMove> BotMove(const Player& player) const;
  // Plays the move of the seat on move: BotMove at the Normal level, the search's choice at the
  // Strong level. The card played, none when it played none (it passed or took).
  std::optional<Card> PlayBotMove(Player& player);
  // The strong bot's search for `player` (the seat on move), as a task that holds its own copy
  // of what the seat knows: it may run on another thread while the game goes on drawing. It
  // takes its seed from the game's random source now.
  std::function<strong::Decision()> StrongSearch(const Player& player);
  // Plays a strong bot's decision for `player`; the card played, none when it passed or took.
  std::optional<Card> PlayDecision(Player& player, const strong::Decision& decision);

  std::vector<Card> GetThrowCardsByTurnType(const Player& player) const;
  // Whether GetThrowCardsByTurnType would offer any card, without building the list.
  bool HasThrowCards(const Player& player) const;
  // The same with CardsController::ThrowRanks() already read.
  bool HasThrowCards(const Player& player, uint32_t throwRanks) const;
  bool CheckCover(const Player& player) const;
  std::vector<Card> GetReverceCard() const;
  // Whether GetReverceCard would offer any card.
  bool CanReverce() const;
  // The same for the defender PlayersController::GetCoverPlayer() has already found.
  bool CanReverce(const Player* coverPlayer) const;

  BotLevel LevelOf(const Player& player) const;
  // Whether a seat's bot thinks from what it has seen, so the game must keep `cardsseen`.
  bool RemembersCards() const;

  void StopLogic() { stopaction = true; }
  void ActiveLogic() { stopaction = false; }
  bool isStoped() const { return stopaction; }

private:
  std::vector<Card> ThrowCards(const Player& player) const;
  std::vector<Card> CoverCards(const Player& player) const;
  // What the candidates of a seat are made of, worked out once for several walks: an attacker's
  // are the throw candidates of his hand; a defender's the cards of his hand that beat the
  // target, then the throw candidates of the hand of a defender who could transfer.
  struct Candidates {
    const Cards* hand = nullptr;
    const Card* target = nullptr;
    int32_t trump = -1;
    const Cards* throwHand = nullptr;
    uint32_t throwRanks = 0;                 // the ranks a throw candidate may have
    const Player* reverceDefender = nullptr; // ReverceDefender(), for a defender
  };
  Candidates CandidatesOf(const Player& player) const;
  Candidates CandidatesOf(const Player& player, uint32_t throwRanks) const;
  // The cards GetThrowCardsByTurnType offers, as a set (bit `cardindex` each).
  static uint64_t CandidateSet(const Candidates& candidates);
  // The uncovered attack card the defender must beat next, nullptr when there is none.
  const Card* FirstUncovered() const;
  // The defender who could transfer now, nullptr when no transfer is possible.
  const Player* ReverceDefender() const;
  // The same for the defender PlayersController::GetCoverPlayer() has already found.
  const Player* ReverceDefender(const Player* defender) const;
  bool stopaction = true;
  std::vector<Card> played_; // what RunLogicTurn reports
};

} // namespace durak
