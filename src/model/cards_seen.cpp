/*
 * Sorts each finished round's table cards into the discards or the taker's list, and so must run
 * while they still lie on the table.
 */
#include "model/cards_seen.h"

#include <algorithm>

#include "model/enums.h"

namespace durak {

void CardsSeen::Clear() {
  discarded_.clear();
  taken_.clear();
}

const std::vector<Card>& CardsSeen::TakenBy(int32_t seat) const {
  static const std::vector<Card> kNone;
  // Seats past the highest taker so far have no list, so they share one empty one.
  return seat >= 0 && seat < static_cast<int32_t>(taken_.size()) ? taken_[seat] : kNone;
}

void CardsSeen::RoundEnds(const GameState& state) {
  const std::vector<Cards>& table = state.cardsonfield.fieldlist;
  auto onTable = [&table](const Card& card) {
    return std::any_of(table.begin(), table.end(),
                       [&card](const Cards& line) { return line.Contains(card.cardindex); });
  };
  // Goes before the insert below, which would otherwise lose the cards just taken, as they are
  // still on the table.
  for (std::vector<Card>& cards : taken_)
    std::erase_if(cards, onTable);

  int32_t taker = -1;
  for (const Player& player : state.players.playerslist) {
    if (player.datagamescore.turntype == PlayerTurnType::Cover &&
        player.datagamescore.turnevent == PlayerTurnEvent::Trick) {
      taker = player.dataplayer.playerindex;
    }
  }
  std::vector<Card>* into = &discarded_;
  if (taker >= 0 && state.cardsonfield.Hand(taker)) {
    // A first taker at seat 2 makes three lists, 0 and 1 empty; resizing may move them, so `into`
    // is set afterwards.
    if (taker >= static_cast<int32_t>(taken_.size())) taken_.resize(taker + 1);
    into = &taken_[taker];
  }
  for (const Cards& line : table)
    into->insert(into->end(), line.cardslist.begin(), line.cardslist.end());
}

} // namespace durak
