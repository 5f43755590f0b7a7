/*
 * Runs single game rules by name on a CoreController and gives their results as JSON. A constant
 * table pairs each name with its parameters, a help text and a lambda. FindOperation picks the
 * row, BindArgs turns text tokens into the typed values of a StepArgs, and the row's lambda then
 * takes the same core and that StepArgs. Binding has to come first, because the lambdas index the
 * numbers and cards and follow the list pointer without checks of their own. Many rows change the
 * state of the core in place. Lookup and binding report failure by their return value and an error
 * string.
 */
#include "tools/step_operations.h"

#include <algorithm>

#include "model/core_controller.h"
#include "model/game_setup.h"
#include "model/turn_steps.h"
#include "tools/sim_cli.h"

namespace durak::sim {

namespace {

using json::Json;
using json::ToJson;

// These are shared by the rows that need no special name. The name appears in the synopsis and in
// number errors, so a row with two parameters of one kind names them apart, as Beats does with
// "attack".
const Param kSeat{ArgKind::Seat, "seat"};
const Param kCard{ArgKind::Card, "card"};
const Param kCards{ArgKind::Cards, "card"};
const Param kList{ArgKind::List, "list"};

// Here k counts seat and integer arguments only, as cards, text and lists are stored elsewhere in
// StepArgs. A Seat parameter needs no range check here, because BindOne has already compared it
// with the number of seats; an Integer parameter gets no such comparison. The result refers to the
// live state, so what a rule changes in the seat stays changed.
Player& SeatAt(CoreController& core, const StepArgs& args, size_t k) {
  return core.gameState.players.playerslist[static_cast<size_t>(args.numbers[k])];
}

// Maps a missing seat to JSON null, so a lookup that finds nothing is a normal result and not an
// error.
Json PlayerOrNull(const Player* player) {
  return player ? ToJson(*player) : Json(nullptr);
}
Json CardsOrNull(const Cards* cards) {
  return cards ? ToJson(*cards) : Json(nullptr);
}

// Builds one row per callable: owner, name, parameters, help text and lambda. The lambdas all take
// the core and the arguments, even where they use neither, so that the rows share one type. The
// explicit return type is needed for the empty braces, from which none can be deduced. A lambda
// may read only what its row's parameters put into StepArgs, so the two must change together. A
// new row that reuses a name under another owner makes the bare name ambiguous in FindOperation.
std::vector<Operation> BuildOperations() {
  using A = const StepArgs&;
  using C = CoreController&;
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  return {
      // ---- Deck, dealing and trump ----
      {"CardsController",
       "SortCardsRank",
       {kCards},
       "the cards in the card order under the state's trump",
       [](C c, A a) -> Json {
         // Sorting happens in place and the bound arguments are const, so the row works on a copy.
         // The hands and the table keep their order.
         std::vector<Card> list = a.cards;
         CardsController::SortCardsRank(list, c.gameState.cardsonfield.trump);
         return ToJson(list);
       }},
      {"CardsController",
       "PrepareDeck",
       {},
       "empty every place, build and shuffle a new deck",
       [](C c, A) -> Json {
         c.cardsController.PrepareDeck();
         return {};
       }},
      {"CardsController",
       "PrepareCardsPlayers",
       {},
       "one empty hand per seat of the settings",
       [](C c, A) -> Json {
         c.cardsController.PrepareCardsPlayers();
         return {};
       }},
      {"CardsController",
       "GetCard",
       {{ArgKind::Integer, "index"}},
       "the card with this cardindex, null if nowhere",
       [](C c, A a) -> Json { return ToJson(c.cardsController.GetCard(a.numbers[0])); }},
      {"CardsController",
       "GiveCardsToAll",
       {{ArgKind::Integer, "maxcardsdistribution"}},
       "deal to the attackers, then the defender",
       [](C c, A a) -> Json {
         c.cardsController.GiveCardsToAll(a.numbers[0]);
         return {};
       }},
      {"CardsController",
       "SetTrump",
       {},
       "choose the trump by the trump mode",
       [](C c, A) -> Json {
         c.cardsController.SetTrump();
         return {};
       }},
      // ---- Table lines and move rules ----
      {"CardsController",
       "GetThrowline",
       {},
       "the attack line",
       [](C c, A) -> Json { return ToJson(c.cardsController.GetThrowline()); }},
      {"CardsController",
       "GetCoverline",
       {},
       "the cover line (empty on a one-line table)",
       [](C c, A) -> Json { return ToJson(c.cardsController.GetCoverline()); }},
      {"CardsController",
       "GetThrowlineNoCover",
       {},
       "the uncovered attack cards",
       [](C c, A) -> Json { return ToJson(c.cardsController.GetThrowlineNoCover()); }},
      {"CardsController",
       "DifferenceLines",
       {},
       "attack cards minus cover cards",
       [](C c, A) -> Json { return ToJson(c.cardsController.DifferenceLines()); }},
      {"CardsController",
       "Beats",
       {kCard, {ArgKind::Card, "attack"}},
       "does the card beat the attack card",
       [](C c, A a) -> Json { return ToJson(c.cardsController.Beats(a.cards[0], a.cards[1])); }},
      {"CardsController",
       "RankOnTable",
       {kCards},
       "does one of the cards have a rank on the table",
       [](C c, A a) -> Json { return ToJson(c.cardsController.RankOnTable(a.cards)); }},
      {"CardsController",
       "SetThrowCardsByTurnType",
       {kSeat, kCards},
       "play the cards for the seat onto the line of its role",
       [](C c, A a) -> Json {
         // For the tokens 0 12 13 the seat is numbers[0] = 0, and a.cards holds the cards with
         // index 12 and 13. The binder makes sure only that the seat exists and that the cards lie
         // somewhere in the state, not that this seat holds them.
         c.cardsController.SetThrowCardsByTurnType(SeatAt(c, a, 0), a.cards);
         return {};
       }},
      {"CardsController",
       "CheckCardOfReverce",
       {kCards},
       "may the defender transfer with one of the cards",
       [](C c, A a) -> Json { return ToJson(c.cardsController.CheckCardOfReverce(a.cards)); }},
      {"CardsController",
       "CheckCardOfReverceTrump",
       {kCards},
       "is one a trump that could transfer or cover",
       [](C c, A a) -> Json { return ToJson(c.cardsController.CheckCardOfReverceTrump(a.cards)); }},
      {"CardsController",
       "ThrowAnyCard",
       {},
       "play the first candidate card of the seat on move",
       [](C c, A) -> Json {
         c.cardsController.ThrowAnyCard();
         return {};
       }},
      {"CardsController",
       "SetCardsToPlayerTrickOrBeatoffFromFieldList",
       {},
       "the defender takes the table, or it is discarded",
       [](C c, A) -> Json {
         c.cardsController.SetCardsToPlayerTrickOrBeatoffFromFieldList();
         return {};
       }},
      {"CardsController",
       "CheckEpaulettes",
       {},
       "the epaulettes test",
       [](C c, A) -> Json { return ToJson(c.cardsController.CheckEpaulettes()); }},
      {"CardsController",
       "NetDroptRobotCardsToBeatoff",
       {},
       "discard the hands of seats that no longer play",
       [](C c, A) -> Json {
         c.cardsController.NetDroptRobotCardsToBeatoff();
         return {};
       }},

      {"SortCards",
       "Compare",
       {{ArgKind::Card, "card_a"}, {ArgKind::Card, "card_b"}},
       "below 0: card_a sorts first; above 0: card_b",
       [](C c, A a) -> Json {
         // The comparer gets the state's trump when it is built, so the same two cards may compare
         // differently once the trump has changed.
         return ToJson(CardsController::SortCards(c.gameState.cardsonfield.trump)
                           .Compare(a.cards[0], a.cards[1]));
       }},

      // ---- Turn order and roles ----
      {"PlayersController",
       "MoveNextIndex",
       {{ArgKind::Integer, "currentindex", kMin, kMax - 1}, {ArgKind::Integer, "maxExclusive"}},
       "the next index round a circle",
       [](C, A a) -> Json {
         // The largest currentindex let through is 2147483646, and one more is 2147483647, which
         // still fits in int32_t. A higher limit would let the step overflow, which is undefined
         // for signed numbers.
         return ToJson(PlayersController::MoveNextIndex(a.numbers[0], a.numbers[1]));
       }},
      {"PlayersController",
       "MovePrevIndex",
       {{ArgKind::Integer, "currentindex", kMin + 1, kMax},
        {ArgKind::Integer, "maxExclusive", kMin + 1, kMax}},
       "the previous index round a circle",
       [](C, A a) -> Json {
         // Here the lower end matters: both values start one above the smallest int32_t, so taking
         // 1 from either of them cannot overflow.
         return ToJson(PlayersController::MovePrevIndex(a.numbers[0], a.numbers[1]));
       }},
      {"PlayersController",
       "PreparePlayers",
       {},
       "new seats for the settings",
       [](C c, A) -> Json {
         c.playersController.PreparePlayers();
         return {};
       }},
      {"PlayersController",
       "FirstTurnOnCards",
       {},
       "choose who leads the first attack",
       [](C c, A) -> Json {
         c.playersController.FirstTurnOnCards();
         return {};
       }},
      {"PlayersController",
       "SetTurntypeFirstPlayers",
       {},
       "roles of a new round (also performs a transfer)",
       [](C c, A) -> Json {
         c.playersController.SetTurntypeFirstPlayers();
         return {};
       }},
      {"PlayersController",
       "MoveTurnToNextPlayer",
       {},
       "move on to the next seat that may act",
       [](C c, A) -> Json {
         c.playersController.MoveTurnToNextPlayer();
         return {};
       }},
      {"PlayersController",
       "MoreCover",
       {},
       "may the defender act now",
       [](C c, A) -> Json { return ToJson(c.playersController.MoreCover()); }},
      {"PlayersController",
       "MoreThrow",
       {},
       "may the seat on move throw in now",
       [](C c, A) -> Json { return ToJson(c.playersController.MoreThrow()); }},
      {"PlayersController",
       "LookNextPlayerInGame",
       {},
       "the next seat in the game after the defender",
       [](C c, A) -> Json { return ToJson(c.playersController.LookNextPlayerInGame()); }},
      {"PlayersController",
       "LookPrevPlayerInGame",
       {},
       "the seat in the game before the defender",
       [](C c, A) -> Json { return ToJson(c.playersController.LookPrevPlayerInGame()); }},
      {"PlayersController",
       "GetCoverPlayer",
       {},
       "the defender",
       [](C c, A) -> Json { return PlayerOrNull(c.playersController.GetCoverPlayer()); }},
      {"PlayersController",
       "GetCurrentlyTurnPlayer",
       {},
       "the seat on move",
       [](C c, A) -> Json { return PlayerOrNull(c.playersController.GetCurrentlyTurnPlayer()); }},
      {"PlayersController",
       "GetLastTurnPlayer",
       {},
       "the leading attacker",
       [](C c, A) -> Json { return PlayerOrNull(c.playersController.GetLastTurnPlayer()); }},
      {"PlayersController",
       "GetPlayerByListIndex",
       {{ArgKind::Integer, "index"}},
       "the seat at this index, null when there is none",
       [](C c, A a) -> Json {
         // The index is a plain Integer and not a Seat, so a number with no seat behind it passes
         // the binder and comes back as null. As a Seat parameter it would be refused by BindOne
         // with an error.
         return PlayerOrNull(c.playersController.GetPlayerByListIndex(a.numbers[0]));
       }},
      {"PlayersController",
       "GetCurrentPlayer",
       {},
       "the local player's seat (null: he has no seat here)",
       [](C c, A) -> Json { return PlayerOrNull(c.playersController.GetCurrentPlayer()); }},
      {"PlayersController",
       "GetIndexPlayerArrowByNetIndex",
       {{ArgKind::Text, "netindex"}},
       "the seat with this netindex, 0 when none has it",
       [](C c, A a) -> Json {
         return ToJson(c.playersController.GetIndexPlayerArrowByNetIndex(a.text));
       }},
      {"PlayersController",
       "GetIndexOtherPlayerArrowByNetIndex",
       {{ArgKind::Text, "netindex"}},
       "the first seat with another netindex, else 0",
       [](C c, A a) -> Json {
         return ToJson(c.playersController.GetIndexOtherPlayerArrowByNetIndex(a.text));
       }},
      {"PlayersController",
       "DropStatusPlayers",
       {},
       "every seat may act again",
       [](C c, A) -> Json {
         c.playersController.DropStatusPlayers();
         return {};
       }},
      {"PlayersController",
       "DropPassesPlayers",
       {},
       "clear passes when the defender is on move",
       [](C c, A) -> Json {
         c.playersController.DropPassesPlayers();
         return {};
       }},
      {"PlayersController",
       "CheckRobotTurn",
       {kSeat},
       "does the seat still play",
       [](C c, A a) -> Json {
         return ToJson(c.playersController.CheckRobotTurn(SeatAt(c, a, 0)));
       }},
      {"PlayersController",
       "MarkLeftPlayers",
       {},
       "handle seats whose online player has left",
       [](C c, A) -> Json {
         c.playersController.MarkLeftPlayers();
         return {};
       }},
      {"PlayersController",
       "AddOutOrderPlayers",
       {kSeat},
       "append the seat to outindexorder",
       [](C c, A a) -> Json {
         c.playersController.AddOutOrderPlayers(SeatAt(c, a, 0));
         return {};
       }},
      {"PlayersController",
       "CheckCountPlayersInGamePlayers",
       {},
       "the number of seats in the game",
       [](C c, A) -> Json { return ToJson(c.playersController.CheckCountPlayersInGamePlayers()); }},
      {"PlayersController",
       "GetIndexNextPlayerForRobot",
       {},
       "the first seat whose player is connected",
       [](C c, A) -> Json { return ToJson(c.playersController.GetIndexNextPlayerForRobot()); }},
      {"PlayersController",
       "CheckEndGame",
       {},
       "is the game over (fewer than two seats in it)",
       [](C c, A) -> Json { return ToJson(c.playersController.CheckEndGame()); }},
      {"PlayersController",
       "InGame",
       {kSeat},
       "is the seat still in the game",
       [](C c, A a) -> Json { return ToJson(PlayersController::InGame(SeatAt(c, a, 0))); }},

      // ---- Bots ----
      {"Logic",
       "RunLogicTurn",
       {kSeat},
       "the bot's move for the seat: the cards played",
       [](C c, A a) -> Json {
         // Stays null if the callback below is not called, which keeps that case apart from a call
         // with an empty list of cards.
         Json played = nullptr;
         // Bot moves start switched off in a new root, as the isStoped row says, so they are
         // switched on before the turn is run.
         c.logic.ActiveLogic();
         // The chosen cards come through the callback and not as a return value. It writes to a
         // local variable by reference, so it has to run before RunLogicTurn returns.
         c.logic.RunLogicTurn(
             SeatAt(c, a, 0), Logic::ActionType::TurnAI,
             [&played](const std::vector<Card>& cards) { played = ToJson(cards); });
         return played;
       }},
      {"Logic",
       "GetThrowCardsByTurnType",
       {kSeat},
       "the cards the seat may play now",
       [](C c, A a) -> Json { return ToJson(c.logic.GetThrowCardsByTurnType(SeatAt(c, a, 0))); }},
      {"Logic",
       "CheckCover",
       {kSeat},
       "can the seat beat every uncovered card at once",
       [](C c, A a) -> Json { return ToJson(c.logic.CheckCover(SeatAt(c, a, 0))); }},
      {"Logic",
       "GetReverceCard",
       {},
       "the cards the defender could transfer with now",
       [](C c, A) -> Json { return ToJson(c.logic.GetReverceCard()); }},
      {"Logic",
       "StopLogic",
       {},
       "switch bot moves off (this call's root only)",
       [](C c, A) -> Json {
         c.logic.StopLogic();
         return {};
       }},
      {"Logic",
       "ActiveLogic",
       {},
       "switch bot moves on (this call's root only)",
       [](C c, A) -> Json {
         c.logic.ActiveLogic();
         return {};
       }},
      {"Logic",
       "isStoped",
       {},
       "are bot moves off (a new root starts with them off)",
       [](C c, A) -> Json { return ToJson(c.logic.isStoped()); }},

      // ---- Scores ----
      {"ScoreController",
       "CheckConditionScorePlayers",
       {},
       "seats without cards go out and score",
       [](C c, A) -> Json {
         c.scoreController.CheckConditionScorePlayers();
         return {};
       }},
      {"ScoreController",
       "GameScoreToNetScore",
       {kSeat},
       "add the seat's game score to its experience",
       [](C c, A a) -> Json {
         c.scoreController.GameScoreToNetScore(SeatAt(c, a, 0));
         return {};
       }},
      {"ScoreController",
       "CheckDurak",
       {},
       "find the fool",
       [](C c, A) -> Json {
         c.scoreController.CheckDurak();
         return {};
       }},
      {"ScoreController",
       "PreResultatPlayerGameScore",
       {},
       "the seats in results order",
       [](C c, A) -> Json { return ToJson(c.scoreController.PreResultatPlayerGameScore()); }},
      {"ScoreController",
       "UpdateLocalListBestPlayers",
       {},
       "merge every seat into the stored best players",
       [](C c, A) -> Json {
         c.scoreController.UpdateLocalListBestPlayers(c.gameState.players.playerslist);
         return {};
       }},
      {"ScoreController",
       "GetLocalBestPlayers",
       {},
       "the stored list of best players, sorted",
       [](C c, A) -> Json { return ToJson(c.scoreController.GetLocalBestPlayers()); }},
      {"ScoreController",
       "GetPlayerByNameFromTopList",
       {kSeat},
       "the stored entry with the seat's name and type",
       [](C c, A a) -> Json {
         // The list is kept in a named local because the lookup returns a pointer, which may lead
         // into that list. It has to live until PlayerOrNull has turned the entry into JSON.
         const ScoreController::BestPlayers best = c.scoreController.GetLocalBestPlayers();
         return PlayerOrNull(ScoreController::GetPlayerByNameFromTopList(SeatAt(c, a, 0), best));
       }},
      {"ScoreController",
       "CurrentScoreToLocalplayer",
       {kSeat},
       "copy the seat's scores to the local player",
       [](C c, A a) -> Json {
         c.scoreController.CurrentScoreToLocalplayer(SeatAt(c, a, 0));
         return {};
       }},
      {"ScoreController",
       "SortBestExp",
       {{ArgKind::Seat, "seat_a"}, {ArgKind::Seat, "seat_b"}},
       "is seat_a before seat_b by experience",
       [](C c, A a) -> Json {
         // The comparer is built from the core's own config, so the answer depends on
         // indexfieldselectdefault as well as on the two seats. The second pair of parentheses
         // calls it, with numbers[0] as seat_a and numbers[1] as seat_b.
         return ToJson(ScoreController::SortBestExp(c.configSystem.indexfieldselectdefault)(
             SeatAt(c, a, 0), SeatAt(c, a, 1)));
       }},
      {"ScoreController",
       "SortBestScores",
       {{ArgKind::Seat, "seat_a"}, {ArgKind::Seat, "seat_b"}},
       "is seat_a before seat_b by score, highest first",
       [](C c, A a) -> Json {
         return ToJson(ScoreController::SortBestScores{}(SeatAt(c, a, 0), SeatAt(c, a, 1)));
       }},
      {"ScoreController",
       "SortDownBestScores",
       {{ArgKind::Seat, "seat_a"}, {ArgKind::Seat, "seat_b"}},
       "is seat_a before seat_b by score, lowest first",
       [](C c, A a) -> Json {
         return ToJson(ScoreController::SortDownBestScores{}(SeatAt(c, a, 0), SeatAt(c, a, 1)));
       }},
      {"ScoreController",
       "SortLeftOut",
       {{ArgKind::Seat, "seat_a"}, {ArgKind::Seat, "seat_b"}},
       "is seat_a before seat_b in the order of leaving",
       [](C c, A a) -> Json {
         return ToJson(ScoreController::SortLeftOut{}(SeatAt(c, a, 0), SeatAt(c, a, 1)));
       }},

      // ---- Records ----
      {"Players",
       "RemoveAll",
       {},
       "remove every seat",
       [](C c, A) -> Json {
         c.gameState.players.RemoveAll();
         return {};
       }},
      {"Players",
       "AddNew",
       {},
       "append a new seat with defaults and return it",
       [](C c, A) -> Json { return ToJson(c.gameState.players.AddNew()); }},
      {"Players",
       "Remove",
       {{ArgKind::Integer, "position"}},
       "remove the seat at this position",
       [](C c, A a) -> Json {
         c.gameState.players.Remove(a.numbers[0]);
         return {};
       }},
      {"Players",
       "Count",
       {},
       "the number of seats",
       [](C c, A) -> Json { return ToJson(c.gameState.players.Count()); }},
      {"Players",
       "At",
       {{ArgKind::Integer, "seat"}},
       "the seat, null when there is none",
       [](C c, A a) -> Json { return PlayerOrNull(c.gameState.players.At(a.numbers[0])); }},
      {"Cards",
       "TakeCardFrom",
       {kList, kCard},
       "move the card to the end of the list",
       [](C c, A a) -> Json {
         // The chosen list is the target, and the whole field is passed so that the card can be
         // taken from where it lies now. The card is a copy made by BindCard, but the list pointer
         // leads into the live state.
         a.list->TakeCardFrom(c.gameState.cardsonfield, a.cards[0]);
         return {};
       }},
      {"Cards",
       "Contains",
       {kList, {ArgKind::Integer, "cardindex"}},
       "does the list hold this cardindex",
       [](C, A a) -> Json { return ToJson(a.list->Contains(a.numbers[0])); }},
      {"Cards",
       "Empty",
       {kList},
       "is the list empty",
       [](C, A a) -> Json { return ToJson(a.list->Empty()); }},
      {"Cards",
       "Count",
       {kList},
       "the number of cards in the list",
       [](C, A a) -> Json { return ToJson(a.list->Count()); }},
      {"CardsOnField",
       "ClearAll",
       {},
       "empty every place; the table keeps one empty line",
       [](C c, A) -> Json {
         c.gameState.cardsonfield.ClearAll();
         return {};
       }},
      {"CardsOnField",
       "ClearCardsPlayers",
       {},
       "remove every hand",
       [](C c, A) -> Json {
         c.gameState.cardsonfield.ClearCardsPlayers();
         return {};
       }},
      {"CardsOnField",
       "PrepareFieldlist",
       {},
       "the table becomes one empty attack line",
       [](C c, A) -> Json {
         c.gameState.cardsonfield.PrepareFieldlist();
         return {};
       }},
      {"CardsOnField",
       "AddFieldlistLine",
       {},
       "append an empty line to the table",
       [](C c, A) -> Json {
         c.gameState.cardsonfield.AddFieldlistLine();
         return {};
       }},
      {"CardsOnField",
       "GetAnyListWhereCard",
       {{ArgKind::Integer, "cardindex"}},
       "the list holding this cardindex, or null",
       [](C c, A a) -> Json {
         // Only cardindex is filled in, as the search goes by that number. The parameter is an
         // Integer and not a Card, because BindCard would refuse an index that lies nowhere, while
         // this row answers null for it.
         Card probe;
         probe.cardindex = a.numbers[0];
         return CardsOrNull(c.gameState.cardsonfield.GetAnyListWhereCard(probe));
       }},
      {"CardsOnField",
       "Hand",
       {{ArgKind::Integer, "seat"}},
       "the seat's hand, null when none",
       [](C c, A a) -> Json { return CardsOrNull(c.gameState.cardsonfield.Hand(a.numbers[0])); }},
      {"CardsOnField",
       "HandCount",
       {{ArgKind::Integer, "seat"}},
       "the cards in the seat's hand, 0 if no hand",
       [](C c, A a) -> Json { return ToJson(c.gameState.cardsonfield.HandCount(a.numbers[0])); }},
      {"CardsOnField",
       "Line",
       {{ArgKind::Integer, "index"}},
       "the table line, null when none",
       [](C c, A a) -> Json { return CardsOrNull(c.gameState.cardsonfield.Line(a.numbers[0])); }},
      {"CardsOnField",
       "TrumpSuit",
       {},
       "the trump suit, -1 for none",
       [](C c, A) -> Json { return ToJson(c.gameState.cardsonfield.TrumpSuit()); }},
      {"CardsOnField",
       "IsTrump",
       {kCard},
       "is the card a trump",
       [](C c, A a) -> Json { return ToJson(c.gameState.cardsonfield.IsTrump(a.cards[0])); }},
      {"GameSettings",
       "MaxCardsDeck",
       {},
       "the deck size",
       [](C c, A) -> Json { return ToJson(c.gameState.gameSettings.MaxCardsDeck()); }},
      {"GameSettings",
       "MaxPlayers",
       {},
       "the number of seats",
       [](C c, A) -> Json { return ToJson(c.gameState.gameSettings.MaxPlayers()); }},
      {"GameSettings",
       "CountTimer",
       {},
       "the turn time in seconds, 0 for none",
       [](C c, A) -> Json { return ToJson(c.gameState.gameSettings.CountTimer()); }},
      {"Card",
       "Make",
       {{ArgKind::Integer, "rank", 2, 14}, {ArgKind::Integer, "suit", 0, 3}},
       "the card of this rank and suit",
       [](C, A a) -> Json { return ToJson(Card::Make(a.numbers[0], a.numbers[1])); }},
      {"Card", "Blank", {}, "the blank card", [](C, A) -> Json { return ToJson(Card::Blank()); }},
      {"Card",
       "IsBlank",
       {kCard},
       "is the card blank",
       [](C, A a) -> Json { return ToJson(a.cards[0].IsBlank()); }},

      // ---- Turn steps ----
      {"turn",
       "PrepareFirstTurn",
       {},
       "a fresh deal with roles; next step turnplayers",
       [](C c, A) -> Json {
         turn::PrepareFirstTurn(c);
         return {};
       }},
      {"turn",
       "PlayCards",
       {kSeat, kCards},
       "the seat plays the cards",
       [](C c, A a) -> Json {
         turn::PlayCards(c, SeatAt(c, a, 0), a.cards);
         return {};
       }},
      {"turn",
       "Transfer",
       {kSeat, kCards},
       "the defender transfers with the cards",
       [](C c, A a) -> Json {
         turn::Transfer(c, SeatAt(c, a, 0), a.cards);
         return {};
       }},
      {"turn",
       "Pass",
       {},
       "the seat on move passes (or leads a card)",
       [](C c, A) -> Json {
         turn::Pass(c);
         return {};
       }},
      {"turn",
       "Take",
       {},
       "the seat on move takes the table",
       [](C c, A) -> Json {
         turn::Take(c);
         return {};
       }},
      {"turn",
       "TimeOut",
       {},
       "the turn time ran out",
       [](C c, A) -> Json {
         turn::TimeOut(c);
         return {};
       }},
      {"turn",
       "SetTurn",
       {},
       "after an action: move on, add the cover line",
       [](C c, A) -> Json {
         turn::SetTurn(c);
         return {};
       }},
      {"turn",
       "EndCircle",
       {},
       "the endcircle step",
       [](C c, A) -> Json {
         turn::EndCircle(c);
         return {};
       }},
      {"turn",
       "DealCards",
       {},
       "the dealcards step (no repetition history)",
       [](C c, A) -> Json {
         // The row has no parameters, so there is no history to hand over and the step gets a null
         // pointer in its place.
         turn::DealCards(c, nullptr);
         return {};
       }},
      {"turn",
       "PrepareCards",
       {},
       "the preparecards step",
       [](C c, A) -> Json {
         turn::PrepareCards(c);
         return {};
       }},
      {"setup",
       "ResetCounters",
       {},
       "clear the counters of the previous game",
       [](C c, A) -> Json {
         setup::ResetCounters(c);
         return {};
       }},
      {"setup",
       "PrepareGame",
       {},
       "seats and first deal for the state's settings",
       [](C c, A) -> Json {
         setup::PrepareGame(c);
         return {};
       }},
  };
}

// Parses one token and checks it against the parameter's range, both ends included. The value is
// written only on success. On failure the error text is set, so the error pointer must not be
// null. For the rank of Make, 14 passes and 15 gives "rank must lie in 2..14, got 15".
bool BindInteger(const Param& param, const std::string& token, int32_t& value, std::string* error) {
  const std::optional<int32_t> parsed = ParseInt32(token);
  if (!parsed) {
    *error = std::string(param.name) + " must be an integer, got " + Quote(token);
    return false;
  }
  if (*parsed < param.min || *parsed > param.max) {
    *error = std::string(param.name) + " must lie in " + std::to_string(param.min) + ".." +
             std::to_string(param.max) + ", got " + token;
    return false;
  }
  value = *parsed;
  return true;
}

// Turns a cardindex into the card the state holds under it. The token must pass BindInteger and
// then be found by GetCard, so a valid number can still fail here. A copy goes to the end of the
// cards, which keeps them in token order: Beats relies on cards[0] being the played card and
// cards[1] the attack card. An index given twice is added twice.
bool BindCard(const Param& param, CoreController& core, const std::string& token,
              std::vector<Card>& cards, std::string* error) {
  int32_t index = 0;
  if (!BindInteger(param, token, index, error)) return false;
  const std::optional<Card> card = core.cardsController.GetCard(index);
  if (!card) {
    *error = "card " + token + " lies nowhere in the state";
    return false;
  }
  cards.push_back(*card);
  return true;
}

// Resolves a list name to a pointer into the live field, or null when nothing fits. The names deck
// and beatoff must match exactly; the others are a prefix and an index. For hand:2 the five
// characters of the prefix are cut off, 2 is parsed and Hand(2) is returned, while line:0 goes to
// Line(0) in the same way.
Cards* FindList(CardsOnField& field, const std::string& token) {
  if (token == "deck") return &field.deck;
  if (token == "beatoff") return &field.beatoff;
  for (auto [prefix, hand] : {std::pair{"hand:", true}, std::pair{"line:", false}}) {
    const std::string_view text(token);
    if (!text.starts_with(prefix)) continue;
    const std::optional<int32_t> index = ParseInt32(text.substr(std::string_view(prefix).size()));
    // The prefix fitted but no index follows, as in hand:x. The other prefix cannot fit any more,
    // so the search ends here.
    if (!index) return nullptr;
    return hand ? field.Hand(*index) : field.Line(*index);
  }
  return nullptr;
}

// Stores one token by the kind of its parameter. Seats and integers go to the numbers and cards to
// the cards, each in token order. Text and list have a single slot each, so a row can use at most
// one of either: a second would overwrite the first.
bool BindOne(const Param& param, CoreController& core, const std::string& token, StepArgs& args,
             std::string* error) {
  switch (param.kind) {
  case ArgKind::Seat: {
    int32_t seat = 0;
    if (!BindInteger(param, token, seat, error)) return false;
    // The limit is the number of seats in the state at hand. With two seats, 0 and 1 pass, and 2
    // gives "seat 2 does not exist: the state has 2 seats".
    const int32_t seats = core.gameState.players.Count();
    if (seat < 0 || seat >= seats) {
      *error = "seat " + token + " does not exist: the state has " + std::to_string(seats) +
               " seat" + (seats == 1 ? "" : "s");
      return false;
    }
    args.numbers.push_back(seat);
    return true;
  }
  case ArgKind::Integer: {
    int32_t value = 0;
    if (!BindInteger(param, token, value, error)) return false;
    args.numbers.push_back(value);
    return true;
  }
  case ArgKind::Card:
  case ArgKind::Cards:
    // Both kinds bind one card per token. The repetition that makes Cards a list lies in BindArgs,
    // which comes back here with the same parameter.
    return BindCard(param, core, token, args.cards, error);
  case ArgKind::Text:
    args.text = token;
    return true;
  case ArgKind::List:
    args.list = FindList(core.gameState.cardsonfield, token);
    if (!args.list) {
      *error = "no card list " + Quote(token) + " in the state (deck, beatoff, hand:N, line:N)";
      return false;
    }
    return true;
  }
  return false;
}

} // namespace

// Builds the table on the first call and keeps it for the rest of the program. The span and the
// pointers from FindOperation lead into this one vector, so they stay valid; that holds because it
// is const and cannot grow.
std::span<const Operation> Operations() {
  static const std::vector<Operation> operations = BuildOperations();
  return operations;
}

// Finds a row by its qualified or its bare name, matched exactly. A qualified match wins at once.
// A bare name counts only if a single row has it: Beats is found that way, but Count belongs to
// both Players and Cards, so it gives null and an error listing the two qualified names. The error
// is written only on failure and must then point to a string.
const Operation* FindOperation(std::string_view op, std::string* error) {
  std::vector<const Operation*> matches;
  for (const Operation& candidate : Operations()) {
    if (candidate.QualifiedName() == op) return &candidate;
    if (op == candidate.name) matches.push_back(&candidate);
  }
  if (matches.size() == 1) return matches.front();
  if (matches.empty()) {
    *error = "unknown operation " + Quote(op) + " (durak-sim step --help lists them)";
  } else {
    *error = "operation " + Quote(op) + " is ambiguous:";
    for (const Operation* match : matches) {
      *error += ' ';
      *error += match->QualifiedName();
    }
  }
  return nullptr;
}

// Checks the number of tokens, then binds them in order. The args should come in empty, since
// values are appended and the lambdas read them by position. After a failure they may hold the
// tokens bound so far and must not be used. Seats, cards and lists are looked up in the core as it
// is now, so the operation must run on the same core before its state changes.
bool BindArgs(const Operation& op, CoreController& core, std::span<const std::string> tokens,
              StepArgs& args, std::string* error) {
  // Only a closing Cards parameter takes any number of tokens, even none, so RankOnTable passes
  // without cards. The test for an empty parameter list must come first, as back() on it is
  // undefined.
  const bool variadic = !op.params.empty() && op.params.back().kind == ArgKind::Cards;
  const size_t fixed = op.params.size() - (variadic ? 1 : 0);
  // SetThrowCardsByTurnType has two parameters, the last of them Cards, so fixed is 1: no tokens
  // at all fail, while one or more pass this check. For Beats fixed is 2 and exactly two tokens
  // pass, which is what lets its lambda read cards[1].
  if (tokens.size() < fixed || (!variadic && tokens.size() > fixed)) {
    const std::string synopsis = Synopsis(op);
    *error = std::string(op.name) + " takes " + (variadic ? "at least " : "") +
             std::to_string(fixed) + " argument" + (fixed == 1 ? "" : "s") +
             (synopsis.empty() ? "" : " (" + synopsis + ")") + ", got " +
             std::to_string(tokens.size());
    return false;
  }
  for (size_t i = 0; i < tokens.size(); ++i) {
    // Tokens past the last parameter all go to it: for 0 12 13 on SetThrowCardsByTurnType, i = 2
    // gives min(2, 1) = 1, the Cards parameter again. Without parameters size() - 1 would wrap
    // round, but then the check above has let no tokens through and the loop does not run.
    const Param& param = op.params[std::min(i, op.params.size() - 1)];
    if (!BindOne(param, core, tokens[i], args, error)) return false;
  }
  return true;
}

// Joins the parameter names with spaces and marks Cards with dots, so a seat and cards become
// "seat card...". Without parameters the result is empty, and BindArgs then leaves the brackets
// out of its error.
std::string Synopsis(const Operation& op) {
  std::string text;
  for (const Param& param : op.params) {
    if (!text.empty()) text += ' ';
    text += param.name;
    if (param.kind == ArgKind::Cards) text += "...";
  }
  return text;
}

} // namespace durak::sim
