#pragma once
// A display that records what it is asked to set, in order: "touch on"/"touch off", "vsync
// on"/"vsync off", "awake"/"may sleep" and "fps N".

#include <string>
#include <vector>

#include "effects/text_effects.h"

namespace durak::test {

class RecordedDisplay : public DisplaySettings {
public:
  void SetMultiTouch(bool enabled) override { calls.push_back(enabled ? "touch on" : "touch off"); }
  void SetVSync(bool enabled) override { calls.push_back(enabled ? "vsync on" : "vsync off"); }
  void SetKeepScreenOn(bool keepOn) override { calls.push_back(keepOn ? "awake" : "may sleep"); }
  void SetTargetFrameRate(int fps) override { calls.push_back("fps " + std::to_string(fps)); }
  std::vector<std::string> calls;
};

} // namespace durak::test
