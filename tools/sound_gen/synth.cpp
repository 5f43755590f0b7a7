/*
 * Builds sounds as float sample buffers from sines, filtered noise and envelopes. PluckedTone and
 * NoiseBurst multiply a source by Pluck sample by sample and fade the ends; MixInto layers the
 * results, and Normalize sets the final peak. Noise and Biquad carry state between calls, so the
 * order of calls shapes the sound.
 */
#include "tools/sound_gen/synth.h"

#include <algorithm>
#include <cmath>

namespace durak::sounds {

// Twelve steps double the frequency: 69 gives 440 Hz and 81 gives 880 Hz.
double NoteFrequency(double midiNote) {
  return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0);
}

// A xorshift step: a zero state would stay zero for good. The top 53 bits divided by 2^52 span 0
// to 2, and subtracting 1 centres them on zero.
float Noise::Next() {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return static_cast<float>(static_cast<double>(state >> 11) / 4503599627370496.0 - 1.0);
}

// Dividing by a0 here spares Run the division. The frequency must stay below half the sample rate,
// or alpha turns negative and the filter unstable.
Biquad Biquad::LowPass(double frequency, double q) {
  const double w = 2 * kPi * frequency / kSampleRate;
  const double alpha = std::sin(w) / (2 * q);
  const double a0 = 1 + alpha;
  Biquad f;
  f.b0 = (1 - std::cos(w)) / 2 / a0;
  f.b1 = (1 - std::cos(w)) / a0;
  f.b2 = f.b0;
  f.a1 = -2 * std::cos(w) / a0;
  f.a2 = (1 - alpha) / a0;
  return f;
}

Biquad Biquad::BandPass(double frequency, double q) {
  const double w = 2 * kPi * frequency / kSampleRate;
  const double alpha = std::sin(w) / (2 * q);
  const double a0 = 1 + alpha;
  Biquad f;
  f.b0 = alpha / a0;
  f.b1 = 0;
  f.b2 = -alpha / a0;
  f.a1 = -2 * std::cos(w) / a0;
  f.a2 = (1 - alpha) / a0;
  return f;
}

float Biquad::Run(float x) {
  const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
  x2 = x1;
  x1 = x;
  y2 = y1;
  y1 = y;
  return static_cast<float>(y);
}

// Both branches give 1 at t == attack, so the level has no jump. One decay time later it is about
// 0.37.
double Pluck(double t, double attack, double decay) {
  if (t < 0) return 0;
  if (t < attack) return std::sin(t / attack * kPi / 2);
  return std::exp(-(t - attack) / decay);
}

double Swell(double t, double length, double attack, double release) {
  if (t < 0 || t > length) return 0;
  double level = 1;
  if (t < attack) level = 0.5 - 0.5 * std::cos(t / attack * kPi);
  const double left = length - t;
  if (left < release) level *= 0.5 - 0.5 * std::cos(left / release * kPi);
  return level;
}

double ToneAt(const Tone& tone, double t) {
  const double phase = 2 * kPi * tone.frequency * t;
  const double sine = std::sin(phase);
  const double detuned = std::sin(phase * (1 + tone.detune));
  const double cycle = std::fmod(tone.frequency * t, 1.0);
  const double triangle = 4 * std::abs(cycle - 0.5) - 1;
  const double body = (1 - tone.triangle) * sine + tone.triangle * triangle;
  // The divisor is the sum of the weights, 0.7 + 0.3 + octave, which keeps the tone within -1 to
  // 1.
  return (0.7 * body + 0.3 * detuned + tone.octave * std::sin(2 * phase)) / (1 + tone.octave);
}

// Without wrap the target grows to fit. With wrap its length is fixed and must not be zero: at
// length 100, offset 90, a 20-sample source fills 90 to 99, then 0 to 9.
void MixInto(Samples& target, const Samples& source, int offset, double gain, bool wrap) {
  if (!wrap && target.size() < offset + source.size()) target.resize(offset + source.size());
  const size_t n = target.size();
  for (size_t i = 0; i < source.size(); ++i) {
    const size_t at = wrap ? (offset + i) % n : offset + i;
    target[at] += static_cast<float>(source[i] * gain);
  }
}

Samples PluckedTone(const Tone& tone, double length, double attack, double decay) {
  Samples out(ToSamples(length));
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    out[i] = static_cast<float>(ToneAt(tone, t) * Pluck(t, attack, decay));
  }
  FadeEdges(out);
  return out;
}

Samples NoiseBurst(Noise& noise, Biquad filter, double length, double attack, double decay) {
  Samples out(ToSamples(length));
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    out[i] = static_cast<float>(filter.Run(noise.Next()) * Pluck(t, attack, decay));
  }
  FadeEdges(out);
  return out;
}

void Normalize(Samples& samples, double peak) {
  float largest = 0;
  for (float s : samples)
    largest = std::max(largest, std::abs(s));
  // Silence is left as it is, which avoids dividing by zero.
  if (largest <= 0) return;
  const float gain = static_cast<float>(peak / largest);
  for (float& s : samples)
    s *= gain;
}

void FadeEdges(Samples& samples, double seconds) {
  // Capping at half the length keeps the two fades from overlapping.
  const size_t n = std::min(samples.size() / 2, static_cast<size_t>(ToSamples(seconds)));
  for (size_t i = 0; i < n; ++i) {
    const float level = static_cast<float>(i) / static_cast<float>(n);
    samples[i] *= level;
    samples[samples.size() - 1 - i] *= level;
  }
}

} // namespace durak::sounds
