/*
 * Gives each source id a fixed block of mixer channels and plays converted clips on them. Play and
 * PlayOneShot take their chunks from a cache keyed by clip name and pitch, filled on first use;
 * channels read straight from those chunks, so they are kept until the destructor. Without an open
 * output, ids, volumes and pitches are still recorded but no channel is touched.
 */
#include "sound/sdl_audio_device.h"

#include "sound/clip_names.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace durak::sdl {

SdlAudioDevice::SdlAudioDevice(std::filesystem::path folder) : folder_(std::move(folder)) {
  // SDL counts subsystem starts, so each success is remembered and matched by one quit in the
  // destructor.
  audioSubsystem_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (audioSubsystem_ && Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0) {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    // The output may have opened with another format or channel count than asked for, and the
    // resampling in Chunk needs the real ones.
    Mix_QuerySpec(&frequency, &format, &channels);
    // Pitching resamples 16-bit frames itself; any other output format plays at pitch 1.
    outputChannels_ = format == AUDIO_S16SYS ? channels : 0;
    Mix_AllocateChannels(0);
    open_ = true;
  }
  hapticSubsystem_ = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
  if (hapticSubsystem_ && SDL_NumHaptics() > 0) {
    haptic_ = SDL_HapticOpen(0);
    if (haptic_ && SDL_HapticRumbleInit(haptic_) != 0) {
      // A device that cannot rumble is closed again, so a set haptic_ means that Vibrate can use
      // it.
      SDL_HapticClose(haptic_);
      haptic_ = nullptr;
    }
  }
}

