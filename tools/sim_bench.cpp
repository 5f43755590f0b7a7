/*
 * Plays the same seeded games on every run and folds their final states into one 64-bit hash.
 * RunBench reads its options and the expected value, then gives each rule combination its own
 * BotGames and passes the state to Signature after every game. The hash depends on the order of
 * everything added, so the order of combinations, games and fields is part of the result. Timing
 * is printed but never hashed, so the speed of the machine does not change the signature.
 */
#include "tools/sim_bench.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <iostream>

#include "model/enums.h"
#include "tools/sim_cli.h"
#include "tools/sim_games.h"

namespace durak::sim {

namespace {

constexpr const char* kBenchUsage =
    "usage: durak-sim bench [--loop] [--expect FILE]\n"
    "\n"
    "Plays a fixed set of seeded all-bot games over a spread of rule combinations and prints the\n"
    "number of games and moves, a signature (a hash of every final state) and the speed.\n"
    "  --loop         run the games through the app's real frame loop on the driven clock\n"
    "  --expect FILE  exit with status 1 when the signature is not the one written in FILE\n";

// With the eleven combinations below this makes 4400 games. Changing this number, or adding,
// removing or reordering combinations, changes the signature even when the rules engine is
// untouched.
constexpr int64_t kGamesPerRules = 400;

// Every player count, deck size, trump mode and throw-in rule, with and without transfer.
constexpr Rules kSpread[] = {
    {2, 2, PlayerTrumpCount::One, PlayerTurnCount::All, false},
    {2, 0, PlayerTrumpCount::None, PlayerTurnCount::One, true},
    {3, 1, PlayerTrumpCount::Hide, PlayerTurnCount::Near, false},
    {3, 2, PlayerTrumpCount::One, PlayerTurnCount::One, true},
    {4, 2, PlayerTrumpCount::One, PlayerTurnCount::All, true},
    {4, 3, PlayerTrumpCount::None, PlayerTurnCount::Near, true},
    {5, 4, PlayerTrumpCount::Hide, PlayerTurnCount::All, false},
    {5, 5, PlayerTrumpCount::One, PlayerTurnCount::Near, true},
    {6, 2, PlayerTrumpCount::Hide, PlayerTurnCount::One, true},
    {6, 6, PlayerTrumpCount::One, PlayerTurnCount::All, true},
    {6, 6, PlayerTrumpCount::None, PlayerTurnCount::All, false},
};

// FNV-1a over the parts of a state that the rules decide (not the dates of the records).
class Signature {
public:
  // Takes the value apart by shifts, lowest byte first, so the hash does not depend on the byte
  // order of the host. Narrower integers are widened first: an int32_t of -1 goes in as eight 0xff
  // bytes.
  void Add(int64_t value) {
    for (int byte = 0; byte < 8; ++byte) {
      hash_ ^= static_cast<uint64_t>(value >> (8 * byte)) & 0xff;
      hash_ *= 0x100000001b3ull;
    }
  }
  void Add(const Cards& cards) {
    // The count marks where a list ends. Without it, hands {1, 2} and {3} would hash the same as
    // {1} and {2, 3}.
    Add(cards.Count());
    for (const Card& card : cards.cardslist)
      Add(card.cardindex);
  }
  void Add(const GameState& state) {
    const CardsOnField& field = state.cardsonfield;
    Add(field.deck);
    Add(field.beatoff);
    for (const Cards& hand : field.cardshandlist)
      Add(hand);
    for (const Cards& line : field.fieldlist)
      Add(line);
    // A missing trump still adds a value, so the fields after it keep their place in the sequence.
    Add(field.trump ? field.trump->cardindex : -2);
    Add(field.secondtrump ? field.secondtrump->cardindex : -2);
    for (const Player& player : state.players.playerslist) {
      const DataGameScore& score = player.datagamescore;
      for (int32_t value : {score.score, score.turntype, score.turnevent, score.resultat,
                            score.epaulettesL, score.epaulettesR})
        Add(value);
      for (const DataTopScore::Data& row : player.datatopscore.datalist)
        Add(row.exp);
    }
    const GameTurn& turn = state.gameTurn;
    for (int32_t value : {turn.playerturnindex, turn.playerlastturnindex, turn.playerfirstturnindex,
                          turn.playerinfoolindex, turn.gameturnindex, turn.gameturnevent,
                          turn.gameHistory.playerindex, turn.gameHistory.anyevent,
                          turn.gameFinishStatus.finishgame})
      Add(value);
    for (int32_t seat : turn.gameHistory.outindexorder)
      Add(seat);
  }
  uint64_t Value() const { return hash_; }

private:
  uint64_t hash_ = 0xcbf29ce484222325ull;
};

} // namespace

int RunBench(std::span<const std::string> args) {
  bool loop = false;
  std::string expectFile;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      std::cout << kBenchUsage;
      return kExitOk;
    } else if (args[i] == "--loop") {
      loop = true;
    } else if (args[i] == "--expect" && i + 1 < args.size()) {
      expectFile = args[++i];
    } else {
      return FailBadInput(std::cerr, "durak-sim bench", "unknown option " + Quote(args[i]));
    }
  }
  uint64_t expected = 0;
  if (!expectFile.empty()) {
    std::string error;
    const std::optional<std::string> text = ReadFile(expectFile, &error);
    // Reads one hexadecimal number from the start of the text, so a newline after it does no harm.
    // This happens before any game is played, so a bad file fails at once. When the file was read
    // but holds no number, `error` is empty and the message ends at the file name.
    if (!text || std::sscanf(text->c_str(), "%" SCNx64, &expected) != 1) {
      return FailBadInput(std::cerr, "durak-sim bench",
                          "no signature in " + Quote(expectFile) + (error.empty() ? "" : ": ") +
                              error);
    }
  }

  Signature signature;
  int64_t games = 0, moves = 0;
  const auto started = std::chrono::steady_clock::now();
  uint64_t seed = 1;
  for (const Rules& rules : kSpread) {
    // The combinations get seeds 1 to 11, each with a fresh root, so one combination's games do
    // not shift the random numbers of the next. The 400 games inside a set do share one random
    // sequence, so a change in an early game can alter the later ones.
    BotGames set(rules, seed++, /*save=*/false, loop);
    for (int64_t g = 0; g < kGamesPerRules; ++g) {
      if (!set.PlayOne()) {
        std::cerr << "durak-sim bench: a game did not finish\n";
        return kExitInternal;
      }
      signature.Add(set.State());
    }
    games += set.stats().games;
    moves += set.stats().moves;
    // Also hashes how many moves the set took, which catches games that reach the same end by a
    // different path.
    signature.Add(set.stats().moves);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("games      %" PRId64 "\n", games);
  std::printf("moves      %" PRId64 "\n", moves);
  std::printf("signature  %016" PRIx64 "\n", signature.Value());
  std::printf("time       %.3f s, %.0f games/s, %.0f moves/s\n", seconds,
              seconds > 0 ? static_cast<double>(games) / seconds : 0,
              seconds > 0 ? static_cast<double>(moves) / seconds : 0);
  // Compared only after the results are printed, so the new signature can be read from the output
  // even when the run fails.
  if (!expectFile.empty() && signature.Value() != expected) {
    std::fprintf(stderr,
                 "durak-sim bench: signature %016" PRIx64 ", expected %016" PRIx64
                 " (a game came out differently)\n",
                 signature.Value(), expected);
    return kExitInternal;
  }
  return kExitOk;
}

} // namespace durak::sim
