#pragma once
// A seat's view as the table poll sends it, written once per version of the game with a hole
// where the turn's seconds go: a poll between two turns is then two shared texts and a number.
// The text is cut while it is written, at the value's own place in the document, so nothing
// else in the view can be taken for it and the whole text is exactly what the view writes.

#include <memory>
#include <string>

#include "model/game_state.h"

namespace durak::server {

struct PollText {
  std::shared_ptr<const std::string> head, tail;
};

// `view` written out around its gameTurn.timestreamsecond, whatever that holds.
PollText CutAtTurnSeconds(const GameState& view);

} // namespace durak::server
