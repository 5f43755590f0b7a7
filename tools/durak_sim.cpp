// durak-sim: the command-line tool over the rules engine. Each subcommand is one entry of the
// table below, implemented in its own file.

#include <exception>
#include <iostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/sim_bench.h"
#include "tools/sim_cli.h"
#include "tools/sim_play.h"
#include "tools/sim_step.h"
#include "tools/sim_verify.h"

namespace {

using durak::sim::kExitBadInput;
using durak::sim::kExitInternal;
using durak::sim::kExitOk;

// PrintHelp reads the first two fields and Main calls run, whose result becomes the exit code. run
// is a plain function pointer, so a lambda in the table can't capture anything.
struct Subcommand {
  const char* name;
  const char* summary;
  int (*run)(std::span<const std::string> args);
};

// The order here is the order in the help. Entries whose functions take streams are wrapped in a
// lambda that passes the standard ones.
constexpr Subcommand kSubcommands[] = {
    {"step", durak::sim::kStepSummary,
     [](std::span<const std::string> args) {
       return durak::sim::RunStep(args, std::cin, std::cout, std::cerr);
     }},
    {"play", durak::sim::kPlaySummary, durak::sim::RunPlay},
    {"verify-deal", durak::sim::kVerifySummary,
     [](std::span<const std::string> args) {
       return durak::sim::RunVerifyDeal(args, std::cin, std::cout, std::cerr);
     }},
    {"bench", durak::sim::kBenchSummary, durak::sim::RunBench},
};

void PrintHelp(std::ostream& out) {
  out << "Usage: durak-sim COMMAND [ARGS...]\n\n"
         "The command-line tool over the Durak rules engine.\n\n"
         "Commands:\n";
  for (const Subcommand& command : kSubcommands) {
    const size_t width = std::string_view(command.name).size();
    // Pads names to 8 columns with at least one space: "step" gets 4, while "verify-deal" has 11
    // letters and gets 1. The test also keeps the unsigned 8 - width from wrapping.
    out << "  " << command.name << std::string(width < 8 ? 8 - width : 1, ' ') << command.summary
        << '\n';
  }
  out << "\nRun 'durak-sim COMMAND --help' for the arguments and options of a command.\n";
}

int Main(std::span<const std::string> words) {
  if (words.empty()) {
    return durak::sim::FailBadInput(std::cerr, "durak-sim",
                                    "no command given (durak-sim --help lists them)");
  }
  const std::string& name = words.front();
  // Checked before the table, so a subcommand called "help" would never run.
  if (name == "--help" || name == "-h" || name == "help") {
    PrintHelp(std::cout);
    return kExitOk;
  }
  for (const Subcommand& command : kSubcommands) {
    // The subcommand gets only the words after its own name, possibly none.
    if (name == command.name) return command.run(words.subspan(1));
  }
  return durak::sim::FailBadInput(std::cerr, "durak-sim",
                                  "unknown command " + durak::sim::Quote(name) +
                                      " (durak-sim --help lists them)");
}

} // namespace

int main(int argc, char** argv) {
  try {
    // Leaves out the program name; with argc 0 there is none to skip and the list is empty.
    const std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
    return Main(words);
  } catch (const std::exception& e) {
    // Bad arguments come back from Main as a return value, so a standard exception that gets this
    // far is reported as an internal error.
    std::cerr << "durak-sim: internal error: " << e.what() << '\n';
    return kExitInternal;
  }
}
