#include "platform/web/browser_loop.h"

#include <emscripten.h>

#include <utility>

namespace durak::web {

namespace {

struct Frames {
  std::function<void(double)> frame;
  double previousMs = -1;
};

void OnAnimationFrame(void* data) {
  auto& frames = *static_cast<Frames*>(data);
  const double now = emscripten_get_now();
  const double seconds = frames.previousMs < 0 ? 0 : (now - frames.previousMs) / 1000;
  frames.previousMs = now;
  frames.frame(seconds);
}

} // namespace

void RunOnAnimationFrames(std::function<void(double seconds)> frame) {
  // Lives as long as the page.
  auto* frames = new Frames{std::move(frame)};
  // 0 frames a second: the browser's requestAnimationFrame paces it; true: main() never returns.
  emscripten_set_main_loop_arg(&OnAnimationFrame, frames, 0, true);
  __builtin_unreachable();
}

} // namespace durak::web
