#pragma once
// Writes 16-bit mono PCM WAV files.

#include "tools/sound_gen/synth.h"

#include <string>

namespace durak::sounds {

// Samples outside [-1, 1] are clamped. False when the file cannot be written.
bool WriteWav(const std::string& path, const Samples& samples, int rate = kSampleRate);

// The clip at half the sample rate, each pair of samples averaged (which also filters out what
// the lower rate cannot carry).
Samples HalfRate(const Samples& samples);

} // namespace durak::sounds