SdlAudioDevice::~SdlAudioDevice() {
  if (open_) {
    // Playing stops before the chunks it reads from are freed.
    Mix_HaltChannel(-1);
    for (auto& [key, chunk] : chunks_)
      if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
  }
  if (audioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  if (haptic_) SDL_HapticClose(haptic_);
  if (hapticSubsystem_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

SdlAudioDevice::Source* SdlAudioDevice::Find(SourceId id) {
  if (id < 0 || static_cast<size_t>(id) >= sources_.size() || sources_[id].removed) return nullptr;
  return &sources_[id];
}

AudioDevice::SourceId SdlAudioDevice::AddSource() {
  const SourceId id = static_cast<SourceId>(sources_.size());
  Source source;
  // Source 2, for example, gets channels 12 to 17: 12 for its own clip, 13 to 17 for one-shots.
  // Ids are indexes into sources_, whose entries are marked removed but never erased, so these
  // numbers stay valid.
  source.firstChannel = id * kChannelsPerSource;
  sources_.push_back(source);
  if (open_) {
    Mix_AllocateChannels((id + 1) * kChannelsPerSource);
    Mix_GroupChannels(source.firstChannel, source.firstChannel + kChannelsPerSource - 1, id);
  }
  return id;
}

void SdlAudioDevice::RemoveSource(SourceId id) {
  // Stop has to come first, because Find refuses the source once it is marked removed.
  Stop(id);
  if (Source* source = Find(id)) source->removed = true;
}

void SdlAudioDevice::PlayOn(int channel, const Source& source, Mix_Chunk* chunk, int loops) {
  // Set before the start, so the clip does not begin at the level the channel had before. A volume
  // of 0.5 becomes 64 of 128.
  Mix_Volume(channel, static_cast<int>(std::lround(source.volume * MIX_MAX_VOLUME)));
  Mix_PlayChannel(channel, chunk, loops);
}

void SdlAudioDevice::Play(SourceId id, const AudioClip& clip, bool loop) {
  Source* source = Find(id);
  if (!open_ || !source) return;
  // The old clip ends even when the new one has no chunk; a missing file then leaves silence.
  Mix_HaltChannel(source->firstChannel);
  if (Mix_Chunk* chunk = Chunk(clip, source->pitch))
    PlayOn(source->firstChannel, *source, chunk, loop ? -1 : 0);
}

void SdlAudioDevice::PlayOneShot(SourceId id, const AudioClip& clip) {
  Source* source = Find(id);
  if (!open_ || !source) return;
  Mix_Chunk* chunk = Chunk(clip, source->pitch);
  if (!chunk) return;
  // When all the source's channels are busy, they give way in turn.
  int channel = -1;
  for (int c = source->firstChannel + 1; c < source->firstChannel + kChannelsPerSource; ++c)
    if (!Mix_Playing(c)) {
      channel = c;
      break;
    }
  // `turn` moves on only when all five are busy. For source 0 the channels taken are 1, 2, 3, 4, 5
  // and then 1 again; channel 0, with the source's own clip, is never taken.
  if (channel < 0) channel = source->firstChannel + 1 + source->turn++ % (kChannelsPerSource - 1);
  PlayOn(channel, *source, chunk, 0);
}

void SdlAudioDevice::Stop(SourceId id) {
  if (!open_ || !Find(id)) return;
  // The group's tag is the source id, so this halts its own clip and its one-shots together.
  Mix_HaltGroup(id);
}

bool SdlAudioDevice::IsPlaying(SourceId id) const {
  if (!open_ || id < 0 || static_cast<size_t>(id) >= sources_.size() || sources_[id].removed)
    return false;
  return Mix_Playing(sources_[id].firstChannel) != 0;
}

void SdlAudioDevice::SetVolume(SourceId id, float volume) {
  Source* source = Find(id);
  if (!source) return;
  source->volume = std::clamp(volume, 0.0f, 1.0f);
  if (!open_) return;
  const int level = static_cast<int>(std::lround(source->volume * MIX_MAX_VOLUME));
  for (int c = source->firstChannel; c < source->firstChannel + kChannelsPerSource; ++c)
    Mix_Volume(c, level);
}

void SdlAudioDevice::SetPitch(SourceId id, float pitch) {
  // Only stored here; the next Play or PlayOneShot passes it to Chunk.
  if (Source* source = Find(id); source && pitch > 0) source->pitch = pitch;
}

void SdlAudioDevice::Vibrate() {
  if (haptic_) SDL_HapticRumblePlay(haptic_, 0.5f, 150);
}

Mix_Chunk* SdlAudioDevice::Chunk(const AudioClip& clip, float pitch) {
  if (!open_ || clip.empty()) return nullptr;
  // Rounding keeps the cache key exact: a pitch of 1.0594631 becomes 1059. Without 16-bit output
  // every pitch becomes 1000 and shares the plain clip.
  const int thousandths = outputChannels_ > 0 ? static_cast<int>(std::lround(pitch * 1000)) : 1000;
  const auto key = std::make_pair(clip.name, thousandths);
  if (auto found = chunks_.find(key); found != chunks_.end()) return found->second;

  Mix_Chunk* chunk = nullptr;
  if (thousandths == 1000) {
    const std::string path = (folder_ / (clip.name + std::string(sound::kClipExtension))).string();
    chunk = Mix_LoadWAV(path.c_str());
  } else if (Mix_Chunk* original = Chunk(clip, 1.0f)) {
    // Linear resampling of the converted clip: faster playback, higher pitch.
    const double rate = thousandths / 1000.0;
    const int channels = outputChannels_;
    // `alen` counts bytes: two per sample, one sample per channel in each frame.
    const size_t frames = original->alen / (2 * channels);
    const size_t outFrames = std::max<size_t>(1, static_cast<size_t>(frames / rate));
    const Uint32 bytes = static_cast<Uint32>(outFrames * channels * 2);
    auto* out = static_cast<Sint16*>(SDL_malloc(bytes));
    if (out) {
      const auto* in = reinterpret_cast<const Sint16*>(original->abuf);
      for (size_t f = 0; f < outFrames; ++f) {
        // At rate 1.5, output frame 3 falls at 4.5, halfway between input frames 4 and 5, so each
        // counts half.
        const double at = f * rate;
        const size_t i = std::min(static_cast<size_t>(at), frames - 1);
        const size_t j = std::min(i + 1, frames - 1);
        const double w = at - static_cast<double>(i);
        for (int c = 0; c < channels; ++c)
          out[f * channels + c] = static_cast<Sint16>(
              std::lround(in[i * channels + c] * (1 - w) + in[j * channels + c] * w));
      }
      chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
      if (chunk) {
        // Marks the samples as the chunk's own, so Mix_FreeChunk frees them along with it.
        chunk->allocated = 1;
        chunk->abuf = reinterpret_cast<Uint8*>(out);
        chunk->alen = bytes;
        chunk->volume = MIX_MAX_VOLUME;
      } else {
        SDL_free(out);
      }
    }
  }
  // For a pitched clip, the nested call has already stored the plain one under 1000, so further
  // pitches resample it without loading the file again.
  chunks_[key] = chunk;
  return chunk;
}

} // namespace durak::sdl
