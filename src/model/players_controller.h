#pragma once
// Who plays: the seats, who leads, the roles of each round, moving the turn, who may throw in.

#include <cstdint>
#include <string_view>

#include "model/player.h"

namespace durak {

class CoreController;
struct GameState;

class PlayersController {
public:
  CoreController* coreController = nullptr;

  static int32_t MoveNextIndex(int32_t currentindex, int32_t maxExclusive) {
    return currentindex + 1 < maxExclusive ? currentindex + 1 : 0;
  }
  static int32_t MovePrevIndex(int32_t currentindex, int32_t maxExclusive) {
    return currentindex - 1 < 0 ? maxExclusive - 1 : currentindex - 1;
  }

  void PreparePlayers();
  void FirstTurnOnCards();
  void SetTurntypeFirstPlayers();
  void MoveTurnToNextPlayer();
  bool MoreCover();
  // The same for the defender GetCoverPlayer() has already found.
  bool MoreCover(Player* defender);
  bool MoreThrow();

  int32_t LookNextPlayerInGame() const;
  int32_t LookPrevPlayerInGame() const;
  // The same for the defender GetCoverPlayer() has already found.
  int32_t LookNextPlayerInGame(const Player* defender) const;
  int32_t LookPrevPlayerInGame(const Player* defender) const;
  Player* GetCoverPlayer() const;
  Player* GetCurrentlyTurnPlayer() const;
  Player* GetLastTurnPlayer() const;
  Player* GetPlayerByListIndex(int32_t index) const;
  Player* GetCurrentPlayer() const;
  int32_t GetIndexPlayerArrowByNetIndex(std::string_view netindex) const;
  int32_t GetIndexOtherPlayerArrowByNetIndex(std::string_view netindex) const;

  void DropStatusPlayers();
  void DropPassesPlayers();
  bool CheckRobotTurn(const Player& player) const;
  void MarkLeftPlayers();
  void AddOutOrderPlayers(const Player& player);
  int32_t CheckCountPlayersInGamePlayers() const;
  int32_t GetIndexNextPlayerForRobot() const;
  bool CheckEndGame();

  static bool InGame(const Player& player);

private:
  // What MoreThrow weighs besides the candidate himself. A search for the next attacker changes
  // none of it, so it is read once for all the candidates.
  struct ThrowRoom {
    const Player* defender = nullptr;
    int32_t next = -1, prev = -1; // the defender's neighbours in the game (with Near only)
    bool open = false;            // the defender has cards to beat one more and the line has room
    uint32_t ranks = 0;           // the ranks a thrown card may have (read only when open)
  };
  ThrowRoom ThrowRoomNow(const Player* defender) const;
  // The same with the count of uncovered attack cards already taken.
  ThrowRoom ThrowRoomNow(const Player* defender, int32_t uncovered) const;
  bool MoreThrow(Player& candidate, const ThrowRoom& room);

  // A seat with every default, copied over the seats of the last game so that their records
  // keep their storage; only its date changes.
  Player fresh_;
  GameState& State() const;
  int32_t SeatCount() const;
  // The first seat after `seat`, going forward or backward, that is in the game and is not
  // `seat`; -1 when the circle yields none.
  int32_t LookPlayerInGame(int32_t seat, bool forward) const;
};

} // namespace durak
