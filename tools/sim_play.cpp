/*
 * Runs the requested number of all-bot games and prints their statistics as text or JSON. Parse
 * turns the arguments into Options and checks them both singly and together, so BotGames is built
 * only from settings that passed. RunPlay then calls PlayOne once per game, while BotGames does
 * the counting, and reads the totals when the loop is over. Results go to standard output, and
 * errors and the progress bar to standard error, so the output can be piped.
 */
#include "tools/sim_play.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "base/json.h"
#include "model/enums.h"
#include "model/settings_rules.h"
#include "model/tables.h"
#include "tools/sim_cli.h"
#include "tools/sim_games.h"

namespace durak::sim {

namespace {

constexpr const char* kPlayUsage =
    "usage: durak-sim play --games N [--players 2..6] [--deck 24|32|36|40|44|48|52]\n"
    "                      [--trump One|Hide|None] [--throw All|Near|One] [--reverce]\n"
    "                      [--bots normal|strong,...] [--seed S] [--json] [--save] [--loop]\n"
    "\n"
    "Plays N complete games with every seat a bot, through the same turn steps as the game, and\n"
    "prints how often each seat was the fool, games without a fool (draws included), average\n"
    "rounds and moves, transfers, epaulettes and speed.\n"
    "Defaults: 2 players, 36 cards, trump One, throw-in All, no transfer, a random seed.\n"
    "  --bots   the level of each seat's bot, seat 0 first (normal by default); a strong bot\n"
    "           searches every move through simulated games\n"
    "  --json   one JSON object on one line instead of the text summary\n"
    "  --loop   run the game's real frame loop on a clock that jumps from event to event (the\n"
    "           same games, slower)\n"
    "  --save   write saved states and the best-player list to an in-memory store, as the app\n"
    "           does (off by default: it costs time and the simulator keeps nothing)\n";

struct Options {
  // A negative count means --games was not given. Parse refuses to finish with it.
  int64_t games = -1;
  Rules rules;
  std::vector<BotLevel> bots;
  bool json = false;
  bool save = false;
  bool loop = false;
  uint64_t seed = 0;
  // Tells an explicit --seed 0 from no seed at all, since both leave `seed` at 0.
  bool seeded = false;
};

int Fail(const std::string& message) {
  return FailBadInput(std::cerr, "durak-sim play", message);
}

// Returns the position of `text` among `names`, compared exactly, including case. Callers store
// that position directly as a rule number or cast it to BotLevel, so the order of the names in
// each call carries meaning: reordering them changes which rule an option selects.
std::optional<int32_t> Choice(std::string_view text,
                              std::initializer_list<std::string_view> names) {
  int32_t i = 0;
  for (std::string_view name : names) {
    if (text == name) return i;
    ++i;
  }
  return std::nullopt;
}

// Parses the options; an error message, or empty when they are good.
std::string Parse(std::span<const std::string> args, Options& o) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Takes the next argument and moves the loop's own index past it, so the value is not read
    // again as an option. It does not look at what it takes: in "--games --json" the value is
    // "--json", which then fails as a number.
    auto value = [&]() -> std::optional<std::string_view> {
      if (i + 1 >= args.size()) return std::nullopt;
      return std::string_view(args[++i]);
    };
    if (arg == "--reverce") {
      o.rules.reverce = true;
    } else if (arg == "--json") {
      o.json = true;
    } else if (arg == "--save") {
      o.save = true;
    } else if (arg == "--loop") {
      o.loop = true;
    } else if (arg == "--games" || arg == "--players" || arg == "--deck" || arg == "--trump" ||
               arg == "--throw" || arg == "--seed" || arg == "--bots") {
      auto v = value();
      if (!v) return std::string(arg).append(" needs a value");
      if (arg == "--games") {
        // Parsed as 32 bits although the field holds 64, so counts above 2147483647 are refused.
        auto n = ParseInt32(*v);
        if (!n || *n < 1)
          return std::string("--games must be a positive integer, not ").append(Quote(*v));
        o.games = *n;
      } else if (arg == "--players") {
        auto n = ParseInt32(*v);
        if (!n || *n < settings_rules::kMinPlayers || *n > settings_rules::kMaxPlayers)
          return std::string("--players must be 2 to 6, not ").append(Quote(*v));
        o.rules.players = *n;
      } else if (arg == "--deck") {
        auto n = ParseInt32(*v);
        int32_t index = -1;
        // Testing `n` here keeps the loop from running on text that is no number. `index` then
        // stays -1 and gives the same error as a size missing from the table. The rules store the
        // position in the table, not the number of cards.
        for (size_t d = 0; n && d < tables::arraycountcards.size(); ++d) {
          if (tables::arraycountcards[d] == *n) index = static_cast<int32_t>(d);
        }
        if (index < 0)
          return std::string("--deck must be 24, 32, 36, 40, 44, 48 or 52, not ").append(Quote(*v));
        o.rules.deckIndex = index;
      } else if (arg == "--trump") {
        auto c = Choice(*v, {"One", "Hide", "None"});
        if (!c) return std::string("--trump must be One, Hide or None, not ").append(Quote(*v));
        o.rules.trump = *c;
      } else if (arg == "--throw") {
        auto c = Choice(*v, {"All", "Near", "One"});
        if (!c) return std::string("--throw must be All, Near or One, not ").append(Quote(*v));
        o.rules.throwall = *c;
      } else if (arg == "--bots") {
        // A repeated --bots replaces the earlier list, as repeating the other value options does.
        o.bots.clear();
        // Cuts one name off the front per pass. For "normal,strong" the first comma is at 6, which
        // gives "normal" and leaves "strong". The second pass finds no comma, takes the whole rest
        // and ends. An empty name, as after the comma in "normal,", matches neither level and is
        // refused.
        for (std::string_view rest = *v;;) {
          const size_t comma = rest.find(',');
          const std::string_view name = rest.substr(0, comma);
          auto c = Choice(name, {"normal", "strong"});
          if (!c) return std::string("--bots must list normal or strong, not ").append(Quote(name));
          o.bots.push_back(static_cast<BotLevel>(*c));
          if (comma == std::string_view::npos) break;
          rest.remove_prefix(comma + 1);
        }
      } else {
        auto s = ParseSeed(*v);
        if (!s) return std::string("--seed must be a non-negative integer, not ").append(Quote(*v));
        o.seed = *s;
        o.seeded = true;
      }
    } else {
      return std::string("unknown option ").append(Quote(arg));
    }
  }
  // The checks from here on wait until all arguments are read, because options may come in any
  // order: --bots may stand before the --players it is measured against. A list shorter than the
  // number of seats is accepted.
  if (o.games < 0) return "--games N is required";
  if (static_cast<int32_t>(o.bots.size()) > o.rules.players) {
    return "--bots names more seats than --players has";
  }
  // Every option is in its range by now, so what the rule can still refuse is the deck.
  if (settings_rules::FindSettingsFault(SettingsOf(o.rules))) {
    return "a deck of " + std::to_string(tables::arraycountcards[o.rules.deckIndex]) +
           " cards cannot deal six cards to " + std::to_string(o.rules.players) + " players";
  }
  return {};
}

