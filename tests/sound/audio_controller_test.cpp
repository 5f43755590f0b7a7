// The audio controller's rules against the recording device: which clip each operation plays and
// on which source, what the effects and music settings do to what is heard, and when the device
// vibrates.

#include "sound/audio_controller.h"
#include "sound/recording_audio_device.h"

#include "platform/canvas.h"
#include "platform/loop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace durak {
namespace {

using Kind = RecordingAudioDevice::Kind;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The layout of the app: one element with the three sources and the controller.
struct Audio {
  // The order matters: the controller tells the sources apart by their position on the element, so
  // they are added as effects, music, turn, and before the controller that looks for them. With
  // active false the element is switched off first, and the controller has not taken any source
  // yet.
  explicit Audio(bool active = true) {
    holder.SetActive(active);
    effects = &holder.AddComponent<AudioSource>(device);
    music = &holder.AddComponent<AudioSource>(device);
    turn = &holder.AddComponent<AudioSource>(device);
    audio = &holder.AddComponent<AudioController>(device);
    audio->AssignGeneratedClips();
  }
  // Clips that can be heard now; a sound still running at volume zero is left out. The names come
  // in the order of the sources, not of the starts, so an effect is listed before music that began
  // earlier.
  std::vector<std::string> Heard() const {
    std::vector<std::string> names;
    for (const AudioClip& clip : device.Audible())
      names.push_back(clip.name);
    return names;
  }

