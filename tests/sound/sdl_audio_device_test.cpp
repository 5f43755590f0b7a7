// The SDL_mixer device on SDL's dummy output (a real mixer with no speaker) and with no output
// at all: both must take every request without failing, and the dummy one must really mix.

#include "sound/audio_controller.h"
#include "sound/audio_source.h"
#include "sound/sdl_audio_device.h"

#include "platform/canvas.h"
#include "platform/loop.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

namespace durak::sdl {
namespace {

// Polls the mixer, which plays on its own thread, until done() or a few seconds pass.
template <class Done> bool WaitFor(Done done) {
  // 300 polls 10 ms apart give about three seconds. The last call after the loop catches a
  // condition that came true during the final delay.
  for (int i = 0; i < 300; ++i) {
    if (done()) return true;
    SDL_Delay(10);
  }
  return done();
}

class SdlAudioDeviceTest : public ::testing::Test {
protected:
  // SDL reads the variable when audio is opened, so it must be set before open(). The 1 overwrites
  // an earlier value, such as the unknown driver one of the tests sets in the same process.
  void SetUp() override { ::setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

TEST_F(SdlAudioDeviceTest, DummyOutputPlaysClipsToTheirEnd) {
  SdlAudioDevice device(DURAK_SOUNDS_DIR);
  ASSERT_TRUE(device.open()) << SDL_GetError();
  const auto source = device.AddSource();
  device.Play(source, {"cardhit"}, false);
  EXPECT_TRUE(device.IsPlaying(source));
  EXPECT_TRUE(WaitFor([&] { return !device.IsPlaying(source); })) << "a 0.14 s clip never ended";

  // Played as a loop, so it must still be running after the delay, and only Stop ends it.
  device.Play(source, {"atmosphere0"}, true);
  SDL_Delay(50);
  EXPECT_TRUE(device.IsPlaying(source));
  device.SetVolume(source, 0);
  device.Stop(source);
  EXPECT_FALSE(device.IsPlaying(source));
}

TEST_F(SdlAudioDeviceTest, PitchedClipsAreResampledToMatchingLengths) {
  SdlAudioDevice device(DURAK_SOUNDS_DIR);
  ASSERT_TRUE(device.open()) << SDL_GetError();
  Mix_Chunk* plain = device.Chunk({"turn0"}, 1.0f);
  Mix_Chunk* octave = device.Chunk({"turn0"}, 2.0f);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(octave, nullptr);
  // Twice the pitch means the same sound in half the samples. alen counts bytes, but both chunks
  // are in the mixer's format, so the ratio is that of their lengths.
  EXPECT_NEAR(double(octave->alen) / plain->alen, 0.5, 0.01);
  EXPECT_EQ(device.Chunk({"turn0"}, 2.0f), octave) << "pitched clips are kept";
  EXPECT_EQ(device.Chunk({"no-such-clip"}, 1.0f), nullptr);
}

TEST_F(SdlAudioDeviceTest, OneShotsOverlapAndMissingClipsAreSilent) {
  SdlAudioDevice device(DURAK_SOUNDS_DIR);
  ASSERT_TRUE(device.open()) << SDL_GetError();
  const auto source = device.AddSource();
  // More one-shots than the source has channels: the busy ones give way.
  for (int i = 0; i < 12; ++i)
    device.PlayOneShot(source, {"prepare"});
  device.SetPitch(source, 1.5f);
  device.PlayOneShot(source, {"button"});
  device.PlayOneShot(source, {"no-such-clip"});
  device.Play(source, {"no-such-clip"}, false);
  // IsPlaying speaks of the clip started with Play, not of one-shots: it is false here while the
  // next line finds several channels still busy.
  EXPECT_FALSE(device.IsPlaying(source));
  EXPECT_GT(Mix_Playing(-1), 1);
  device.RemoveSource(source);
  // Asking for channel -1 counts all busy channels, so removing the source must have halted its
  // one-shots too.
  EXPECT_EQ(Mix_Playing(-1), 0);
  device.Play(source, {"cardhit"}, false);
  EXPECT_FALSE(device.IsPlaying(source)) << "a removed source plays no more";
  device.Vibrate();
}

TEST_F(SdlAudioDeviceTest, WithoutAnOutputEverythingIsSilentAndHarmless) {
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  SdlAudioDevice device(DURAK_SOUNDS_DIR);
  EXPECT_FALSE(device.open());
  // A source is still handed out after the failed open, so callers need no special path; even the
  // looping clip below never counts as playing.
  const auto source = device.AddSource();
  device.SetVolume(source, 0.5f);
  device.SetPitch(source, 2.0f);
  device.Play(source, {"cardhit"}, true);
  device.PlayOneShot(source, {"button"});
  EXPECT_FALSE(device.IsPlaying(source));
  device.Stop(source);
  device.Vibrate();
}

TEST_F(SdlAudioDeviceTest, ControllerRunsTheGameSoundsThroughTheMixer) {
  SdlAudioDevice device(DURAK_SOUNDS_DIR);
  ASSERT_TRUE(device.open()) << SDL_GetError();
  Loop loop;
  Canvas canvas(loop);
  Element& holder = canvas.AddChild("Audio");
  for (int i = 0; i < 3; ++i)
    holder.AddComponent<AudioSource>(device);
  auto& audio = holder.AddComponent<AudioController>(device);
  audio.AssignGeneratedClips();
  audio.SetSFX(true);
  audio.vibro = true;
  audio.SetMusic(true);
  EXPECT_TRUE(audio.audioatmosphere->isPlaying());
  audio.PlayCardsPrepare();
  audio.PlayTurn(2);
  audio.PlayCollect();
  // The three effects are on the mixer's channels, the turn tone two semitones up.
  std::set<Mix_Chunk*> playing;
  // Passing -1 returns the number of channels without changing it. Mix_GetChunk can return the
  // last chunk of an idle channel, so Mix_Playing is asked first.
  for (int channel = 0; channel < Mix_AllocateChannels(-1); ++channel)
    if (Mix_Playing(channel)) playing.insert(Mix_GetChunk(channel));
  // Chunk returns the same pointer for a clip and pitch it already holds, so comparing pointers
  // tells which sounds are on the channels.
  EXPECT_EQ(playing.count(device.Chunk(audio.prepare, 1)), 1u);
  EXPECT_EQ(playing.count(device.Chunk(audio.collect, 1)), 1u);
  // Two semitones are scale squared, about 1.12; the pitch must match the one the controller used,
  // or Chunk would give another pointer.
  EXPECT_EQ(playing.count(device.Chunk(audio.TurnSound[0], std::pow(audio.scale, 2.0f))), 1u);
  SDL_Delay(50);
  EXPECT_TRUE(audio.audioatmosphere->isPlaying()) << "the music loops on";
  audio.SetMusic(false);
  EXPECT_FALSE(audio.audioatmosphere->isPlaying());
}

} // namespace
} // namespace durak::sdl