void Progress(int64_t done, int64_t total) {
  constexpr int kWidth = 40;
  // Multiplies before dividing, or the whole-number division would give 0 until the last game. For
  // 3 of 8 games this fills 120 / 8 = 15 of the 40 places and shows 37%.
  const int filled = static_cast<int>(kWidth * done / total);
  // The carriage return redraws the bar over the previous one. Its fixed width of 47 characters
  // means no remains are left behind.
  std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(filled, '#').c_str(),
               std::string(kWidth - filled, ' ').c_str(), static_cast<int>(100 * done / total));
  std::fflush(stderr);
}

} // namespace

int RunPlay(std::span<const std::string> args) {
  // Looks for help before parsing, so it is shown even when other options are wrong or --games is
  // absent.
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      std::cout << kPlayUsage;
      return kExitOk;
    }
  }
  Options o;
  if (std::string error = Parse(args, o); !error.empty()) return Fail(error);
  // random_device yields 32 bits a call, so two calls fill the upper and lower halves. The seed is
  // kept in the options because the text summary and the failure message print it, and passing it
  // back with --seed repeats the run.
  if (!o.seeded) o.seed = (uint64_t{std::random_device{}()} << 32) ^ std::random_device{}();

  BotGames games(o.rules, o.seed, o.save, o.loop, o.bots);

  // No bar with --json, or when standard error is not a terminal, where carriage returns would
  // only clutter a log.
  const bool showProgress = !o.json && isatty(STDERR_FILENO);
  const auto started = std::chrono::steady_clock::now();
  auto lastShown = started;
  for (int64_t g = 0; g < o.games; ++g) {
    if (!games.PlayOne()) {
      // The games share one random sequence, so reaching game N again means replaying from the
      // first game with the same seed and options.
      std::cerr << "durak-sim play: game " << g + 1 << " did not finish (seed " << o.seed << ")\n";
      return kExitInternal;
    }
    if (showProgress) {
      const auto now = std::chrono::steady_clock::now();
      // Runs under a second show no bar, and longer ones redraw it at most about ten times a
      // second, so drawing hardly affects the measured speed.
      if (now - started > std::chrono::seconds(1) &&
          now - lastShown > std::chrono::milliseconds(100)) {
        Progress(g + 1, o.games);
        lastShown = now;
      }
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // Blanks out the bar with 48 spaces, one more than its width, and returns to the start of the
  // line for the summary.
  if (showProgress && seconds > 1) std::fprintf(stderr, "\r%*s\r", 48, "");

  const Stats& stats = games.stats();
  // At least 1 here, since --games must be positive and a game that fails to finish returns early,
  // so the averages below never divide by zero.
  const double count = static_cast<double>(stats.games);
  const double rate = seconds > 0 ? count / seconds : 0;
  if (o.json) {
    json::Json out = json::Json::object();
    out["games"] = stats.games;
    // One number per seat, with seat 0 first.
    out["fools"] = stats.fools;
    out["no_fool"] = stats.noFool;
    out["draws"] = stats.draws;
    out["avg_rounds"] = static_cast<double>(stats.rounds) / count;
    out["avg_moves"] = static_cast<double>(stats.moves) / count;
    out["transfers"] = stats.transfers;
    out["epaulettes"] = stats.epaulettes;
    out["seconds"] = seconds;
    out["games_per_second"] = rate;
    std::cout << out.dump() << "\n";
    return kExitOk;
  }
  std::printf("games            %lld (seed %llu)\n", static_cast<long long>(stats.games),
              static_cast<unsigned long long>(o.seed));
  for (size_t seat = 0; seat < stats.fools.size(); ++seat) {
    // Each game counts either for one seat or as having no fool, so these shares and that of the
    // games without a fool add up to 100%.
    std::printf("fool in seat %zu   %lld (%.1f%%)\n", seat,
                static_cast<long long>(stats.fools[seat]),
                100.0 * static_cast<double>(stats.fools[seat]) / count);
  }
  // Draws are counted separately from the seats' results and are not subtracted from the first
  // number.
  std::printf("no fool          %lld (draws %lld)\n", static_cast<long long>(stats.noFool),
              static_cast<long long>(stats.draws));
  std::printf("rounds per game  %.2f\n", static_cast<double>(stats.rounds) / count);
  std::printf("moves per game   %.2f\n", static_cast<double>(stats.moves) / count);
  std::printf("transfers        %lld\n", static_cast<long long>(stats.transfers));
  std::printf("epaulettes       %lld\n", static_cast<long long>(stats.epaulettes));
  std::printf("time             %.3f s, %.0f games/s\n", seconds, rate);
  return kExitOk;
}

} // namespace durak::sim
