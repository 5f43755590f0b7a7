#pragma once
// The few building blocks every clip is made of: a mono sample buffer, soft oscillators,
// envelopes, seeded noise and gentle filters. Samples are floats in [-1, 1] at 44.1 kHz.

#include <cstdint>
#include <vector>

namespace durak::sounds {

inline constexpr int kSampleRate = 44100;
inline constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<float>;

inline int ToSamples(double seconds) {
  return static_cast<int>(seconds * kSampleRate + 0.5);
}

// Equal temperament around A4 = 440 Hz; 60 is middle C.
double NoteFrequency(double midiNote);

// A small xorshift generator, so each clip's noise is the same on every build.
class Noise {
public:
  explicit Noise(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
  // Uniform in [-1, 1).
  float Next();
  // Uniform in [lo, hi).
  double Between(double lo, double hi) { return lo + (hi - lo) * (Next() * 0.5 + 0.5); }

private:
  uint64_t state;
};

// A two-pole filter (the usual audio-cookbook biquad), run sample by sample.
class Biquad {
public:
  static Biquad LowPass(double frequency, double q = 0.707);
  static Biquad BandPass(double frequency, double q);
  float Run(float x);

private:
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// Attack in a quarter sine, then an exponential fall with time constant `decay`.
double Pluck(double t, double attack, double decay);
// Rises over `attack`, holds, and falls to zero over `release` at the end of `length`.
double Swell(double t, double length, double attack, double release);

// A soft tone: a sine, a second slightly detuned sine for warmth and a touch of the octave.
struct Tone {
  double frequency = 440;
  double detune = 0.003; // fraction of the frequency for the second voice
  double octave = 0.08;  // level of the second harmonic
  double triangle = 0;   // share of a triangle wave, rounder than a square, duller than a saw
};
double ToneAt(const Tone& tone, double t);

// Adds `source` times `gain` into `target` from sample `offset`, growing the target as needed;
// with `wrap` the target keeps its length and what runs past the end comes round to the start,
// which is how a loop is made seamless.
void MixInto(Samples& target, const Samples& source, int offset, double gain, bool wrap = false);

// Renders a tone of `length` seconds shaped by Pluck.
Samples PluckedTone(const Tone& tone, double length, double attack, double decay);
// Filtered noise of `length` seconds shaped by Pluck.
Samples NoiseBurst(Noise& noise, Biquad filter, double length, double attack, double decay);

// Scales the buffer so its largest sample is `peak`.
void Normalize(Samples& samples, double peak);
// Short fades at both ends so a clip never starts or stops with a step.
void FadeEdges(Samples& samples, double seconds = 0.004);

} // namespace durak::sounds
