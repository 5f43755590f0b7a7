#pragma once

#include "model/cards.h"

namespace durak::turn {

// One card played by the seat on move, and whether it transfers the attack.
struct CardMove {
  Card card;
  bool transfer = false;
  friend bool operator==(const CardMove&, const CardMove&) = default;
};

} // namespace durak::turn
