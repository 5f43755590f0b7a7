#pragma once
// The app's one sound component: background music, one-shot effects and the device's vibration.
// It takes the first three AudioSources of its element when first activated: 0 effects, 1 music,
// 2 turn tone. The menu applies the user's settings (SetSFX, vibro, SetMusic); the game flow, the
// table and the menus ask it for named effects. Interface thread only.

#include "platform/component.h"
#include "sound/audio_device.h"
#include "sound/audio_source.h"

#include <cstdint>
#include <vector>

namespace durak {

class Canvas;

class AudioController : public Component {
public:
  explicit AudioController(AudioDevice& device) : device_(&device) {}

  float scale = 1.0594631f; // one semitone: the pitch step of the turn tone
  int32_t variantturn = 0;
  AudioSource* audioatmosphere = nullptr;
  AudioSource* audioeffect = nullptr;
  AudioSource* audioeffectturn = nullptr;
  std::vector<AudioClip> AtmosphereSound;
  std::vector<AudioClip> TurnSound;
  AudioClip start, cardhit, cardcombo, thirtyone, prepare, endgame, endleavegame, tapdown, tapup,
      collect, timerdown, timerend, button, flip, nextturn, message;
  // The app's instance: the first AudioController in the canvas tree, inactive ones included.
  // Found in the tree rather than kept in a static, so separate canvases (tests, several apps in
  // one process) never share one.
  static AudioController* Instance(const Canvas& canvas);
  bool vibro = false;

  // Every clip field and array given the clips the sound generator writes.
  void AssignGeneratedClips();

  // Volume of the effect and turn-tone sources: 1 on, 0 off. The music keeps its own.
  void SetSFX(bool sfx);
  // On: track 0 from its beginning. Off: the music stops.
  void SetMusic(bool music);
  // Track `select` becomes the music and starts, looping; nothing for an index out of range.
  void PlayAtmosferSound(int32_t select);
  void PlayVibro();
  // Called as a full-screen advert shows and goes; the sound carries on unchanged.
  void AppPauseOnBackgroundAudio(bool pause);

  void PlayButton() { PlayEffect(button, false); }
  void PlayCardHit() { PlayEffect(cardhit, false); }
  void PlayCardsPrepare() { PlayEffect(prepare, true); }
  void PlayEndGame() { PlayEffect(endgame, true); }
  void PlayTimerDown() { PlayEffect(timerdown, false); }
  void PlayTimerEnd() { PlayEffect(timerend, false); }
  void PlayCollect() { PlayEffect(collect, true); }
  void PlayMessage() { PlayEffect(message, false); }
  // Effects nothing plays at present, kept with their clips.
  void PlayStart() { PlayEffect(start, false); }
  void PlayCardsCombo() { PlayEffect(cardcombo, false); }
  void PlayCardsThirtyOne() { PlayEffect(thirtyone, false); }
  void PlayEndLeaveGame() { PlayEffect(endleavegame, false); }
  void PlayTapDown() { PlayEffect(tapdown, false); }
  void PlayTapUp() { PlayEffect(tapup, false); }
  void PlayPageFlip() { PlayEffect(flip, false); }
  void PlayNextTurn() { PlayEffect(nextturn, false); }
  // The turn tone `TurnSound[variantturn]`, raised by `step` semitones (`scale` each).
  void PlayTurn(int32_t step = 0);
  // The effects stop; StopAllSound stops the music and the turn tone as well.
  void StopPlay();
  void StopAllSound();

protected:
  void OnEnable() override;

private:
  void PlayEffect(const AudioClip& clip, bool vibrates);

  AudioDevice* device_;
  bool sourcesTaken_ = false;
};

} // namespace durak
