#pragma once
// The rule for players' names, applied by the app to a new guest's name and by the game
// server to every name it is sent: the first 20 characters, then only the Latin letters a-z and
// A-Z, the digits and the Cyrillic letters а-я and А-Я (so neither ё nor Ё). The result may be
// empty.
//
// Characters are counted as UTF-16 units, as the names are counted on the phones that first
// sent them: a character outside the Basic Multilingual Plane counts as two, and one cut in half
// at the limit is dropped with the rest. A byte that does not start a valid UTF-8 sequence
// (overlong forms and surrogates included) is one character that matches nothing.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace durak {

namespace name_rules {

inline constexpr int kMaxNameUnits = 20;

// The code point at `at` and its length in bytes; an invalid sequence reads as one byte of
// U+FFFD.
inline std::pair<char32_t, std::size_t> NextCodePoint(std::string_view text, std::size_t at) {
  constexpr char32_t kInvalid = 0xFFFD;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t cp = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    cp = lead & 0x07;
  } else {
    return {kInvalid, 1};
  }
  if (at + length > text.size()) return {kInvalid, 1};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return {kInvalid, 1};
    cp = (cp << 6) | (byte(at + i) & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return {kInvalid, 1};
  }
  return {cp, length};
}

inline bool KeptInName(char32_t cp) {
  return (cp >= U'a' && cp <= U'z') || (cp >= U'A' && cp <= U'Z') || (cp >= U'0' && cp <= U'9') ||
         (cp >= U'а' && cp <= U'я') || (cp >= U'А' && cp <= U'Я');
}

} // namespace name_rules

inline std::string CleanPlayerName(std::string_view text) {
  std::string out;
  int units = 0;
  for (std::size_t at = 0; at < text.size() && units < name_rules::kMaxNameUnits;) {
    const auto [cp, length] = name_rules::NextCodePoint(text, at);
    units += cp >= 0x10000 ? 2 : 1;
    if (name_rules::KeptInName(cp)) out.append(text.substr(at, length));
    at += length;
  }
  return out;
}

} // namespace durak
