#pragma once
// An audio device that plays nothing and remembers everything: what each source holds and every
// request in order. Clips never end by themselves; tests decide with FinishAll.

#include "sound/audio_device.h"

#include <map>
#include <vector>

namespace durak {

class RecordingAudioDevice : public AudioDevice {
public:
  struct Source {
    AudioClip clip;
    bool loop = false;
    bool playing = false;
    float volume = 1;
    float pitch = 1;
    std::vector<AudioClip> oneShots; // still sounding
    bool removed = false;
  };
  enum class Kind { play, oneShot, stop };
  struct Event {
    Kind kind;
    SourceId source;
    AudioClip clip;
    float volume; // of the source at the time
    float pitch;
  };

  SourceId AddSource() override;
  void RemoveSource(SourceId source) override;
  void Play(SourceId source, const AudioClip& clip, bool loop) override;
  void PlayOneShot(SourceId source, const AudioClip& clip) override;
  void Stop(SourceId source) override;
  bool IsPlaying(SourceId source) const override;
  void SetVolume(SourceId source, float volume) override;
  void SetPitch(SourceId source, float pitch) override;
  void Vibrate() override { ++vibrations; }

  // Every clip, own or one-shot, comes to its end (looping ones excepted).
  void FinishAll();
  const Source& source(SourceId id) const { return sources.at(id); }
  // The clips heard: played or one-shot on a source at a volume above zero.
  std::vector<AudioClip> Audible() const;

  std::map<SourceId, Source> sources;
  std::vector<Event> events;
  int vibrations = 0;

private:
  Source* Find(SourceId id);
  SourceId next_ = 0;
};

} // namespace durak
