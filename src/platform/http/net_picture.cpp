#include "platform/http/net_picture.h"

#include <png.h>

namespace durak {

std::optional<PixelPicture> DecodePicture(std::string_view bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  if (image.width == 0 || image.height == 0 || image.width > kMaxNetPictureSide ||
      image.height > kMaxNetPictureSide) {
    png_image_free(&image);
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGBA;
  PixelPicture picture;
  picture.width = static_cast<int32_t>(image.width);
  picture.height = static_cast<int32_t>(image.height);
  picture.rgba.resize(PNG_IMAGE_SIZE(image));
  // A truncated or corrupt stream fails here and frees the image itself.
  if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) return std::nullopt;
  return picture;
}

Picture NetPictures::Put(std::string_view key, PixelPicture pixels) {
  auto it = pictures_.find(key);
  // The same picture fetched again keeps its name: a board may show one player twice, and the
  // row that asked first must not lose its picture to the second.
  if (it != pictures_.end() && it->second.pixels.width == pixels.width &&
      it->second.pixels.height == pixels.height && it->second.pixels.rgba == pixels.rgba)
    return Picture{it->second.name};
  std::string name = "net/" + std::string(key) + "#" + std::to_string(++generation_);
  if (it == pictures_.end()) {
    it = pictures_.emplace(std::string(key), Entry{}).first;
  } else {
    keys_.erase(it->second.name);
  }
  it->second.name = name;
  it->second.pixels = std::move(pixels);
  keys_.emplace(name, std::string(key));
  return Picture{std::move(name)};
}

const PixelPicture* NetPictures::Pixels(const Picture& picture) const {
  auto name = keys_.find(picture.name);
  if (name == keys_.end()) return nullptr;
  auto it = pictures_.find(name->second);
  return it == pictures_.end() ? nullptr : &it->second.pixels;
}

void NetPictures::Release(const Picture& picture) {
  auto name = keys_.find(picture.name);
  if (name == keys_.end()) return;
  pictures_.erase(name->second);
  keys_.erase(name);
}

std::optional<Vec2> NetPictures::PictureSize(const Picture& picture) {
  const PixelPicture* pixels = Pixels(picture);
  if (!pixels) return std::nullopt;
  return Vec2{static_cast<float>(pixels->width), static_cast<float>(pixels->height)};
}

} // namespace durak
