// Everything is kept soft: effects peak well below full scale, card sounds are noise filtered
// below a few kilohertz, and tones are sines with a little detune and only a trace of harmonics.

#include "tools/sound_gen/clips.h"

#include <cmath>
#include <initializer_list>

namespace durak::sounds {

namespace {

constexpr double kEffectPeak = 0.5;
constexpr double kMusicPeak = 0.3;

// A card landing: a short band of paper noise over a low, soft thump.
Samples CardHit(Noise& noise, double brightness) {
  Samples out = NoiseBurst(noise, Biquad::BandPass(1100 * brightness, 0.8), 0.14, 0.002, 0.025);
  Samples lowpassed(out.size());
  Biquad smooth = Biquad::LowPass(3500);
  for (size_t i = 0; i < out.size(); ++i)
    lowpassed[i] = smooth.Run(out[i]);
  MixInto(lowpassed, PluckedTone({.frequency = 150, .detune = 0, .octave = 0}, 0.1, 0.002, 0.02), 0,
          0.08);
  return lowpassed;
}

// A card sliding: noise through a band that sweeps upward. A state-variable filter can be
// retuned every sample without losing its memory, unlike the biquad.
Samples CardSlide(Noise& noise, double length, double from, double to) {
  Samples out(ToSamples(length));
  double low = 0, band = 0;
  Biquad smooth = Biquad::LowPass(3000);
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    const double f = 2 * std::sin(kPi * (from + (to - from) * t / length) / kSampleRate);
    low += f * band;
    const double high = noise.Next() - low - 1.2 * band;
    band += f * high;
    out[i] = smooth.Run(static_cast<float>(band)) *
             static_cast<float>(Swell(t, length, length * 0.4, length * 0.5));
  }
  return out;
}

Samples Chord(std::initializer_list<double> notes, double spacing, double length, double decay,
              double detune = 0.004) {
  Samples out;
  int index = 0;
  for (double note : notes) {
    Tone tone{.frequency = NoteFrequency(note), .detune = detune, .octave = 0.05};
    MixInto(out, PluckedTone(tone, length - spacing * index, 0.006, decay),
            ToSamples(spacing * index), 1);
    ++index;
  }
  return out;
}

Samples Finish(Samples samples, double peak = kEffectPeak) {
  FadeEdges(samples);
  Normalize(samples, peak);
  return samples;
}

Samples RenderCardHit() {
  Noise noise(1);
  return Finish(CardHit(noise, 1.0));
}

Samples RenderFlip() {
  Noise noise(2);
  Samples out = CardSlide(noise, 0.09, 700, 1600);
  MixInto(out, CardHit(noise, 1.2), ToSamples(0.07), 0.6);
  return Finish(out, 0.4);
}

// The deal: a riffle of small card clicks swelling and fading, then the deck squared up.
Samples RenderPrepare() {
  Noise noise(3);
  Samples out(ToSamples(1.1));
  double t = 0.02;
  while (t < 0.78) {
    const double swell = std::sin(t / 0.8 * kPi);
    Samples click =
        NoiseBurst(noise, Biquad::BandPass(noise.Between(1400, 2200), 1.2), 0.03, 0.001, 0.006);
    MixInto(out, click, ToSamples(t), 0.5 + 0.5 * swell);
    t += noise.Between(0.018, 0.032);
  }
  MixInto(out, CardHit(noise, 0.8), ToSamples(0.86), 1.4);
  return Finish(out, 0.45);
}

Samples RenderCardCombo() {
  Noise noise(4);
  Samples out = CardHit(noise, 1.0);
  MixInto(out, CardHit(noise, 1.1), ToSamples(0.08), 0.9);
  MixInto(out, Chord({76, 83}, 0.07, 0.6, 0.18), ToSamples(0.1), 0.12);
  return Finish(out);
}

Samples RenderThirtyOne() {
  return Finish(Chord({72, 76, 79, 84}, 0.09, 1.2, 0.3), 0.45);
}

Samples RenderStart() {
  Samples out = Chord({67, 72}, 0.14, 1.0, 0.3);
  MixInto(out, Chord({60, 64, 67}, 0, 1.0, 0.4), ToSamples(0.14), 0.35);
  return Finish(out, 0.45);
}

// End of the game: a warm rising arpeggio that settles on a held chord.
Samples RenderEndGame() {
  Samples out = Chord({60, 64, 67, 72}, 0.16, 2.2, 0.5);
  MixInto(out, Chord({48, 55, 64}, 0, 1.7, 0.7, 0.002), ToSamples(0.5), 0.5);
  return Finish(out, 0.5);
}

Samples RenderEndLeaveGame() {
  return Finish(Chord({69, 65, 62, 57}, 0.15, 1.5, 0.35), 0.45);
}

Samples RenderTap(double frequency, double level) {
  Noise noise(5);
  Samples out = NoiseBurst(noise, Biquad::LowPass(1800), 0.02, 0.0005, 0.003);
  MixInto(out, PluckedTone({.frequency = frequency, .detune = 0, .octave = 0}, 0.06, 0.001, 0.012),
          0, 0.8);
  return Finish(out, level);
}
Samples RenderTapDown() {
  return RenderTap(520, 0.35);
}
Samples RenderTapUp() {
  return RenderTap(700, 0.28);
}

// A rounded click: a short falling blip with a breath of noise.
Samples RenderButton() {
  Noise noise(6);
  Samples out(ToSamples(0.07));
  double phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    phase += 2 * kPi * (900 - 3000 * t) / kSampleRate;
    out[i] = static_cast<float>(std::sin(phase) * Pluck(t, 0.001, 0.012));
  }
  MixInto(out, NoiseBurst(noise, Biquad::LowPass(2500), 0.015, 0.0005, 0.002), 0, 0.3);
  return Finish(out, 0.4);
}

