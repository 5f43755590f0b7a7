#pragma once
// Diagnostic log lines. A root's log goes nowhere until the program gives it a sink, so that
// the simulator can run millions of games quietly.

#include <functional>
#include <string_view>

namespace durak {

class Log {
public:
  using Sink = std::function<void(std::string_view line)>;

  void SetSink(Sink sink) { sink_ = std::move(sink); }
  void Write(std::string_view line) const {
    if (sink_) sink_(line);
  }

private:
  Sink sink_;
};

} // namespace durak
