/*
 * Derives a first deal from a server seed and the seats' own seeds, and checks a played state by
 * deriving it again. Deal installs a Stream keyed with the server seed as the core's random
 * source, so the shuffle draws from HMAC output. Verify decodes the recorded seed, hashes it for
 * the commitment, replays Deal on a copy of the state and compares the results. Both depend on the
 * exact text from Message and on the order of the draws: changing either gives different cards for
 * the same seeds.
 */
#include "deal/fair_deal.h"

#include <sodium.h>

#include <algorithm>
#include <memory>

#include "model/cards_controller.h"
#include "model/enums.h"
#include "model/game_setup.h"
#include "model/turn_steps.h"

namespace durak::fairdeal {

namespace {

// Uppercase letters give -1 like any other character. Client seeds enter the message as text, so
// accepting both "A" and "a" would let one value have two spellings and two deals.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool LowerHex(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return HexDigit(c) >= 0; });
}

// Works on a copy, ordered by card index, so that two hands holding the same cards compare equal
// however they are arranged. A null pointer counts as an empty hand.
std::vector<Card> Sorted(const Cards* cards) {
  std::vector<Card> list = cards ? cards->cardslist.Items() : std::vector<Card>{};
  std::sort(list.begin(), list.end(),
            [](const Card& a, const Card& b) { return a.cardindex < b.cardindex; });
  return list;
}

} // namespace

