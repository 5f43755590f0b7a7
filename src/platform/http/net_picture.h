#pragma once
// Pictures that arrive over the network: PNG bytes decoded to pixels, and a store that names
// them so that elements can show them like any picture of the app. A renderer asks the store for
// the pixels of the names it does not know from its own files.

#include "platform/geometry.h"
#include "platform/image.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace durak {

struct PixelPicture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rgba; // rows top to bottom, 4 bytes a pixel, not premultiplied
};

// Pictures larger than this on either side are refused before their pixels are decoded.
inline constexpr int32_t kMaxNetPictureSide = 2048;

// The pixels of a PNG; nullopt for anything else, a damaged file or an oversized picture.
std::optional<PixelPicture> DecodePicture(std::string_view bytes);

class NetPictures : public PictureSource {
public:
  // Keeps one picture per key: a new one for the same key replaces the old under a new name, so
  // that a renderer's cache of the old name never shows stale pixels.
  Picture Put(std::string_view key, PixelPicture pixels);
  // Null for a name this store does not hold.
  const PixelPicture* Pixels(const Picture& picture) const;
  void Release(const Picture& picture);
  std::size_t Count() const { return pictures_.size(); }

  std::optional<Vec2> PictureSize(const Picture& picture) override;
  std::vector<Picture> PictureSet(std::string_view) override { return {}; }

private:
  struct Entry {
    std::string name;
    PixelPicture pixels;
  };
  std::map<std::string, Entry, std::less<>> pictures_;   // by key
  std::map<std::string, std::string, std::less<>> keys_; // name -> key
  uint64_t generation_ = 0;
};

} // namespace durak
