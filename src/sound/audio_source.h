#pragma once
// A sound source on an element: a clip of its own (looping or not), one-shot clips on top, and a
// volume and pitch that apply to all it plays.

#include "platform/component.h"
#include "sound/audio_device.h"

namespace durak {

class AudioSource : public Component {
public:
  explicit AudioSource(AudioDevice& device) : device_(&device), id_(device.AddSource()) {}
  AudioSource(const AudioSource&) = delete;
  ~AudioSource() override { device_->RemoveSource(id_); }

  AudioClip clip;
  bool loop = false;

  float volume() const { return volume_; }
  // Clamped to 0..1.
  void SetVolume(float volume);
  float pitch() const { return pitch_; }
  // Above zero.
  void SetPitch(float pitch);

  // `clip` from its start; nothing for an empty clip.
  void Play();
  void PlayOneShot(const AudioClip& oneShot);
  void Stop() { device_->Stop(id_); }
  bool isPlaying() const { return device_->IsPlaying(id_); }

  AudioDevice::SourceId id() const { return id_; }

private:
  AudioDevice* device_;
  AudioDevice::SourceId id_;
  float volume_ = 1;
  float pitch_ = 1;
};

} // namespace durak
