/*
 * Runs the seats of a durak game directly on the shared game state: it sets the seats up, picks
 * the first leader, gives out the attacking and defending roles, and decides who is asked next.
 * PreparePlayers comes first, then, once cards are dealt, FirstTurnOnCards and
 * SetTurntypeFirstPlayers; during a round MoveTurnToNextPlayer passes the turn until it reports
 * the end of the circle. The roles live in turntype and the last answer of a seat in turnevent,
 * and most decisions here read both. MoreCover and MoreThrow are not pure questions, since a
 * refusal is written into turnevent.
 */
#include "model/players_controller.h"

#include <string>

#include "model/core_controller.h"
#include "model/enums.h"
#include "text/localization_text.h"

namespace durak {

GameState& PlayersController::State() const {
  return coreController->gameState;
}
int32_t PlayersController::SeatCount() const {
  return State().players.Count();
}

bool PlayersController::InGame(const Player& player) {
  return player.datagamescore.resultat != ScoreResultat::outgame;
}

void PlayersController::PreparePlayers() {
  Players& players = State().players;
  // A negative count would become a huge size_t in the resize below, so it is cut to 0.
  const int32_t count = std::max(0, State().gameSettings.MaxPlayers());
  // New seats, made by copying a fresh one over the old records rather than by new records.
  fresh_.datagamescore.date = datetime::NowText();
  players.playerslist.resize(static_cast<size_t>(count));
  for (int32_t seat = 0; seat < count; ++seat) {
    Player& player = players.playerslist[static_cast<size_t>(seat)];
    // This has to see the seat's rating rows before the next line overwrites them.
    coreController->scoreController.KeepRows(player.datatopscore.datalist);
    player = fresh_;
    player.dataplayer.playerindex = seat;
    player.dataplayer.playertype = PlayerType::Human;
    // Until something else sets it, the netindex is the seat number as text, so seat 2 is found
    // under "2".
    player.netdatalogin.netindex = std::to_string(seat);
  }
}

// Needs the hands dealt and the trump known, because without a fool from the previous game the
// holder of the lowest trump leads. With trumps of rank 9 in seat 0 and rank 7 in seat 2, seat 2
// leads. With a fool in seat 0 of four, seat 3 leads.
void PlayersController::FirstTurnOnCards() {
  GameState& state = State();
  GameTurn& turn = state.gameTurn;
  const int32_t seats = SeatCount();
  if (seats == 0) return;
  // A fool's seat that this game does not have (the previous game had more seats) is forgotten.
  if (turn.playerinfoolindex >= seats) turn.playerinfoolindex = -1;
  if (turn.playerinfoolindex != -1) {
    // The seat before the previous game's fool leads, so the fool defends first.
    turn.playerturnindex = MovePrevIndex(turn.playerinfoolindex, seats);
  } else {
    const CardsOnField& field = state.cardsonfield;
    const Card* lowest = nullptr;
    int32_t holder = -1;
    for (int32_t seat = 0; seat < seats; ++seat) {
      const Cards* hand = field.Hand(seat);
      if (!hand) continue;
      for (const Card& card : hand->cardslist) {
        if (field.IsTrump(card) && (!lowest || card.rank < lowest->rank)) {
          lowest = &card;
          holder = seat;
        }
      }
    }
    // holder is still -1 when no hand has a trump, and then the lead is drawn by lot.
    if (holder >= 0) {
      turn.playerturnindex = holder;
    } else {
      turn.playerturnindex = coreController->random().Range(0, seats);
      coreController->log().Write("у игроков нет козыря - очередность по жребию");
    }
  }
  // MoveTurnToNextPlayer starts its search for an attacker at playerlastturnindex, so it has to
  // name the leader too.
  turn.playerlastturnindex = turn.playerturnindex;
  turn.playerfirstturnindex = turn.playerturnindex;
}

// Derives the new roles from the old ones. With four seats that all hold cards and seat 1
// defending, a successful defence makes seat 1 attack seat 2; if he took the cards he loses his
// attack, and seat 2 attacks seat 3. With no defender yet, the seat in playerturnindex leads.
void PlayersController::SetTurntypeFirstPlayers() {
  GameState& state = State();
  GameTurn& turn = state.gameTurn;
  const int32_t seats = SeatCount();
  if (seats == 0) return;
  int32_t a = turn.playerturnindex;
  // The old defender must be looked up before the loop below makes everyone a thrower, and his
  // Trick mark must not have been reset by DropStatusPlayers yet.
  if (const Player* defender = GetCoverPlayer()) {
    a = defender->dataplayer.playerindex;
    turn.playerturnindex = a;
    if (defender->datagamescore.turnevent == PlayerTurnEvent::Trick) a = MoveNextIndex(a, seats);
  }
  if (a < 0 || a >= seats) a = 0;
  for (Player& player : state.players.playerslist)
    player.datagamescore.turntype = PlayerTurnType::Throw;

  const CardsOnField& field = state.cardsonfield;
  int32_t attacker = -1;
  // Counting steps limits the walk to one circle, so it ends even when nobody holds a card;
  // attacker then stays -1 and the turn indexes are left alone.
  for (int32_t step = 0, seat = a; step < seats; ++step, seat = MoveNextIndex(seat, seats)) {
    if (field.HandCount(seat) > 0) {
      attacker = seat;
      break;
    }
  }
  if (attacker >= 0) {
    turn.playerturnindex = attacker;
    turn.playerlastturnindex = attacker;
  }
  const int32_t from = MoveNextIndex(attacker >= 0 ? attacker : a, seats);
  for (int32_t step = 0, seat = from; step < seats; ++step, seat = MoveNextIndex(seat, seats)) {
    if (field.HandCount(seat) > 0) {
      state.players.playerslist[seat].datagamescore.turntype = PlayerTurnType::Cover;
      break;
    }
  }
}

// Puts the turn on the next seat that has something to do: the defender while cards lie unbeaten,
// otherwise the first seat that may throw in. When neither is found the circle is over, which the
// caller sees in gameturnevent.
void PlayersController::MoveTurnToNextPlayer() {
  GameState& state = State();
  GameTurn& turn = state.gameTurn;
  const int32_t seats = SeatCount();
  if (seats == 0) return;
  // The defender is found once: nothing below changes who defends.
  Player* defender = GetCoverPlayer();
  // Neither covering nor the check whether he must take moves a card.
  const int32_t uncovered = CardsController::DifferenceLinesOf(state.cardsonfield);
  // The order of the conditions matters, as MoreCover may mark the defender as taking. It is
  // reached only with a card to beat and a defender who is not taking already. After a refusal the
  // search goes on below, so the others can still add cards for him to take.
  if (defender && defender->datagamescore.turnevent != PlayerTurnEvent::Trick && uncovered > 0 &&
      MoreCover(defender)) {
    turn.playerturnindex = defender->dataplayer.playerindex;
    return;
  }
  // The leading attacker is asked first, then the others in seat order after him.
  turn.playerturnindex = turn.playerlastturnindex;
  const ThrowRoom room = ThrowRoomNow(defender, uncovered);
  for (int32_t step = 0; step < seats; ++step) {
    Player* candidate = state.players.At(turn.playerturnindex);
    if (candidate && InGame(*candidate) &&
        candidate->datagamescore.turntype == PlayerTurnType::Throw && MoreThrow(*candidate, room)) {
      // Whoever is found becomes the leading attacker, so the next search starts with him.
      turn.playerlastturnindex = turn.playerturnindex;
      return;
    }
    // Once every seat has refused, the index is back where it began: with three seats and a start
    // at 1 it goes 1, 2, 0, 1.
    turn.playerturnindex = MoveNextIndex(turn.playerturnindex, seats);
  }
  turn.gameturnevent = GameTurnEvent::endcircle;
}

bool PlayersController::MoreCover() {
  return MoreCover(GetCoverPlayer());
}

bool PlayersController::MoreCover(Player* defender) {
  if (!defender) return false;
  Logic& logic = coreController->logic;
  // While a transfer is possible CheckRobotTurn alone decides, and a false answer here does not
  // mark him as taking.
  if (logic.CanReverce(defender)) return CheckRobotTurn(*defender);
  if (logic.CheckCover(*defender) && CheckRobotTurn(*defender)) return true;
  // Someone who can neither beat everything nor transfer takes, without being asked.
  defender->datagamescore.turnevent = PlayerTurnEvent::Trick;
  return false;
}

// Asks for the seat on turn only; a refusal can leave that seat marked Pass.
bool PlayersController::MoreThrow() {
  Player* candidate = GetCurrentlyTurnPlayer();
  return candidate && MoreThrow(*candidate, ThrowRoomNow(GetCoverPlayer()));
}

PlayersController::ThrowRoom PlayersController::ThrowRoomNow(const Player* defender) const {
  return ThrowRoomNow(defender, CardsController::DifferenceLinesOf(State().cardsonfield));
}

PlayersController::ThrowRoom PlayersController::ThrowRoomNow(const Player* defender,
                                                             int32_t uncovered) const {
  const GameState& state = State();
  const CardsOnField& field = state.cardsonfield;
  ThrowRoom room;
  room.defender = defender;
  // Players who are out are skipped: with four seats, defender 1 and seat 2 out, next is 3 and
  // prev is 0. With two players left both name the same seat.
  if (state.gameSettings.throwall == PlayerTurnCount::Near) {
    room.next = LookNextPlayerInGame(defender);
    room.prev = LookPrevPlayerInGame(defender);
  }
  const int32_t defenderHand =
      room.defender ? field.HandCount(room.defender->dataplayer.playerindex) : 0;
  // One more card must still leave the defender enough cards to answer: with 3 in hand, 2 unbeaten
  // cards leave room and 3 do not. A missing defender counts as an empty hand, so there is no
  // room.
  room.open = defenderHand > 0 && uncovered < defenderHand &&
              CardsController::ThrowlineOf(field).Count() < state.gameSettings.maxcardsinhand;
  // The ranks matter only while there is room.
  if (room.open) room.ranks = coreController->cardsController.ThrowRanks();
  return room;
}

// A seat that the throwall rule shuts out is refused without a mark, while a seat that fails the
// later conditions is marked Pass.
bool PlayersController::MoreThrow(Player& candidate, const ThrowRoom& room) {
  const GameState& state = State();
  const int32_t seat = candidate.dataplayer.playerindex;
  switch (state.gameSettings.throwall) {
  case PlayerTurnCount::One:
    if (seat != state.gameTurn.playerlastturnindex) return false;
    break;
  case PlayerTurnCount::Near:
    if (seat != room.next && seat != room.prev) return false;
    break;
  default:
    break;
  }
  // The walk of his hand comes last: the other conditions are cheap and mostly decide.
  if (candidate.datagamescore.turnevent != PlayerTurnEvent::Pass && CheckRobotTurn(candidate) &&
      room.open && coreController->logic.HasThrowCards(candidate, room.ranks)) {
    return true;
  }
  // The mark lasts beyond this search: the seat is refused again, even if new ranks appear, until
  // DropPassesPlayers or DropStatusPlayers resets it.
  candidate.datagamescore.turnevent = PlayerTurnEvent::Pass;
  return false;
}

int32_t PlayersController::LookPlayerInGame(int32_t seat, bool forward) const {
  const std::vector<Player>& players = State().players.playerslist;
  const auto seats = static_cast<int32_t>(players.size());
  // The loop below stops on coming back to `seat`; from an index outside the list it never would,
  // if nobody were in the game.
  if (seat < 0 || seat >= seats) return -1;
  // Every other seat once, in the direction asked, until the circle comes back to `seat`.
  auto after = [forward, seats](int32_t probe) {
    return forward ? MoveNextIndex(probe, seats) : MovePrevIndex(probe, seats);
  };
  for (int32_t probe = after(seat); probe != seat; probe = after(probe)) {
    if (InGame(players[static_cast<size_t>(probe)])) return probe;
  }
  return -1;
}

int32_t PlayersController::LookNextPlayerInGame() const {
  return LookNextPlayerInGame(GetCoverPlayer());
}

int32_t PlayersController::LookPrevPlayerInGame() const {
  return LookPrevPlayerInGame(GetCoverPlayer());
}

int32_t PlayersController::LookNextPlayerInGame(const Player* defender) const {
  return defender ? LookPlayerInGame(defender->dataplayer.playerindex, true) : -1;
}

int32_t PlayersController::LookPrevPlayerInGame(const Player* defender) const {
  return defender ? LookPlayerInGame(defender->dataplayer.playerindex, false) : -1;
}

// The pointer leads into playerslist, so it must not be kept across a call that resizes the list,
// such as PreparePlayers. It is nullptr while no seat has the Cover role.
Player* PlayersController::GetCoverPlayer() const {
  for (Player& player : State().players.playerslist) {
    if (player.datagamescore.turntype == PlayerTurnType::Cover) return &player;
  }
  return nullptr;
}

Player* PlayersController::GetCurrentlyTurnPlayer() const {
  return State().players.At(State().gameTurn.playerturnindex);
}

Player* PlayersController::GetLastTurnPlayer() const {
  return State().players.At(State().gameTurn.playerlastturnindex);
}

Player* PlayersController::GetPlayerByListIndex(int32_t index) const {
  return State().players.At(index);
}

Player* PlayersController::GetCurrentPlayer() const {
  return State().players.At(coreController->localplayer.dataplayer.playerindex);
}

// 0 is also the answer when nothing matches, so the result alone does not prove that seat 0 has
// this netindex.
int32_t PlayersController::GetIndexPlayerArrowByNetIndex(std::string_view netindex) const {
  for (const Player& player : State().players.playerslist) {
    if (player.netdatalogin.netindex == netindex) return player.dataplayer.playerindex;
  }
  return 0;
}

int32_t PlayersController::GetIndexOtherPlayerArrowByNetIndex(std::string_view netindex) const {
  for (const Player& player : State().players.playerslist) {
    if (player.netdatalogin.netindex != netindex) return player.dataplayer.playerindex;
  }
  return 0;
}

// Clears every mark, Trick included, whereas DropPassesPlayers clears only Pass.
void PlayersController::DropStatusPlayers() {
  for (Player& player : State().players.playerslist) {
    player.datagamescore.turnevent = PlayerTurnEvent::Turn;
  }
}

// Works only while the turn is on a defender who is not taking. MoreThrow then weighs again the
// seats that had passed, against the ranks on the table by that time.
void PlayersController::DropPassesPlayers() {
  const Player* onMove = GetCurrentlyTurnPlayer();
  if (!onMove || onMove->datagamescore.turntype != PlayerTurnType::Cover ||
      onMove->datagamescore.turnevent == PlayerTurnEvent::Trick) {
    return;
  }
  for (Player& player : State().players.playerslist) {
    if (player.datagamescore.turnevent == PlayerTurnEvent::Pass) {
      player.datagamescore.turnevent = PlayerTurnEvent::Turn;
    }
  }
}

// False in one case only: a CPU seat in a net game whose settings have robotplay off.
bool PlayersController::CheckRobotTurn(const Player& player) const {
  const GameSettings& settings = State().gameSettings;
  return !(settings.indexgametype == GameType::Net &&
           player.dataplayer.playertype == PlayerType::CPU && !settings.robotplay);
}

void PlayersController::MarkLeftPlayers() {
  GameState& state = State();
  for (Player& player : state.players.playerslist) {
    // Skipping seats already out keeps a repeated call from adding the same seat to the finishing
    // order twice.
    if (player.netdatalogin.status != 0 || !InGame(player)) continue;
    player.dataplayer.playertype = PlayerType::CPU;
    if (player.dataplayer.playername == "...") {
      player.dataplayer.playername =
          LocalizationText::index93.In(coreController->configSystem.systemlanguage);
    }
    if (!state.gameSettings.robotplay) {
      AddOutOrderPlayers(player);
      player.datagamescore.resultat = ScoreResultat::outgame;
    }
    // Checked after each seat, so the last one in the game keeps his place. If three are playing
    // without robotplay and all have status 0, the first two go out and the third does not.
    if (CheckCountPlayersInGamePlayers() <= 1) {
      state.gameTurn.gameFinishStatus.finishgame = 1;
      break;
    }
  }
}

void PlayersController::AddOutOrderPlayers(const Player& player) {
  State().gameTurn.gameHistory.outindexorder.push_back(player.dataplayer.playerindex);
}

int32_t PlayersController::CheckCountPlayersInGamePlayers() const {
  int32_t count = 0;
  for (const Player& player : State().players.playerslist)
    count += InGame(player) ? 1 : 0;
  return count;
}

// Picks the lowest seat whose player has not left; 0 is also the answer when all have.
int32_t PlayersController::GetIndexNextPlayerForRobot() const {
  for (const Player& player : State().players.playerslist) {
    if (player.netdatalogin.status != 0) return player.dataplayer.playerindex;
  }
  return 0;
}

// Sets the finish flag when fewer than two remain but does not clear it otherwise.
bool PlayersController::CheckEndGame() {
  if (CheckCountPlayersInGamePlayers() >= 2) return false;
  State().gameTurn.gameFinishStatus.finishgame = 1;
  return true;
}

} // namespace durak
