#pragma once
// Avatar pictures: an uploaded PNG or JPEG becomes a square PNG of a fixed size. The upload is
// decoded and drawn anew, so nothing of the uploaded file but its pixels is ever served.

#include <optional>
#include <string>
#include <string_view>

namespace durak::server {

inline constexpr int kAvatarSide = 128;
// Pictures larger than this on either side are refused before their pixels are decoded.
inline constexpr int kMaxUploadSide = 4096;

// The centre square of the picture in `bytes` (PNG or JPEG, told by its signature), scaled to
// `side` x `side` and encoded as PNG; nullopt for anything else or a picture that does not decode.
std::optional<std::string> AvatarPng(std::string_view bytes, int side = kAvatarSide);

} // namespace durak::server
