// durak-deal-v1 against values computed independently (Python's hashlib and hmac), so the
// algorithm written in the README is the one the code runs; and the verdicts on tampered games.

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "deal/fair_deal.h"
#include "model/cards_controller.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "model/turn_steps.h"

namespace durak::fairdeal {
namespace {

// Checks the deal layer by layer from one fixed seed, whose bytes count up from 0. The first tests
// pin the commitment, the message and the numbers drawn from the stream, then the deck order those
// numbers give, then the hex forms that are accepted. The last test deals whole games with the
// same seed, expects Verify to reproduce each one, and expects a refusal once the seed, the cards
// or a client seed has been changed.
Seed Counting() {
  Seed seed{};
  std::iota(seed.begin(), seed.end(), uint8_t{0});
  return seed;
}

const std::vector<std::string> kSeeds = {"0123456789abcdef0123456789abcdef", ""};

TEST(FairDealStream, KnownAnswers) {
  EXPECT_EQ(Commitment(Counting()),
            "630dcd2966c4336691125448bbb25b4ff412a49c732db2c8abc1b8581bd710dd");
  EXPECT_EQ(Message("42", kSeeds), "durak-deal-v1|42|0123456789abcdef0123456789abcdef|");
  Stream stream(Counting(), Message("42", kSeeds));
  // The first two blocks: HMAC-SHA256 over M + "|0", then M + "|1", 8 bytes at a time.
  for (uint64_t expected :
       {18196413166272690293ull, 16439590757724604491ull, 17800768428844732046ull,
        1013609996770403903ull, 16180049441232705382ull}) {
    // Four draws use up the 32 bytes of one block, so the fifth value comes from the second block
    // and fails if the block counter does not advance.
    EXPECT_EQ(stream.Next(), expected);
  }
}

TEST(FairDealStream, FisherYatesOverTheUnshuffledDeck) {
  CoreController core;
  core.gameState.gameSettings.indexmaxcardsindeck = 2; // 36 cards
  // The stream must be in place before PrepareDeck, which shuffles with the core's random source.
  core.SetRandom(std::make_unique<Stream>(Counting(), Message("42", kSeeds)));
  core.cardsController.PrepareDeck(CardsController::Shuffle::Uniform);
  const std::vector<int32_t> positions = {9,  3,  19, 22, 12, 18, 23, 15, 7, 33, 30, 14,
                                          26, 1,  16, 31, 28, 27, 25, 29, 8, 24, 4,  11,
                                          35, 13, 0,  20, 32, 17, 34, 6,  2, 10, 21, 5};
  const std::vector<Card>& deck = core.gameState.cardsonfield.deck.cardslist;
  // Fatal on a mismatch, because the loop below indexes positions by the deck's size.
  ASSERT_EQ(deck.size(), positions.size());
  for (size_t i = 0; i < deck.size(); ++i) {
    // The first entry, 9, gives rank 6 + 0 and suit 1; the entry 35 gives rank 6 + 8 = 14 and suit
    // 3.
    const int32_t p = positions[i]; // in the unshuffled deck: suit by suit, rank 6 up
    EXPECT_EQ(deck[i], Card::Make(6 + p % 9, p / 9)) << i;
  }
}

TEST(FairDealStream, SeedsAndClientSeedsAreLowercaseHex) {
  EXPECT_EQ(Hex(Counting()), "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
  EXPECT_EQ(SeedFromHex(Hex(Counting())), Counting());
  EXPECT_EQ(SeedFromHex("00"), std::nullopt);
  // The length is right here, so it is the upper case alone that gets the string refused.
  EXPECT_EQ(SeedFromHex(std::string(64, 'A')), std::nullopt);
  EXPECT_TRUE(IsClientSeed(kSeeds[0]));
  for (const char* bad : {"", "0123456789ABCDEF0123456789abcdef", "0123456789abcdef", "xyz"})
    EXPECT_FALSE(IsClientSeed(bad)) << bad;
}

// A game of `seats` as the server deals it, with every state's record filled in.
GameState Dealt(int32_t seats, int32_t trumpcount, int32_t deckIndex) {
  CoreController core;
  GameState& state = core.gameState;
  state.gameSettings.indexgametype = GameType::Net;
  // The setting is an index that starts at two players, so 4 seats are stored as 2.
  state.gameSettings.indexmaxplayers = seats - 2;
  state.gameSettings.indexmaxcardsindeck = deckIndex;
  state.gameSettings.trumpcount = trumpcount;
  for (int32_t seat = 0; seat < seats; ++seat) {
    Player& player = state.players.AddNew();
    player.dataplayer.playerindex = seat;
    player.dataplayer.playertype = PlayerType::Online;
    state.gameTurn.fairdeal.clientseeds.push_back(seat % 2 ? "" : kSeeds[0]);
  }
  // Differs for each combination the test deals: 4 seats with trumpcount 1 give "141".
  state.gameTurn.netindex = std::to_string(100 + seats * 10 + trumpcount);
  state.gameTurn.fairdeal.algorithm = std::string(kAlgorithm);
  state.gameTurn.fairdeal.commitment = Commitment(Counting());
  state.gameTurn.fairdeal.serverseed = Hex(Counting());
  Deal(core, Counting());
  state.gameTurn.gameturnindex = 1;
  // state refers into the local core, so returning by value copies the game out before core is
  // destroyed.
  return state;
}

TEST(FairDealVerify, TheDealAndTamperedOnes) {
  for (int32_t seats : {2, 4, 6}) {
    for (int32_t trumpcount : {0, 1, 2}) {
      const GameState deal = Dealt(seats, trumpcount, seats == 6 ? 6 : 2);
      const Verdict honest = Verify(deal);
      // The message is evaluated only when the check fails, so fault is not read for a verified
      // deal.
      EXPECT_TRUE(honest.Verified()) << seats << "/" << trumpcount << ": " << *honest.fault;
      EXPECT_TRUE(SameDeal(honest.deal, deal));

      struct Tamper {
        const char* name;
        void (*change)(GameState&);
        // What the verdict must still report about the commitment although the game is refused:
        // false when the server seed was changed, true when only the deal or its other inputs
        // were.
        bool commitmentMatches;
      };
      const Tamper tampers[] = {
          {"another server seed", [](GameState& s) { s.gameTurn.fairdeal.serverseed.back() ^= 1; },
           false},
          {"no server seed", [](GameState& s) { s.gameTurn.fairdeal.serverseed.clear(); }, false},
          {"two cards of the deal swapped",
           [](GameState& s) {
             auto& hands = s.cardsonfield.cardshandlist;
             // Copied out first, because the next Rewrite overwrites this card.
             const Card first = hands[0].cardslist.front();
             hands[0].cardslist.Rewrite(
                 [&](std::vector<Card>& cards) { cards.front() = hands[1].cardslist.front(); });
             hands[1].cardslist.Rewrite([&](std::vector<Card>& cards) { cards.front() = first; });
           },
           true},
          {"another client seed",
           [](GameState& s) { s.gameTurn.fairdeal.clientseeds[1] = std::string(32, 'f'); }, true},
      };
      for (const Tamper& t : tampers) {
        // Each change starts from a fresh copy of the honest deal, so changes do not add up.
        GameState tampered = deal;
        t.change(tampered);
        const Verdict verdict = Verify(tampered);
        EXPECT_FALSE(verdict.Verified()) << t.name << " " << seats << "/" << trumpcount;
        EXPECT_EQ(verdict.commitmentMatches, t.commitmentMatches) << t.name;
      }
    }
  }
}

} // namespace
} // namespace durak::fairdeal
