/*
 * Writes requests down instead of sounding them. Play, PlayOneShot and Stop change the source's
 * state and append an event with the volume and pitch of that moment; volume and pitch changes
 * alter the state alone. Audible reads the state, not the events.
 */
#include "sound/recording_audio_device.h"

namespace durak {

// Null for an unknown or a removed id, so requests on either change nothing and leave no event.
RecordingAudioDevice::Source* RecordingAudioDevice::Find(SourceId id) {
  auto found = sources.find(id);
  return found == sources.end() || found->second.removed ? nullptr : &found->second;
}

AudioDevice::SourceId RecordingAudioDevice::AddSource() {
  sources[next_] = Source{};
  return next_++;
}

void RecordingAudioDevice::RemoveSource(SourceId id) {
  if (Source* s = Find(id)) {
    *s = Source{};
    // The entry is emptied but kept, so source() still finds it and IsPlaying reads false.
    s->removed = true;
  }
}

void RecordingAudioDevice::Play(SourceId id, const AudioClip& clip, bool loop) {
  Source* s = Find(id);
  if (!s) return;
  s->clip = clip;
  s->loop = loop;
  s->playing = true;
  events.push_back({Kind::play, id, clip, s->volume, s->pitch});
}

void RecordingAudioDevice::PlayOneShot(SourceId id, const AudioClip& clip) {
  Source* s = Find(id);
  if (!s) return;
  s->oneShots.push_back(clip);
  events.push_back({Kind::oneShot, id, clip, s->volume, s->pitch});
}

void RecordingAudioDevice::Stop(SourceId id) {
  Source* s = Find(id);
  if (!s) return;
  s->playing = false;
  s->oneShots.clear();
  events.push_back({Kind::stop, id, {}, s->volume, s->pitch});
}

bool RecordingAudioDevice::IsPlaying(SourceId id) const {
  auto found = sources.find(id);
  return found != sources.end() && found->second.playing;
}

void RecordingAudioDevice::SetVolume(SourceId id, float volume) {
  if (Source* s = Find(id)) s->volume = volume;
}

void RecordingAudioDevice::SetPitch(SourceId id, float pitch) {
  if (Source* s = Find(id)) s->pitch = pitch;
}

void RecordingAudioDevice::FinishAll() {
  for (auto& [id, s] : sources) {
    s.oneShots.clear();
    if (!s.loop) s.playing = false;
  }
}

std::vector<AudioClip> RecordingAudioDevice::Audible() const {
  std::vector<AudioClip> heard;
  for (const auto& [id, s] : sources) {
    // The volume now decides, not the one at the start: a source muted after Play is not heard.
    if (s.removed || s.volume <= 0) continue;
    if (s.playing) heard.push_back(s.clip);
    heard.insert(heard.end(), s.oneShots.begin(), s.oneShots.end());
  }
  return heard;
}

} // namespace durak