// Coins: a quick run of small bells, each a sine pair with a faint inharmonic partial.
Samples RenderCollect() {
  Noise noise(7);
  Samples out(ToSamples(0.9));
  const double notes[] = {88, 91, 96, 91, 96};
  double t = 0;
  for (double note : notes) {
    const double f = NoteFrequency(note - 12);
    Samples bell(ToSamples(0.5));
    for (size_t i = 0; i < bell.size(); ++i) {
      const double s = static_cast<double>(i) / kSampleRate;
      const double body = ToneAt({.frequency = f, .detune = 0.006, .octave = 0.1}, s);
      const double shimmer = std::sin(2 * kPi * f * 2.76 * s) * 0.12 * Pluck(s, 0.001, 0.04);
      bell[i] = static_cast<float>((body + shimmer) * Pluck(s, 0.002, 0.12));
    }
    FadeEdges(bell);
    MixInto(out, bell, ToSamples(t), noise.Between(0.7, 1.0));
    t += noise.Between(0.06, 0.09);
  }
  return Finish(out, 0.42);
}

// The tick of the last ten seconds: a short, woody knock.
Samples RenderTimerDown() {
  Noise noise(8);
  Samples out =
      PluckedTone({.frequency = 1046, .detune = 0.002, .octave = 0.05}, 0.09, 0.001, 0.018);
  MixInto(out, NoiseBurst(noise, Biquad::BandPass(1500, 1.5), 0.02, 0.0005, 0.003), 0, 0.4);
  return Finish(out, 0.35);
}

// Time is up: two soft falling tones.
Samples RenderTimerEnd() {
  Samples out;
  MixInto(out, PluckedTone({.frequency = NoteFrequency(69), .triangle = 0.3}, 0.5, 0.005, 0.16), 0,
          1);
  MixInto(out, PluckedTone({.frequency = NoteFrequency(64), .triangle = 0.3}, 0.7, 0.005, 0.22),
          ToSamples(0.22), 1);
  Biquad smooth = Biquad::LowPass(2500);
  for (float& s : out)
    s = smooth.Run(s);
  return Finish(out, 0.45);
}

Samples RenderNextTurn() {
  return Finish(PluckedTone({.frequency = NoteFrequency(74), .octave = 0.15}, 0.35, 0.003, 0.09),
                0.35);
}

