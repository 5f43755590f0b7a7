// libFuzzer target for the avatar decoder: any bytes as an uploaded picture. Nothing may crash,
// and whatever comes out is a PNG of the avatar's size.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "server/web/avatar_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto png = durak::server::AvatarPng(bytes);
  if (!png) return 0;
  // The signature, then IHDR with the width and height big-endian at bytes 16 and 20.
  static constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
  if (!png->starts_with(kSignature) || png->size() < 24) std::abort();
  const auto side = [&](std::size_t at) {
    uint32_t value = 0;
    for (std::size_t i = at; i < at + 4; ++i)
      value = value << 8 | static_cast<uint8_t>((*png)[i]);
    return value;
  };
  if (side(16) != durak::server::kAvatarSide || side(20) != durak::server::kAvatarSide) {
    std::abort();
  }
  return 0;
}
