// Runs the real durak-sounds into a fresh directory and reads back every clip: the files the game
// loads must all be there as 16-bit mono WAV at 44.1 kHz, audible but soft (no clipping, no
// shrill highs, no clicks at the edges), and the music must loop without a seam.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "sound/clip_names.h"
#include "tools/run_program.h"

namespace durak {
namespace {

namespace fs = std::filesystem;

constexpr double kFullScale = 32768.0;

struct Wav {
  bool valid = false;
  std::string problem;
  std::vector<int16_t> samples;
  double seconds() const { return samples.size() / 44100.0; }
};

uint32_t Little(const std::string& bytes, size_t at, int count) {
  uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i)
    value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

// Accepts exactly what the game needs: a PCM header of mono, 44100 Hz, 16 bits, and a data
// chunk that the file really holds.
Wav ReadWav(const fs::path& path) {
  Wav wav;
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  auto fail = [&](const char* why) {
    wav.problem = why;
    return wav;
  };
  if (bytes.size() < 44) return fail("shorter than a header");
  if (bytes.compare(0, 4, "RIFF") || bytes.compare(8, 8, "WAVEfmt ")) return fail("not RIFF WAVE");
  if (Little(bytes, 4, 4) != bytes.size() - 8) return fail("RIFF size wrong");
  if (Little(bytes, 16, 4) != 16 || Little(bytes, 20, 2) != 1) return fail("not plain PCM");
  if (Little(bytes, 22, 2) != 1) return fail("not mono");
  if (Little(bytes, 24, 4) != 44100 || Little(bytes, 28, 4) != 88200) return fail("not 44.1 kHz");
  if (Little(bytes, 32, 2) != 2 || Little(bytes, 34, 2) != 16) return fail("not 16-bit");
  if (bytes.compare(36, 4, "data")) return fail("no data chunk");
  const uint32_t size = Little(bytes, 40, 4);
  if (size != bytes.size() - 44 || size % 2) return fail("data size wrong");
  wav.samples.resize(size / 2);
  std::memcpy(wav.samples.data(), bytes.data() + 44, size);
  wav.valid = true;
  return wav;
}

double Peak(const std::vector<int16_t>& s) {
  int peak = 0;
  for (int16_t x : s)
    peak = std::max(peak, std::abs(static_cast<int>(x)));
  return peak / kFullScale;
}

// How fast the signal moves against how loud it is: about 2·sin(π·f/44100) for a tone of f Hz,
// so it stands for the loudness-weighted frequency of the clip.
double Brightness(const std::vector<int16_t>& s) {
  double level = 0, change = 0;
  for (size_t i = 1; i < s.size(); ++i) {
    level += double(s[i]) * s[i];
    change += double(s[i] - s[i - 1]) * (s[i] - s[i - 1]);
  }
  return std::sqrt(change / level);
}

class SoundGenTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    dir = new fs::path(fs::temp_directory_path() / ("durak_sounds_" + std::to_string(::getpid())));
    fs::remove_all(*dir);
    run = new testing::ProgramRun(testing::RunProgram(DURAK_SOUNDS_PATH, {dir->string()}, ""));
  }
  static void TearDownTestSuite() {
    fs::remove_all(*dir);
    delete dir;
    delete run;
  }
  static inline fs::path* dir = nullptr;
  static inline testing::ProgramRun* run = nullptr;
};

std::vector<std::string> Names(auto const& list) {
  return {list.begin(), list.end()};
}

TEST_F(SoundGenTest, WritesEveryClipTheGameNamesAndAManifestOfThem) {
  ASSERT_EQ(run->status, 0) << run->err;
  std::set<std::string> expected;
  for (const auto& list : {Names(sound::kEffectClipNames), Names(sound::kMusicClipNames),
                           Names(sound::kTurnClipNames)})
    for (const std::string& name : list)
      expected.insert(name + std::string(sound::kClipExtension));
  std::set<std::string> listed;
  std::ifstream manifest(*dir / "manifest.txt");
  for (std::string line; std::getline(manifest, line);)
    listed.insert(line);
  EXPECT_EQ(listed, expected);
  std::set<std::string> onDisk;
  for (const auto& entry : fs::directory_iterator(*dir))
    if (entry.path().extension() == sound::kClipExtension)
      onDisk.insert(entry.path().filename().string());
  EXPECT_EQ(onDisk, expected);
}

