#pragma once
// The operations that `durak-sim step` can apply: every public operation of the model's rule
// objects and records, and the turn steps built on them, in one table.

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "model/cards.h"

namespace durak {
class CoreController;
}

namespace durak::sim {

enum class ArgKind {
  Seat,    // a seat of the state, where the operation takes a player
  Integer, // a plain integer, within the parameter's bounds
  Card,    // the cardindex of a card that lies somewhere in the state
  Cards,   // any number of such cardindex values; always the last parameter
  Text,    // a string
  List,    // a card list of the state: deck, beatoff, hand:N or line:N
};

struct Param {
  ArgKind kind;
  const char* name;
  int32_t min = std::numeric_limits<int32_t>::min();
  int32_t max = std::numeric_limits<int32_t>::max();
};

// The bound values of one call. Seat and Integer values go to `numbers` and Card and Cards
// values to `cards`, each in parameter order.
struct StepArgs {
  std::vector<int32_t> numbers;
  std::vector<Card> cards;
  std::string text;
  Cards* list = nullptr;
};

struct Operation {
  const char* owner; // the class or namespace the operation belongs to
  const char* name;  // the operation's own name
  std::vector<Param> params;
  const char* summary;
  // Runs the operation on the root and returns its result as JSON (null for none).
  json::Json (*run)(CoreController& core, const StepArgs& args);

  std::string QualifiedName() const { return std::string(owner) + "." + name; }
};

std::span<const Operation> Operations();

// The operation named `op`, either "Owner.Name" or a "Name" that only one owner has; nullptr with
// `error` set otherwise.
const Operation* FindOperation(std::string_view op, std::string* error);

// Binds the command-line arguments of `op` against the state of `core`; false with `error` set
// when their number or kind does not fit, or a seat, card or list they name does not exist.
bool BindArgs(const Operation& op, CoreController& core, std::span<const std::string> tokens,
              StepArgs& args, std::string* error);

// How the parameters are written on the command line, e.g. "seat card...".
std::string Synopsis(const Operation& op);

} // namespace durak::sim