  // The order of declaration is also one of lifetime: members are destroyed in reverse, so the
  // canvas with its components goes before the loop and the device they were given. The raw
  // pointers below refer to components of the holder and own nothing.
  RecordingAudioDevice device;
  Loop loop;
  Canvas canvas{loop};
  Element& holder = canvas.AddChild("Audio");
  AudioSource* effects;
  AudioSource* music;
  AudioSource* turn;
  AudioController* audio;
};

TEST(AudioControllerTest, TakesTheFirstThreeSourcesAtOnceOnActivation) {
  Audio a;
  // No frame has run: the menu's first frame must already find the sources.
  EXPECT_EQ(a.audio->audioeffect, a.effects);
  EXPECT_EQ(a.audio->audioatmosphere, a.music);
  EXPECT_EQ(a.audio->audioeffectturn, a.turn);
  EXPECT_TRUE(a.music->loop);
  EXPECT_EQ(AudioController::Instance(a.canvas), a.audio);
}

TEST(AudioControllerTest, FindsTheInstanceEvenWhileInactive) {
  // The holder is inactive, so the lookup has to search switched-off elements too. This controller
  // still exists when the second canvas is asked, which shows that the search is per canvas and
  // not one global instance.
  Audio a(false);
  EXPECT_EQ(AudioController::Instance(a.canvas), a.audio);
  Loop loop;
  Canvas empty(loop);
  EXPECT_EQ(AudioController::Instance(empty), nullptr);
}

TEST(AudioControllerTest, EachOperationPlaysItsClipOnceOnTheEffectSource) {
  struct Case {
    // A pointer to the member function lets one loop run all the operations; vibrates tells
    // whether the operation also shakes the device when vibro is on.
    void (AudioController::*play)();
    const char* clip;
    bool vibrates;
  };
  const Case cases[] = {
      {&AudioController::PlayButton, "button", false},
      {&AudioController::PlayCardHit, "cardhit", false},
      {&AudioController::PlayCardsPrepare, "prepare", true},
      {&AudioController::PlayEndGame, "endgame", true},
      {&AudioController::PlayTimerDown, "timerdown", false},
      {&AudioController::PlayTimerEnd, "timerend", false},
      {&AudioController::PlayCollect, "collect", true},
      {&AudioController::PlayMessage, "message", false},
      {&AudioController::PlayStart, "start", false},
      {&AudioController::PlayCardsCombo, "cardcombo", false},
      {&AudioController::PlayCardsThirtyOne, "thirtyone", false},
      {&AudioController::PlayEndLeaveGame, "endleavegame", false},
      {&AudioController::PlayTapDown, "tapdown", false},
      {&AudioController::PlayTapUp, "tapup", false},
      {&AudioController::PlayPageFlip, "flip", false},
      {&AudioController::PlayNextTurn, "nextturn", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clip);
    for (bool vibro : {false, true}) {
      // A fresh fixture for each combination, so the event log and the vibration count start from
      // zero.
      Audio a;
      a.audio->vibro = vibro;
      (a.audio->*c.play)();
      (a.audio->*c.play)();
      // One-shots overlap: the second does not cut the first.
      ASSERT_EQ(a.device.events.size(), 2u);
      for (const auto& event : a.device.events) {
        EXPECT_EQ(event.kind, Kind::oneShot);
        EXPECT_EQ(event.source, a.effects->id());
        EXPECT_EQ(event.clip.name, c.clip);
      }
      EXPECT_THAT(a.Heard(), ElementsAre(c.clip, c.clip));
      // Two calls give two vibrations, but only if the setting is on and the operation is one that
      // vibrates; otherwise there are none.
      EXPECT_EQ(a.device.vibrations, vibro && c.vibrates ? 2 : 0);
    }
  }
}

TEST(AudioControllerTest, EffectsOffSilencesEffectsButNotMusicNorVibration) {
  Audio a;
  a.audio->vibro = true;
  a.audio->SetSFX(false);
  a.audio->SetMusic(true);
  a.audio->PlayButton();
  a.audio->PlayCollect();
  a.audio->PlayTurn();
  EXPECT_THAT(a.Heard(), ElementsAre("atmosphere0"));
  // Of the three calls only PlayCollect vibrates, and it does so although its sound is muted: the
  // vibration depends on vibro, not on the effects setting.
  EXPECT_EQ(a.device.vibrations, 1);
  EXPECT_EQ(a.effects->volume(), 0);
  EXPECT_EQ(a.turn->volume(), 0);
  EXPECT_EQ(a.music->volume(), 1);

  a.audio->SetSFX(true);
  EXPECT_EQ(a.effects->volume(), 1);
  EXPECT_EQ(a.turn->volume(), 1);
}

TEST(AudioControllerTest, TurningEffectsOffSilencesOneStillSoundingAndMusicGoesOn) {
  Audio a;
  a.audio->SetMusic(true);
  a.audio->PlayCardsPrepare();
  EXPECT_THAT(a.Heard(), ElementsAre("prepare", "atmosphere0"));
  // Muting sets the source's volume to zero and does not stop the clip, which is why "prepare"
  // comes back below without being played again.
  a.audio->SetSFX(false);
  EXPECT_THAT(a.Heard(), ElementsAre("atmosphere0"));
  // The volume belongs to the source, so the same effect is heard again when turned back on.
  a.audio->SetSFX(true);
  EXPECT_THAT(a.Heard(), ElementsAre("prepare", "atmosphere0"));
}

TEST(AudioControllerTest, MusicLoopsTrackZeroAndRestartsFromItsBeginning) {
  Audio a;
  a.audio->SetMusic(true);
  const auto& music = a.device.source(a.music->id());
  EXPECT_EQ(music.clip.name, "atmosphere0");
  EXPECT_TRUE(music.loop);
  // Ends the clips that are not looping, as if their time had run out.
  a.device.FinishAll();
  EXPECT_TRUE(a.music->isPlaying()) << "a loop never ends by itself";

  a.audio->SetMusic(false);
  EXPECT_FALSE(a.music->isPlaying());
  a.audio->SetMusic(true);
  EXPECT_TRUE(a.music->isPlaying());
  // The log is compared as a whole, so an extra start or stop would fail the test as surely as a
  // missing one.
  std::vector<Kind> kinds;
  for (const auto& event : a.device.events) {
    EXPECT_EQ(event.source, a.music->id());
    kinds.push_back(event.kind);
  }
  // Play starts the clip from its start; a resume would not show as a second play.
  EXPECT_THAT(kinds, ElementsAre(Kind::play, Kind::stop, Kind::play));
}

TEST(AudioControllerTest, MusicTrackOutOfRangeDoesNothing) {
  Audio a;
  // The generated clips hold one track, so now 0 and 1 are valid; 2 is the first index past the
  // end and -1 lies before the start.
  a.audio->AtmosphereSound.push_back({"second"});
  for (int select : {2, 3, -1})
    a.audio->PlayAtmosferSound(select);
  EXPECT_THAT(a.device.events, IsEmpty());
  a.audio->PlayAtmosferSound(1);
  EXPECT_EQ(a.device.source(a.music->id()).clip.name, "second");
  a.audio->AtmosphereSound.clear();
  // Turning music on asks for track 0, which no longer exists, so the log keeps just the one event
  // from track 1.
  a.audio->SetMusic(true);
  EXPECT_EQ(a.device.events.size(), 1u);
}

TEST(AudioControllerTest, VibratesOnlyWhenAllowed) {
  Audio a;
  a.audio->PlayVibro();
  EXPECT_EQ(a.device.vibrations, 0);
  a.audio->vibro = true;
  a.audio->PlayVibro();
  EXPECT_EQ(a.device.vibrations, 1);
}

// Before the first activation, or with sources missing from the layout, nothing sounds and
// nothing fails.
TEST(AudioControllerTest, WithoutSourcesEveryOperationDoesNothing) {
  // Run on controllers that lack some or all of their sources. It turns effects off first and
  // music off last, so both settings are also changed while there is nothing to apply them to.
  auto everything = [](AudioController& audio) {
    audio.SetSFX(false);
    audio.SetMusic(true);
    audio.PlayAtmosferSound(0);
    audio.PlayButton();
    audio.PlayCollect();
    audio.PlayTurn(3);
    audio.StopPlay();
    audio.StopAllSound();
    audio.SetMusic(false);
  };
  Audio inactive(false);
  everything(*inactive.audio);
  EXPECT_THAT(inactive.device.events, IsEmpty());
  // The source exists but the controller has not taken it, so SetSFX(false) could not reach its
  // volume. The button heard after activation shows that the early call leaves no mute behind.
  EXPECT_EQ(inactive.effects->volume(), 1);
  // Activation takes the sources, and from then on the operations work.
  inactive.holder.SetActive(true);
  inactive.audio->PlayButton();
  EXPECT_THAT(inactive.Heard(), ElementsAre("button"));

  RecordingAudioDevice device;
  Loop loop;
  Canvas canvas(loop);
  Element& holder = canvas.AddChild("Audio");
  // One source instead of three: the controller takes it for the effects and leaves the other two
  // pointers null.
  holder.AddComponent<AudioSource>(device);
  auto& audio = holder.AddComponent<AudioController>(device);
  audio.AssignGeneratedClips();
  EXPECT_NE(audio.audioeffect, nullptr);
  EXPECT_EQ(audio.audioatmosphere, nullptr);
  EXPECT_EQ(audio.audioeffectturn, nullptr);
  everything(audio);
  // Only the effect source exists: the button and the coins, then the stops.
  std::vector<std::string> played;
  // The log is read instead of Heard() because effects are off here: the one-shots still reach the
  // device, at zero volume. PlayTurn(3) leaves nothing, having no source.
  for (const auto& event : device.events)
    if (event.kind == Kind::oneShot) played.push_back(event.clip.name);
  EXPECT_THAT(played, ElementsAre("button", "collect"));
}

TEST(AudioControllerTest, TurnToneRisesBySemitonesOnItsOwnSource) {
  Audio a;
  a.audio->PlayTurn(0);
  a.audio->PlayTurn(12);
  ASSERT_EQ(a.device.events.size(), 2u);
  for (const auto& event : a.device.events) {
    EXPECT_EQ(event.source, a.turn->id());
    EXPECT_EQ(event.clip.name, "turn0");
  }
  EXPECT_FLOAT_EQ(a.device.events[0].pitch, 1.0f);
  // Each semitone multiplies the pitch by the same factor, about 1.0595, so twelve of them make an
  // octave, 2.0. The tolerance allows for rounding in that power.
  EXPECT_NEAR(a.device.events[1].pitch, 2.0f, 1e-4);
}

TEST(AudioControllerTest, StopPlayStopsEffectsAndStopAllSoundEverything) {
  Audio a;
  a.audio->SetMusic(true);
  a.audio->PlayEndGame();
  a.audio->PlayTurn();
  a.audio->StopPlay();
  // StopPlay touches the effect source alone; the turn tone has its own source and sounds on with
  // the music.
  EXPECT_THAT(a.Heard(), ElementsAre("atmosphere0", "turn0"));
  // Started again so that all three sources are sounding when StopAllSound is called.
  a.audio->PlayEndGame();
  a.audio->StopAllSound();
  EXPECT_THAT(a.Heard(), IsEmpty());
}

TEST(AudioControllerTest, AdvertPauseChangesNothing) {
  Audio a;
  a.audio->SetMusic(true);
  a.audio->PlayMessage();
  // Taken after the music and the message have started, so any play or stop caused by the pause
  // would raise the count.
  const auto events = a.device.events.size();
  for (bool pause : {true, false}) {
    a.audio->AppPauseOnBackgroundAudio(pause);
    EXPECT_EQ(a.device.events.size(), events);
    EXPECT_THAT(a.Heard(), ElementsAre("message", "atmosphere0"));
  }
}

} // namespace
} // namespace durak
