#pragma once
// The names of the sound clips: the generator writes <name>.wav under assets/sounds, and the
// audio controller is given the same names. One list, so neither side can miss a clip.

#include <array>
#include <string_view>

namespace durak::sound {

inline constexpr std::string_view kSoundsFolder = "sounds";
inline constexpr std::string_view kClipExtension = ".wav";

// The one-shot effects, named as the controller's clip fields.
inline constexpr std::array<std::string_view, 16> kEffectClipNames = {
    "start", "cardhit", "cardcombo", "thirtyone", "prepare", "endgame", "endleavegame", "tapdown",
    "tapup", "collect", "timerdown", "timerend",  "button",  "flip",    "nextturn",     "message"};

// Music tracks (looping) and turn tones, in the order of the controller's arrays.
inline constexpr std::array<std::string_view, 1> kMusicClipNames = {"atmosphere0"};
inline constexpr std::array<std::string_view, 1> kTurnClipNames = {"turn0"};

} // namespace durak::sound
