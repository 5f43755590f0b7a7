/*
 * Runs one operation on a game state as a filter: a state comes in as JSON and one line of JSON
 * goes out. RunStep sorts the words with ParseOptions, looks up the operation, reads and checks
 * the state, moves it into a fresh CoreController, then binds the arguments and runs the operation
 * on that core. The order matters: arguments can name seats and cards of the state, so the core
 * must hold it before they are bound. Bad input leaves through FailBadInput before any reply is
 * written.
 */
#include "tools/sim_step.h"

#include <istream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "base/json.h"
#include "base/preference_store.h"
#include "base/random.h"
#include "model/core_controller.h"
#include "model/state_check.h"
#include "tools/sim_cli.h"
#include "tools/step_operations.h"

namespace durak::sim {

namespace {

constexpr const char* kContext = "durak-sim step";

// An empty optional means the option was not given, and RunStep then leaves that part of the fresh
// core as it was built.
struct StepOptions {
  bool help = false;
  std::optional<uint64_t> seed;
  std::optional<std::string> config;
  std::optional<std::string> prefs;
  std::vector<std::string> words; // OP, then its arguments
};

// Options may stand anywhere after "step"; "--" ends them, so a text argument may start with "--".
// A single dash does not start an option, so negative integers pass as arguments.
bool ParseOptions(std::span<const std::string> args, StepOptions& options, std::string* error) {
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    // "-3" or a lone "-" lands here as an argument; "-h" is the one single-dash word taken as an
    // option. After "--", even a second "--" is kept as a word.
    if (optionsEnded || (!word.starts_with("--") && word != "-h")) {
      options.words.push_back(word);
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    // Parsing goes on after the help flag, so a bad option later in the line is reported in place
    // of the help.
    if (word == "--help" || word == "-h") {
      options.help = true;
      continue;
    }
    // Without "=" find gives npos and substr takes the whole word, so "--seed=7" and "--seed 7"
    // both yield the name "--seed".
    const size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    if (name != "--seed" && name != "--config" && name != "--prefs") {
      *error = "unknown option " + Quote(name);
      return false;
    }
    std::string value;
    if (equals != std::string::npos) {
      value = word.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next word is taken whatever it looks like: "--config --seed" names a file "--seed".
      // Advancing i keeps the value from being parsed again as a word of its own.
      value = args[++i];
    } else {
      *error = name + " needs a value";
      return false;
    }
    // A repeated option overwrites the earlier value, so the last one counts.
    if (name == "--seed") {
      options.seed = ParseSeed(value);
      if (!options.seed) {
        *error = "--seed must be an unsigned integer, got " + Quote(value);
        return false;
      }
    } else if (name == "--config") {
      options.config = value;
    } else {
      options.prefs = value;
    }
  }
  return true;
}

} // namespace

int RunStep(std::span<const std::string> args, std::istream& in, std::ostream& out,
            std::ostream& err) {
  StepOptions options;
  std::string error;
  if (!ParseOptions(args, options, &error)) return FailBadInput(err, kContext, error);
  if (options.help) {
    PrintStepHelp(out);
    return kExitOk;
  }
  if (options.words.empty()) {
    return FailBadInput(err, kContext, "no operation given (durak-sim step --help lists them)");
  }
  // Looked up before standard input is read, so a mistyped operation fails at once instead of
  // waiting for a state.
  const Operation* op = FindOperation(options.words.front(), &error);
  if (!op) return FailBadInput(err, kContext, error);

  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Parsing and conversion are separate steps so that the message can tell bad JSON syntax from
  // valid JSON of the wrong shape.
  const std::optional<json::Json> doc = json::Parse(text);
  if (!doc) return FailBadInput(err, kContext, "standard input is not JSON");
  GameState state;
  if (!json::FromJson(*doc, state)) {
    return FailBadInput(err, kContext, "standard input is JSON but not a GameState");
  }
  // JSON of the right shape can still describe an inconsistent game, so it is turned away here
  // before an operation works on it.
  if (const std::optional<std::string> fault = FindStateFault(state)) {
    return FailBadInput(err, kContext, "the state is broken: " + *fault);
  }

  auto core = std::make_unique<CoreController>();
  // The local state is moved from here on; later code must read core->gameState.
  core->gameState = std::move(state);
  if (options.seed) core->SetRandom(std::make_unique<SeededRandom>(*options.seed));
  if (options.config) {
    const std::optional<std::string> configText = ReadFile(*options.config, &error);
    if (!configText) return FailBadInput(err, kContext, error);
    if (!json::FromText(*configText, core->configSystem)) {
      return FailBadInput(err, kContext, *options.config + " is not a ConfigSystem in JSON");
    }
  }
  if (options.prefs) {
    std::unique_ptr<SqlitePreferenceStore> store =
        SqlitePreferenceStore::Open(*options.prefs, &error);
    if (!store) return FailBadInput(err, kContext, "--prefs " + *options.prefs + ": " + error);
    core->SetPreferences(std::move(store));
  }

  StepArgs bound;
  // begin() + 1 is valid because an empty word list has already returned above.
  const std::span<const std::string> opArgs(options.words.begin() + 1, options.words.end());
  if (!BindArgs(*op, *core, opArgs, bound, &error)) return FailBadInput(err, kContext, error);

  json::Json reply = json::Json::object();
  reply["result"] = op->run(*core, bound);
  // Taken after run has returned, so the reply shows the state the operation left behind.
  reply["state"] = json::ToJson(core->gameState);
  // Strings of the state came through the JSON reader, so they are valid UTF-8; replacing is only
  // a guard that keeps the one-line reply intact whatever the model wrote.
  out << reply.dump(-1, ' ', false, json::Json::error_handler_t::replace) << '\n';
  // Flushing first lets a failed write show in the stream's state, which decides the exit code.
  out.flush();
  return out ? kExitOk : kExitInternal;
}

void PrintStepHelp(std::ostream& out) {
  out << R"(Usage: durak-sim step OP [ARGS...] [--seed N] [--config FILE] [--prefs FILE] < state.json

Reads a GameState as JSON on standard input, makes it the game state of a fresh model root,
applies the operation OP with ARGS and prints one line of JSON:

  {"result": R, "state": S}

R is the operation's return value: a boolean, an integer, a card, a list of cards, a player,
a list of players or a record, or null when it returns none. S is the whole GameState after
the operation, so the output's "state" can be fed to the next step.

Options:
  --seed N       seed every random draw (shuffle, random first attacker) with N, so that a
                 run can be repeated exactly; without it the draws are seeded by the system
  --config FILE  the device configuration, a ConfigSystem in JSON; without it the defaults
                 (robotistopscore true, indexfieldselectdefault 0)
  --prefs FILE   the preference store, an SQLite file (created when missing); without it
                 an empty store in memory
  -h, --help     show this help
  --             end of options: later words are arguments even if they start with "--"

Arguments:
  seat           a seat of the state, 0 to the number of seats - 1 (where OP takes a player)
  card           the cardindex of a card lying in the state; "card..." takes any number
  list           a card list of the state: deck, beatoff, hand:N or line:N
  netindex       text; every other argument is an integer

OP is the operation's own name, or Owner.Name where two owners share a name. Bad input (text
that is not a GameState, a broken state, an unknown operation, arguments of the wrong number
or kind, a seat or card that does not exist, an unreadable file) prints one line to standard
error and exits with status 2.

Operations:
)";
  constexpr size_t kColumn = 46;
  const char* owner = "";
  for (const Operation& op : Operations()) {
    // The string_view compares the text, not the pointers. A heading is printed when the owner
    // differs from the row before, so one owner's operations must stand together in the table or
    // its heading would repeat.
    if (std::string_view(op.owner) != owner) {
      owner = op.owner;
      out << "  " << owner << '\n';
    }
    std::string call = std::string(op.name);
    if (const std::string synopsis = Synopsis(op); !synopsis.empty()) call += " " + synopsis;
    out << "    " << call;
    // The 4 is the indent. A call of 10 characters gets 32 spaces, so its summary starts after 46
    // characters; a call of 42 or more leaves no gap and sends the summary to the next line.
    if (call.size() + 4 < kColumn) {
      out << std::string(kColumn - 4 - call.size(), ' ');
    } else {
      out << '\n' << std::string(kColumn, ' ');
    }
    out << op.summary << '\n';
  }
}

} // namespace durak::sim
