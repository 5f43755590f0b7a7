/*
 * Keeps a colour as four floats, opaque white by default, built from 8-bit channels or hex text
 * and combined by multiplying channel by channel.
 */
#pragma once
// Colours of the drawing components: RGBA channels as fractions 0..1, as tints multiply.

#include <cstdint>
#include <optional>
#include <string_view>

namespace durak {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;

  static constexpr Color Rgba8(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }
  // "#RRGGBB" or "#RRGGBBAA" (the '#' optional); nothing for anything else.
  static constexpr std::optional<Color> FromHex(std::string_view hex) {
    if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    uint8_t bytes[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < hex.size(); ++i) {
      const char c = hex[i];
      int digit;
      if (c >= '0' && c <= '9')
        digit = c - '0';
      else if (c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
      else
        return std::nullopt;
      // Two digits make one byte: 80 gives 8 first, then 8 * 16 + 0 = 128. The factor 0 on an even
      // index discards the starting value, which matters for alpha, preset to 255 for the
      // six-digit form.
      bytes[i / 2] = static_cast<uint8_t>(bytes[i / 2] * (i % 2 ? 16 : 0) + digit);
    }
    return Rgba8(bytes[0], bytes[1], bytes[2], bytes[3]);
  }

  friend constexpr Color operator*(Color x, Color y) {
    return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
  }
  constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
  friend constexpr bool operator==(const Color&, const Color&) = default;
};

} // namespace durak
