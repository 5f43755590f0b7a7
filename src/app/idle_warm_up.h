#pragma once
// What a deal shows and plays, made ready in the frames in which the app has nothing to draw:
// the table's card pictures (faces of the chosen set, the back, the suits) as textures, and the
// sound effects and turn tones decoded. Otherwise the first frames of the first deal would
// decode the PNG and WAV files as each first appears, and take longer than a frame.

#include <chrono>
#include <cstddef>

namespace durak {
class GuiController;
namespace sdl {
class SdlAudioDevice;
class Window;
} // namespace sdl
} // namespace durak

namespace durak::app {

class IdleWarmUp {
public:
  IdleWarmUp(sdl::Window& window, sdl::SdlAudioDevice& sound, const GuiController& gui)
      : window_(window), sound_(sound), gui_(gui) {}

  // Makes the next pictures and clips ready until `budget` has gone (at least one, when any is
  // left). The chosen card set may change at any time; its pictures are then made in turn.
  void Step(std::chrono::steady_clock::duration budget);

private:
  // One more picture or clip made ready; false when everything is.
  bool WarmOne();

  sdl::Window& window_;
  sdl::SdlAudioDevice& sound_;
  const GuiController& gui_;
  // The next clip of the effects and the turn tones to decode.
  std::size_t nextClip_ = 0;
};

} // namespace durak::app
