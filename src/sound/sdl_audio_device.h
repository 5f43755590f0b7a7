#pragma once
// The SDL_mixer audio device. Each source owns a group of mixer channels: the first plays the
// source's own clip, the others its one-shots. Clips are loaded from <folder>/<name>.wav on first
// use. Where no audio output can be opened (no sound card, SDL_AUDIODRIVER=dummy without a
// device) it stays silent but keeps working; vibration uses the first SDL haptic device, if any.

#include "sound/audio_device.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace durak::sdl {

class SdlAudioDevice : public AudioDevice {
public:
  explicit SdlAudioDevice(std::filesystem::path folder);
  ~SdlAudioDevice() override;
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  // An audio output is open and sounds are mixed.
  bool open() const { return open_; }
  bool canVibrate() const { return haptic_ != nullptr; }

  SourceId AddSource() override;
  void RemoveSource(SourceId source) override;
  void Play(SourceId source, const AudioClip& clip, bool loop) override;
  void PlayOneShot(SourceId source, const AudioClip& clip) override;
  void Stop(SourceId source) override;
  bool IsPlaying(SourceId source) const override;
  void SetVolume(SourceId source, float volume) override;
  void SetPitch(SourceId source, float pitch) override;
  void Vibrate() override;

  // A clip ready for the mixer at the source's pitch; null when its file is missing or bad.
  Mix_Chunk* Chunk(const AudioClip& clip, float pitch);

private:
  struct Source {
    int firstChannel = 0;
    float volume = 1;
    float pitch = 1;
    bool removed = false;
    int turn = 0; // the next busy one-shot channel to give way
  };
  static constexpr int kChannelsPerSource = 6;

  Source* Find(SourceId id);
  void PlayOn(int channel, const Source& source, Mix_Chunk* chunk, int loops);

  std::filesystem::path folder_;
  bool audioSubsystem_ = false;
  bool open_ = false;
  int outputChannels_ = 2;
  SDL_Haptic* haptic_ = nullptr;
  bool hapticSubsystem_ = false;
  std::vector<Source> sources_;
  // By clip name and pitch in thousandths; a null entry remembers a file that would not load.
  std::map<std::pair<std::string, int>, Mix_Chunk*> chunks_;
};

} // namespace durak::sdl
