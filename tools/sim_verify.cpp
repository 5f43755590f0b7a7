/*
 * Checks a finished game's first deal against its revealed seed and reports the outcome as one
 * line of JSON. RunVerifyDeal reads the state from standard input, hands it to fairdeal::Verify,
 * and sets the record found in the state beside the verdict and the recomputed deal. A deal that
 * fails the check still gets its full report; the exit code alone separates it from one that
 * passes.
 */
#include "tools/sim_verify.h"

#include <istream>
#include <iterator>
#include <ostream>

#include "base/json.h"
#include "deal/fair_deal.h"
#include "tools/sim_cli.h"

namespace durak::sim {

namespace {

constexpr const char* kVerifyContext = "durak-sim verify-deal";
constexpr int kExitNotVerified = 1;

void PrintVerifyHelp(std::ostream& out) {
  out << "Usage: durak-sim verify-deal < finished-game.json\n\n"
         "Reads the state of a finished online game (as the server sends it once the game is\n"
         "over) and prints one line of JSON: whether SHA-256 of the revealed server seed is the\n"
         "commitment, whether the game's trump agrees with the deal, and the whole first deal\n"
         "recomputed by durak-deal-v1 (every hand, the deck from its top, the trump). Given the\n"
         "state of the deal itself, every card must be where the seed puts it.\n"
         "Exit status: 0 verified, 1 not verified, 2 input that is not a game state.\n";
}

} // namespace

int RunVerifyDeal(std::span<const std::string> args, std::istream& in, std::ostream& out,
                  std::ostream& err) {
  // The first word decides: the body returns in both cases, so the loop never reaches a second
  // word.
  for (const std::string& word : args) {
    if (word == "--help" || word == "-h") {
      PrintVerifyHelp(out);
      return kExitOk;
    }
    return FailBadInput(err, kVerifyContext, "unexpected argument " + Quote(word));
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  GameState state;
  if (!json::FromText(text, state)) {
    return FailBadInput(err, kVerifyContext, "standard input is not a game state");
  }
  const fairdeal::Verdict verdict = fairdeal::Verify(state);
  // A reference into state, so these four fields repeat what the input claims; the verdict fields
  // below are what was worked out from it.
  const FairDeal& record = state.gameTurn.fairdeal;
  json::Json report = json::Json::object();
  report["algorithm"] = record.algorithm;
  report["commitment"] = record.commitment;
  report["serverseed"] = record.serverseed;
  report["clientseeds"] = json::ToJson(record.clientseeds);
  report["commitmentmatches"] = verdict.commitmentMatches;
  report["verified"] = verdict.Verified();
  report["fault"] = verdict.fault ? json::Json(*verdict.fault) : json::Json(nullptr);
  // An empty fault compares unequal to the text, so a deal without fault is reported too. The test
  // relies on the exact wording, so changing that message in the verifier would change which
  // reports carry a deal.
  if (verdict.fault != "no server seed revealed" &&
      verdict.deal.cardsonfield.cardshandlist.size() > 0) {
    const CardsOnField& dealt = verdict.deal.cardsonfield;
    json::Json deal = json::Json::object();
    deal["hands"] = json::ToJson(dealt.cardshandlist);
    deal["deck"] = json::ToJson(dealt.deck);
    deal["trump"] = json::ToJson(dealt.trump);
    deal["secondtrump"] = json::ToJson(dealt.secondtrump);
    deal["playerturnindex"] = verdict.deal.gameTurn.playerturnindex;
    report["deal"] = std::move(deal);
  }
  out << report.dump() << '\n';
  return verdict.Verified() ? kExitOk : kExitNotVerified;
}

} // namespace durak::sim
