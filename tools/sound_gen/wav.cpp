/*
 * Writes a 44-byte WAV header followed by 16-bit samples, lowest byte first. A clip from HalfRate
 * must be written with half the rate, or it plays twice as fast.
 */
#include "tools/sound_gen/wav.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace durak::sounds {

namespace {

// Shifts the bytes out lowest first on any machine: 44100 in 4 bytes becomes 44 AC 00 00.
void Put(std::ofstream& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

} // namespace

bool WriteWav(const std::string& path, const Samples& samples, int rate) {
  std::ofstream out(path, std::ios::binary);
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  out.write("RIFF", 4);
  // This size leaves out its own field and the tag before it: 44 - 8 = 36.
  Put(out, 36 + dataBytes, 4);
  out.write("WAVEfmt ", 8);
  Put(out, 16, 4); // size of the format chunk
  Put(out, 1, 2);  // PCM
  Put(out, 1, 2);  // mono
  Put(out, static_cast<uint32_t>(rate), 4);
  Put(out, static_cast<uint32_t>(rate) * 2, 4); // bytes a second
  Put(out, 2, 2);                               // bytes a frame
  Put(out, 16, 2);                              // bits a sample
  out.write("data", 4);
  Put(out, dataBytes, 4);
  for (float s : samples) {
    const long value = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
    Put(out, static_cast<uint32_t>(static_cast<int16_t>(value)), 2);
  }
  return static_cast<bool>(out);
}

Samples HalfRate(const Samples& samples) {
  Samples half((samples.size() + 1) / 2);
  for (std::size_t i = 0; i < half.size(); ++i) {
    // An odd last sample is paired with itself, so 5 samples give 3.
    const float next = 2 * i + 1 < samples.size() ? samples[2 * i + 1] : samples[2 * i];
    half[i] = (samples[2 * i] + next) / 2;
  }
  return half;
}

} // namespace durak::sounds