std::string Hex(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (uint8_t byte : bytes) {
    // The high half comes first: 0x9f gives "9f", which SeedFromHex reads back as 9 * 16 + 15 =
    // 159.
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

std::optional<Seed> SeedFromHex(std::string_view hex) {
  // Length and digits are checked before decoding, so the loop below never reads past the text and
  // never sees a -1 from HexDigit.
  if (hex.size() != kSeedBytes * 2 || !LowerHex(hex)) return std::nullopt;
  Seed seed{};
  for (size_t i = 0; i < kSeedBytes; ++i)
    seed[i] = static_cast<uint8_t>(HexDigit(hex[2 * i]) * 16 + HexDigit(hex[2 * i + 1]));
  return seed;
}

bool IsClientSeed(std::string_view seed) {
  return seed.size() == kClientSeedChars && LowerHex(seed);
}

std::string NewClientSeed() {
  // The generator sets itself up before its first bytes (in the browser it takes them from the
  // page's crypto.getRandomValues, which nothing else tells it of).
  static const bool ready = (randombytes_stir(), true);
  (void)ready;
  std::array<uint8_t, kClientSeedChars / 2> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  return Hex(bytes);
}

std::string Commitment(const Seed& serverseed) {
  std::array<uint8_t, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(digest.data(), serverseed.data(), serverseed.size());
  return Hex(digest);
}

std::string Message(std::string_view gameid, const std::vector<std::string>& clientseeds) {
  std::string message(kAlgorithm);
  message += '|';
  message += gameid;
  // The order of the list counts: the same seeds with two seats swapped make another message, and
  // so another stream.
  for (const std::string& seed : clientseeds) {
    message += '|';
    message += seed;
  }
  return message;
}

Stream::Stream(const Seed& serverseed, std::string message)
    : key_(serverseed), message_(std::move(message)) {}

void Stream::Refill() {
  // The counter is part of the hashed text and grows after use: the first block hashes the message
  // with "|0", the next with "|1".
  const std::string data = message_ + "|" + std::to_string(block_++);
  crypto_auth_hmacsha256_state state;
  crypto_auth_hmacsha256_init(&state, key_.data(), key_.size());
  crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(data.data()),
                                data.size());
  crypto_auth_hmacsha256_final(&state, bytes_.data());
  used_ = 0;
}

uint64_t Stream::Next() {
  // A block of 32 bytes yields four numbers. The position starts at 32, so the first call fills
  // the block, and so does the fifth.
  if (used_ + 8 > bytes_.size()) Refill();
  uint64_t x = 0;
  for (size_t i = 0; i < 8; ++i)
    x = (x << 8) | bytes_[used_ + i];
  used_ += 8;
  return x;
}

uint64_t Stream::Uniform(uint64_t n) {
  // 2^64 mod n, computed without 2^64; nothing is rejected when it is 0.
  const uint64_t rest = (0 - n) % n;
  for (;;) {
    const uint64_t x = Next();
    // Rejects the top `rest` values, which would favour small remainders. For n = 10, 2^64 mod 10
    // is 6, so the six highest values are drawn again. A rest of 0 needs its own test, because 0 -
    // rest would then be 0 and no number would pass.
    if (rest == 0 || x < 0 - rest) return x % n;
  }
}

int32_t Stream::Range(int32_t minInclusive, int32_t maxExclusive) {
  // An empty range takes nothing from the stream, so the draws after it are unchanged.
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widened before subtracting: from -2147483648 to 2147483647 the span is 4294967295, too large
  // for int32_t. It is at least 1 here, as Uniform divides by it.
  const auto span = static_cast<uint64_t>(int64_t{maxExclusive} - minInclusive);
  return static_cast<int32_t>(minInclusive + static_cast<int64_t>(Uniform(span)));
}

void Deal(CoreController& core, const Seed& serverseed) {
  GameState& state = core.gameState;
  setup::ResetCounters(core);
  // One game per server game: no previous fool, nobody out, no roles yet.
  state.gameTurn.playerinfoolindex = -1;
  // Verify passes in a state that has already been played, so what earlier play left in the seats
  // is cleared before dealing.
  for (Player& seat : state.players.playerslist) {
    seat.datagamescore.turntype = -1;
    seat.datagamescore.resultat = ScoreResultat::ingame;
  }
  // The stream must be in place before PrepareFirstTurn draws from it. A missing game id enters
  // the message as empty text.
  core.SetRandom(
      std::make_unique<Stream>(serverseed, Message(state.gameTurn.netindex.value_or(""),
                                                   state.gameTurn.fairdeal.clientseeds)));
  turn::PrepareFirstTurn(core, CardsController::Shuffle::Uniform);
}

bool SameDeal(const GameState& a, const GameState& b) {
  const CardsOnField& fa = a.cardsonfield;
  const CardsOnField& fb = b.cardsonfield;
  // The deck is compared in order, unlike the hands, and the seat to play must agree as well.
  if (!(fa.deck == fb.deck) || fa.trump != fb.trump || fa.secondtrump != fb.secondtrump ||
      fa.cardshandlist.size() != fb.cardshandlist.size() ||
      a.gameTurn.playerturnindex != b.gameTurn.playerturnindex) {
    return false;
  }
  for (size_t seat = 0; seat < fa.cardshandlist.size(); ++seat) {
    if (Sorted(&fa.cardshandlist[seat]) != Sorted(&fb.cardshandlist[seat])) return false;
  }
  return true;
}

// A commitment that does not match is reported only in `commitmentMatches`, not in `fault`, so
// callers need Verified() for the whole answer. The early returns leave `deal` empty and
// `commitmentMatches` false.
Verdict Verify(const GameState& state) {
  Verdict verdict;
  const FairDeal& record = state.gameTurn.fairdeal;
  if (record.algorithm != kAlgorithm) {
    verdict.fault = "the algorithm is \"" + record.algorithm + "\"";
    return verdict;
  }
  const std::optional<Seed> seed = SeedFromHex(record.serverseed);
  if (!seed) {
    verdict.fault = "no server seed revealed";
    return verdict;
  }
  verdict.commitmentMatches = Commitment(*seed) == record.commitment;
  CoreController core;
  // The replay needs the seats, settings, game id and client seeds of the state, but overwrites
  // its cards, so it runs on a copy.
  core.gameState = state;
  Deal(core, *seed);
  verdict.deal = core.gameState;
  const CardsOnField& dealt = verdict.deal.cardsonfield;
  const std::optional<Card>& trump = state.cardsonfield.trump;
  // The trump of a hidden-trump game turns from the first trump card to the second.
  if (trump != dealt.trump && trump != dealt.secondtrump) {
    verdict.fault = "the trump is not the dealt one";
  } else if (state.gameTurn.gameturnindex == 1 && !SameDeal(state, verdict.deal)) {
    // Reached only on turn 1. Later play moves cards between deck and hands, so later states are
    // held to the trump alone.
    verdict.fault = "the cards are not the dealt ones";
  }
  return verdict;
}

} // namespace durak::fairdeal
