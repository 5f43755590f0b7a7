#pragma once
// What the sound components play through: sources that each hold one clip (played from its start,
// looping or not) and any number of overlapping one-shot clips, with a volume and a pitch that
// belong to the source; and the device's vibration. The SDL_mixer device plays for real, the
// recording device (for tests) only remembers what it was asked.

#include <string>

namespace durak {

// A sound clip by name: the file <name>.wav of the sounds folder. An empty name is no clip.
struct AudioClip {
  std::string name;
  bool empty() const { return name.empty(); }
  bool operator==(const AudioClip&) const = default;
};

class AudioDevice {
public:
  using SourceId = int;

  virtual ~AudioDevice() = default;

  virtual SourceId AddSource() = 0;
  // Stops what the source plays; the id is not used again.
  virtual void RemoveSource(SourceId source) = 0;

  // The source's own clip from its start, replacing the one it had (one-shots go on).
  virtual void Play(SourceId source, const AudioClip& clip, bool loop) = 0;
  // Overlaps whatever the source already plays.
  virtual void PlayOneShot(SourceId source, const AudioClip& clip) = 0;
  // Stops the source's clip and its one-shots.
  virtual void Stop(SourceId source) = 0;
  // True while the source's own clip sounds.
  virtual bool IsPlaying(SourceId source) const = 0;
  // 0..1; applies at once to everything the source is playing.
  virtual void SetVolume(SourceId source, float volume) = 0;
  // Playback rate, 1 = as recorded; applies to clips started afterwards.
  virtual void SetPitch(SourceId source, float pitch) = 0;

  // One short vibration, where the device can vibrate.
  virtual void Vibrate() = 0;
};

} // namespace durak
