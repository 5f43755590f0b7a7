/*
 * Gathers evidence of an online deal while the game runs and judges it once the finished state is
 * there. Begin stores this device's seed and clears what an earlier game left; Seen then keeps the
 * earliest commitment, trump and deal; Check holds them against the finished record and against
 * the deal that fairdeal::Verify recomputes. Without Begin, Seen keeps nothing and Check gives no
 * verdict.
 */
#include "online/fair_deal_check.h"

#include <algorithm>

#include "deal/fair_deal.h"

namespace durak {

namespace {

// Sorted by cardindex, so two hands compare equal whatever order their cards lie in; a seat
// without a hand gives an empty list.
std::vector<Card> SortedHand(const GameState& state, int32_t seat) {
  const Cards* hand = state.cardsonfield.Hand(seat);
  std::vector<Card> cards = hand ? hand->cardslist.Items() : std::vector<Card>{};
  std::sort(cards.begin(), cards.end(),
            [](const Card& a, const Card& b) { return a.cardindex < b.cardindex; });
  return cards;
}

} // namespace

void FairDealCheck::Begin(std::string clientseed) {
  *this = FairDealCheck{};
  clientseed_ = std::move(clientseed);
  begun_ = true;
}

void FairDealCheck::Seen(const GameState& state) {
  if (!begun_) return;
  if (commitment_.empty()) commitment_ = state.gameTurn.fairdeal.commitment;
  // Joining at turn 3 records the trump but no deal, and Check then leaves out the comparison of
  // hands.
  if (firstTrump_ || state.gameTurn.gameturnindex < 1) return;
  firstTrump_ = state.cardsonfield.trump;
  // A later first state may already have moved the cards of the deal.
  if (state.gameTurn.gameturnindex == 1) firstDeal_ = state;
}

std::optional<bool> FairDealCheck::Check(const GameState& finished, int32_t seat,
                                         std::string* why) const {
  if (!begun_) return std::nullopt;
  auto fail = [why](std::string reason) {
    if (why) *why = std::move(reason);
    return false;
  };
  const FairDeal& record = finished.gameTurn.fairdeal;
  if (commitment_.empty() || record.commitment != commitment_)
    return fail("the commitment is not the one given at the start");
  const auto at = static_cast<size_t>(seat);
  // The range test comes before the indexing, so a seat of -1 fails here and reads nothing.
  if (seat < 0 || at >= record.clientseeds.size() || record.clientseeds[at] != clientseed_)
    return fail("this device's seed is not in the deal");
  const fairdeal::Verdict verdict = fairdeal::Verify(finished);
  if (!verdict.commitmentMatches) return fail("the revealed seed does not match the commitment");
  if (verdict.fault) return fail(*verdict.fault);
  if (firstTrump_ && *firstTrump_ != verdict.deal.cardsonfield.trump)
    return fail("the trump dealt is not the one the seed gives");
  if (firstDeal_ && SortedHand(*firstDeal_, seat) != SortedHand(verdict.deal, seat))
    return fail("the hand dealt is not the one the seed gives");
  return true;
}

} // namespace durak
