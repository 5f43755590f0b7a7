/*
 * Keeps the volume and pitch last accepted and hands them, and clips that are not empty, on to the
 * device.
 */
#include "sound/audio_source.h"

#include <algorithm>

namespace durak {

void AudioSource::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  device_->SetVolume(id_, volume_);
}

void AudioSource::SetPitch(float pitch) {
  // Put this way round, the test turns NaN away too.
  if (!(pitch > 0)) return;
  pitch_ = pitch;
  device_->SetPitch(id_, pitch_);
}

void AudioSource::Play() {
  if (clip.empty()) return;
  device_->Play(id_, clip, loop);
}

void AudioSource::PlayOneShot(const AudioClip& oneShot) {
  if (oneShot.empty()) return;
  device_->PlayOneShot(id_, oneShot);
}

} // namespace durak
