#pragma once
// A window for the frame loop on a clock of the test's own: the clock moves only when the loop
// sleeps or waits, input comes at listed moments (an action on the canvas, or nothing but the
// event), and every drawn frame's moment is kept.

#include "platform/canvas.h"
#include "platform/frame_loop.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace durak::platform_testing {

class ScriptedHost final : public FrameHost {
public:
  struct Input {
    double at;
    std::function<void(Canvas&)> action;
  };

  ScriptedHost(double end, std::vector<Input> inputs = {})
      : end_(end), inputs_(std::move(inputs)) {}

  double Now() override { return now_; }
  bool PumpEvents(Canvas& canvas, bool& any) override {
    while (!inputs_.empty() && inputs_.front().at <= now_) {
      const Input input = inputs_.front();
      inputs_.erase(inputs_.begin());
      if (input.action) input.action(canvas);
      any = true;
    }
    return now_ < end_;
  }
  void Sleep(double seconds) override { now_ += seconds; }
  void WaitForEvent(double seconds) override {
    double until = std::min(now_ + seconds, end_);
    if (!inputs_.empty()) until = std::min(until, inputs_.front().at);
    now_ = std::max(now_, until);
  }
  void Present(Canvas& canvas) override {
    presents.push_back(now_);
    if (onPresent) onPresent(canvas);
  }
  bool PacedByDisplay() const override { return false; }

  // Frames drawn at or after `from` and before `to`.
  size_t PresentsBetween(double from, double to) const {
    return static_cast<size_t>(std::count_if(presents.begin(), presents.end(),
                                             [&](double t) { return t >= from && t < to; }));
  }

  std::vector<double> presents;
  // Looks at what each drawn frame shows.
  std::function<void(Canvas&)> onPresent;

private:
  double now_ = 0;
  double end_;
  std::vector<Input> inputs_;
};

} // namespace durak::platform_testing