TEST_F(SoundGenTest, ClipsAreAudibleSoftAndShort) {
  ASSERT_EQ(run->status, 0) << run->err;
  struct Kind {
    std::vector<std::string> names;
    double minSeconds, maxSeconds, maxPeak;
  };
  const Kind kinds[] = {
      {Names(sound::kEffectClipNames), 0.03, 3.0, 0.7},
      {Names(sound::kTurnClipNames), 0.05, 1.0, 0.7},
      // The music sits under the effects.
      {Names(sound::kMusicClipNames), 20.0, 30.0, 0.4},
  };
  for (const Kind& kind : kinds)
    for (const std::string& name : kind.names) {
      SCOPED_TRACE(name);
      const Wav wav = ReadWav(*dir / (name + ".wav"));
      ASSERT_TRUE(wav.valid) << wav.problem;
      EXPECT_GE(wav.seconds(), kind.minSeconds);
      EXPECT_LE(wav.seconds(), kind.maxSeconds);
      EXPECT_GE(Peak(wav.samples), 0.05) << "too quiet to hear";
      EXPECT_LE(Peak(wav.samples), kind.maxPeak) << "too loud, or clipped";
      // 0.6 is a tone of about 4.2 kHz: card noises and bells stay well below it.
      EXPECT_LT(Brightness(wav.samples), 0.6) << "shrill";
    }
}

TEST_F(SoundGenTest, EffectsStartAndEndInSilenceSoTheyNeverClick) {
  ASSERT_EQ(run->status, 0) << run->err;
  for (const auto& list : {Names(sound::kEffectClipNames), Names(sound::kTurnClipNames)})
    for (const std::string& name : list) {
      SCOPED_TRACE(name);
      const Wav wav = ReadWav(*dir / (name + ".wav"));
      ASSERT_TRUE(wav.valid) << wav.problem;
      EXPECT_LT(std::abs(wav.samples.front()) / kFullScale, 0.005);
      EXPECT_LT(std::abs(wav.samples.back()) / kFullScale, 0.005);
    }
}

TEST_F(SoundGenTest, MusicEndJoinsItsStartWithoutAClick) {
  ASSERT_EQ(run->status, 0) << run->err;
  for (const std::string& name : Names(sound::kMusicClipNames)) {
    SCOPED_TRACE(name);
    const Wav wav = ReadWav(*dir / (name + ".wav"));
    ASSERT_TRUE(wav.valid) << wav.problem;
    const std::vector<int16_t>& s = wav.samples;
    // The step across the join against the steepest step of the music around it.
    int around = 0;
    for (size_t i = 1; i < 400; ++i) {
      around = std::max(around, std::abs(s[i] - s[i - 1]));
      around = std::max(around, std::abs(s[s.size() - i] - s[s.size() - i - 1]));
    }
    const int join = std::abs(s.front() - s.back());
    EXPECT_LE(join, around * 1.5 + 2) << "join " << join << ", steepest nearby " << around;
    // The music must actually be playing at the join, or the test above says nothing.
    EXPECT_GT(Peak({s.begin(), s.begin() + 4410}), 0.01);
  }
}

TEST_F(SoundGenTest, SameClipsOnEveryRun) {
  ASSERT_EQ(run->status, 0) << run->err;
  const fs::path again = *dir / "again";
  ASSERT_EQ(testing::RunProgram(DURAK_SOUNDS_PATH, {again.string()}, "").status, 0);
  for (const std::string& name : Names(sound::kEffectClipNames)) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ReadWav(*dir / (name + ".wav")).samples, ReadWav(again / (name + ".wav")).samples);
  }
}

} // namespace
} // namespace durak
