/*
 * Plays the game's sounds through three sources on one element: one for effects, one for looping
 * music and one for turn sounds. AssignGeneratedClips names the clips and OnEnable picks up the
 * sources; the play and stop methods skip a source that is missing.
 */
#include "sound/audio_controller.h"

#include "platform/canvas.h"
#include "platform/element.h"
#include "sound/clip_names.h"

#include <cmath>
#include <string>

namespace durak {

AudioController* AudioController::Instance(const Canvas& canvas) {
  return canvas.GetComponentInChildren<AudioController>(true);
}

void AudioController::AssignGeneratedClips() {
  // The order must match kEffectClipNames, as names are assigned by position. The assertion below
  // catches a difference in count, not in order.
  AudioClip* const effects[] = {
      &start, &cardhit, &cardcombo, &thirtyone, &prepare, &endgame, &endleavegame, &tapdown,
      &tapup, &collect, &timerdown, &timerend,  &button,  &flip,    &nextturn,     &message};
  static_assert(std::size(effects) == sound::kEffectClipNames.size());
  for (size_t i = 0; i < std::size(effects); ++i)
    effects[i]->name = std::string(sound::kEffectClipNames[i]);
  // Cleared first, so a repeated call does not double the list.
  AtmosphereSound.clear();
  for (std::string_view name : sound::kMusicClipNames)
    AtmosphereSound.push_back({std::string(name)});
  TurnSound.clear();
  for (std::string_view name : sound::kTurnClipNames)
    TurnSound.push_back({std::string(name)});
}

// Taken at the first activation, not at Start: the menu applies the stored settings in its own
// first frame and must find the sources already there.
void AudioController::OnEnable() {
  if (sourcesTaken_) return;
  sourcesTaken_ = true;
  // Roles follow the order of the components: first effects, second music, third turns. With fewer
  // than three, the later ones stay null.
  AudioSource* found[3] = {};
  size_t count = 0;
  for (size_t i = 0; i < element().ComponentCount() && count < 3; ++i)
    if (auto* source = dynamic_cast<AudioSource*>(&element().ComponentAt(i)))
      found[count++] = source;
  audioeffect = found[0];
  audioatmosphere = found[1];
  audioeffectturn = found[2];
  if (audioatmosphere) audioatmosphere->loop = true;
}

// Switches sound by volume, so a muted effect keeps running silently.
void AudioController::SetSFX(bool sfx) {
  const float volume = sfx ? 1.0f : 0.0f;
  if (audioeffect) audioeffect->SetVolume(volume);
  if (audioeffectturn) audioeffectturn->SetVolume(volume);
}

void AudioController::SetMusic(bool music) {
  if (music) {
    PlayAtmosferSound(0);
  } else if (audioatmosphere) {
    audioatmosphere->Stop();
  }
}

void AudioController::PlayAtmosferSound(int32_t select) {
  // The sign is tested before the cast, which would turn a negative index into a huge one.
  if (!audioatmosphere || select < 0 || static_cast<size_t>(select) >= AtmosphereSound.size())
    return;
  audioatmosphere->clip = AtmosphereSound[select];
  audioatmosphere->Play();
}

void AudioController::PlayVibro() {
  if (vibro) device_->Vibrate();
}

void AudioController::AppPauseOnBackgroundAudio(bool) {}

void AudioController::PlayEffect(const AudioClip& clip, bool vibrates) {
  if (audioeffect) audioeffect->PlayOneShot(clip);
  if (vibrates) PlayVibro();
}

void AudioController::PlayTurn(int32_t step) {
  if (!audioeffectturn || variantturn < 0 || static_cast<size_t>(variantturn) >= TurnSound.size())
    return;
  // Step 0 gives pitch 1 and each further step multiplies it by scale. The separate source keeps
  // this pitch away from the other effects.
  audioeffectturn->SetPitch(std::pow(scale, static_cast<float>(step)));
  audioeffectturn->PlayOneShot(TurnSound[variantturn]);
}

void AudioController::StopPlay() {
  if (audioeffect) audioeffect->Stop();
}

void AudioController::StopAllSound() {
  StopPlay();
  if (audioatmosphere) audioatmosphere->Stop();
  if (audioeffectturn) audioeffectturn->Stop();
}

} // namespace durak
