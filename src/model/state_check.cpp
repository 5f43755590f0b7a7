/*
 * Searches a game state for its first inconsistency and returns it as text, or nullopt when it
 * finds none. The checks run from settings to seats, turn data, hands and table lines, and end
 * with the cards themselves. Every pile goes through the same `place` lambda, whose two bitsets
 * span the whole state, so a card is caught when it appears twice, whether in one pile or in two.
 */
#include "model/state_check.h"

#include <bitset>

#include "model/settings_rules.h"

namespace durak {

namespace {

constexpr int32_t kMaxSeats = settings_rules::kMaxPlayers;

std::optional<std::string> CardFault(const Card& card, const std::string& where) {
  // The index must agree with suit and rank: suit 2 with rank 14 gives 2 * 13 + 14 - 2 = 38. Valid
  // cards therefore cover exactly 0 to 51.
  if (card.suit < 0 || card.suit > 3 || card.rank < 2 || card.rank > 14 ||
      card.cardindex != card.suit * 13 + card.rank - 2) {
    return "invalid card " + std::to_string(card.cardindex) + " in " + where;
  }
  return std::nullopt;
}

// -1 is "not set" (a fresh game sets the turn seats to -1 before the first deal).
bool SeatOk(int32_t seat, int32_t seats) {
  // With no seats at all, 0 is accepted as well as -1.
  return seat == -1 || (seat >= 0 && seat < seats) || (seats == 0 && seat == 0);
}

} // namespace

std::optional<std::string> FindStateFault(const GameState& state) {
  const GameSettings& settings = state.gameSettings;
  if (settings.indexmaxcardsindeck < 0 ||
      settings.indexmaxcardsindeck >= static_cast<int32_t>(tables::arraycountcards.size())) {
    return "indexmaxcardsindeck out of range";
  }
  if (settings.indexmaxplayers < 0 ||
      settings.indexmaxplayers > kMaxSeats - tables::offsetindexplayer) {
    return "indexmaxplayers out of range";
  }
  // These bounds are wider than those of settings_rules: a hand size of 0 or 52 passes here.
  if (settings.maxcardsinhand < 0 || settings.maxcardsinhand > 52 ||
      settings.maxcardsdistribution < 0 || settings.maxcardsdistribution > 52) {
    return "hand sizes out of range";
  }

  const int32_t seats = state.players.Count();
  if (seats > kMaxSeats) return "more than " + std::to_string(kMaxSeats) + " seats";
  for (int32_t seat = 0; seat < seats; ++seat) {
    // A seat's playerindex must equal its position in the list, so that either one can be used to
    // find the player.
    if (state.players.playerslist[seat].dataplayer.playerindex != seat) {
      return "seat " + std::to_string(seat) + " has playerindex " +
             std::to_string(state.players.playerslist[seat].dataplayer.playerindex);
    }
  }

  const GameTurn& turn = state.gameTurn;
  if (!SeatOk(turn.playerturnindex, seats) || !SeatOk(turn.playerlastturnindex, seats) ||
      !SeatOk(turn.playerfirstturnindex, seats) || !SeatOk(turn.playerinfoolindex, seats)) {
    return "a seat of gameTurn is out of range";
  }
  for (int32_t seat : turn.gameHistory.outindexorder) {
    if (seat < 0 || seat >= seats) return "outindexorder holds a seat out of range";
  }

  const CardsOnField& field = state.cardsonfield;
  const auto hands = static_cast<int32_t>(field.cardshandlist.size());
  // A state without any hands passes; once there are hands, each seat must have one.
  if (hands != 0 && hands != seats) return "the number of hands differs from the number of seats";
  const auto lines = static_cast<int32_t>(field.fieldlist.size());
  // The line positions are checked only when the table has lines.
  if (lines > 0 && (field.throwline < 0 || field.throwline >= lines || field.coverline < 0)) {
    return "throwline or coverline out of range";
  }

  std::bitset<52> seen;
  // Hidden cards are tracked by their own number, apart from the real ones, so a masked state
  // passes as long as each number occurs once.
  std::bitset<Card::kHiddenCount> hidden;
  auto place = [&](const Cards& cards, const std::string& where) -> std::optional<std::string> {
    for (const Card& card : cards.cardslist) {
      if (card.IsHidden()) {
        const int32_t number = card.cardindex - Card::kHiddenIndex;
        // The upper bound is tested before the number reaches the bitset, whose test() throws when
        // out of range. Comparing with Card::Hidden(number) also rejects a card whose other fields
        // do not match its index.
        if (number >= Card::kHiddenCount || !(card == Card::Hidden(number))) {
          return "invalid hidden card " + std::to_string(card.cardindex) + " in " + where;
        }
        if (hidden.test(number)) {
          return "hidden card " + std::to_string(card.cardindex) + " lies in two places";
        }
        hidden.set(number);
        continue;
      }
      // CardFault has to come first, since it guarantees an index of 0 to 51 for the bitset.
      if (auto fault = CardFault(card, where)) return fault;
      if (seen.test(card.cardindex)) {
        return "card " + std::to_string(card.cardindex) + " lies in two places";
      }
      seen.set(card.cardindex);
    }
    return std::nullopt;
  };
  if (auto fault = place(field.deck, "deck")) return fault;
  if (auto fault = place(field.beatoff, "beatoff")) return fault;
  for (int32_t i = 0; i < hands; ++i) {
    if (auto fault = place(field.cardshandlist[i], "hand " + std::to_string(i))) return fault;
  }
  for (int32_t i = 0; i < lines; ++i) {
    if (auto fault = place(field.fieldlist[i], "line " + std::to_string(i))) return fault;
  }
  // The trumps are checked only for being valid cards and do not go through `place`: a trump also
  // lies in the deck and would be reported as a duplicate. Unset, blank and hidden trumps are
  // skipped.
  for (const auto* trump : {&field.trump, &field.secondtrump}) {
    if (*trump && !(*trump)->IsBlank() && !(*trump)->IsHidden()) {
      if (auto fault = CardFault(**trump, "trump")) return fault;
    }
  }
  return std::nullopt;
}

} // namespace durak
