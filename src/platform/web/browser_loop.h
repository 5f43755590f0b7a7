#pragma once
// The frame loop of the browser: the browser calls a frame on each of its animation frames and
// nothing ever blocks, so the page stays responsive. RunOnAnimationFrames returns to the browser
// at once and never comes back: what the frames use must live on the heap.

#include <functional>

namespace durak::web {

// Calls `frame` with the seconds since the previous call (the first call gets 0) on every
// animation frame from now on.
[[noreturn]] void RunOnAnimationFrames(std::function<void(double seconds)> frame);

} // namespace durak::web