// The chat chime: two bell-like notes a fifth apart.
Samples RenderMessage() {
  return Finish(Chord({76, 83}, 0.12, 0.9, 0.25, 0.006), 0.4);
}

Samples RenderTurn() {
  return Finish(PluckedTone({.frequency = NoteFrequency(72), .octave = 0.05}, 0.3, 0.004, 0.08),
                0.35);
}

// The music: eight bars of pad, arpeggio and bass over a calm progression. Every note is mixed
// in with wrap-round, so the tails of the last bar sound over the first and the loop has no seam.
Samples RenderAtmosphere() {
  constexpr double kBar = 3.0;
  constexpr double kEighth = kBar / 8;
  // Chord tones as MIDI notes, root first.
  const std::initializer_list<double> progression[8] = {
      {48, 55, 59, 64}, {45, 52, 55, 60}, {41, 48, 52, 57}, {43, 50, 55, 59},
      {48, 55, 59, 64}, {40, 47, 55, 59}, {41, 48, 52, 57}, {43, 50, 53, 60}};
  const int pattern[8] = {1, 2, 3, 2, 1, 3, 2, 3};
  Samples out(ToSamples(kMusicSeconds));
  Noise noise(9);
  for (int bar = 0; bar < 8; ++bar) {
    const std::vector<double> chord(progression[bar]);
    const int barStart = ToSamples(bar * kBar);
    for (size_t n = 1; n < chord.size(); ++n) {
      Samples pad(ToSamples(kBar + 1.2));
      const Tone tone{.frequency = NoteFrequency(chord[n]), .detune = 0.0025, .octave = 0.02};
      for (size_t i = 0; i < pad.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        pad[i] = static_cast<float>(ToneAt(tone, t) * Swell(t, kBar + 1.2, 1.0, 1.4));
      }
      MixInto(out, pad, barStart, 0.12, true);
    }
    for (int beat : {0, 4}) {
      const Tone bass{.frequency = NoteFrequency(chord[0] - 12), .detune = 0.001, .octave = 0.2};
      MixInto(out, PluckedTone(bass, 1.6, 0.02, 0.6), barStart + ToSamples(beat * kEighth), 0.3,
              true);
    }
    for (int step = 0; step < 8; ++step) {
      const double note = chord[pattern[step]] + 12 + (step == 5 && bar % 2 ? 12 : 0);
      const Tone pluck{
          .frequency = NoteFrequency(note), .detune = 0.003, .octave = 0.1, .triangle = 0.2};
      MixInto(out, PluckedTone(pluck, 1.4, 0.008, 0.35),
              barStart + ToSamples(step * kEighth + noise.Between(0, 0.008)),
              step == 0 ? 0.22 : 0.16, true);
    }
  }
  // Round off the top; the filter runs round the loop twice so its state at the start is the
  // one the end leaves behind.
  Biquad smooth = Biquad::LowPass(2800);
  for (float s : out)
    smooth.Run(s);
  for (float& s : out)
    s = smooth.Run(s);
  Normalize(out, kMusicPeak);
  return out;
}

} // namespace

const std::vector<ClipRecipe>& ClipRecipes() {
  static const std::vector<ClipRecipe> recipes = {
      {"start", RenderStart},
      {"cardhit", RenderCardHit},
      {"cardcombo", RenderCardCombo},
      {"thirtyone", RenderThirtyOne},
      {"prepare", RenderPrepare},
      {"endgame", RenderEndGame},
      {"endleavegame", RenderEndLeaveGame},
      {"tapdown", RenderTapDown},
      {"tapup", RenderTapUp},
      {"collect", RenderCollect},
      {"timerdown", RenderTimerDown},
      {"timerend", RenderTimerEnd},
      {"button", RenderButton},
      {"flip", RenderFlip},
      {"nextturn", RenderNextTurn},
      {"message", RenderMessage},
      {"turn0", RenderTurn},
      {"atmosphere0", RenderAtmosphere},
  };
  return recipes;
}

} // namespace durak::sounds
