/*
 * Turns picture names into cached surfaces and lists the pictures of a directory. A lookup tries
 * the cache, then the PNG file, then the network pictures, and stores the outcome under the name.
 * PictureSize takes the same path, so asking for a size decodes the picture. The cache owns the
 * surfaces, and callers get plain pointers into it.
 */
#include "platform/sdl/picture_store.h"

#include "platform/http/net_picture.h"

#include <SDL_image.h>

#include <algorithm>
#include <charconv>
#include <system_error>

namespace durak::sdl {

namespace {

// Compares whole path components: "a..b" passes, while "a/../b" is refused even though it would
// end up inside. Absolute paths are refused because joining one to directory_ would replace the
// directory.
bool LeavesDirectory(const std::filesystem::path& relative) {
  if (relative.is_absolute()) return true;
  return std::any_of(relative.begin(), relative.end(),
                     [](const std::filesystem::path& part) { return part == ".."; });
}

// The entire stem must be a number that fits: "12" gives 12 and "007" gives 7, while "12a", an
// empty stem or an overflowing number gives nothing.
std::optional<long long> NumericStem(const std::string& stem) {
  long long value = 0;
  const char* end = stem.data() + stem.size();
  auto [ptr, error] = std::from_chars(stem.data(), end, value);
  if (error != std::errc() || ptr != end || stem.empty()) return std::nullopt;
  return value;
}

} // namespace

PictureStore::PictureStore(std::filesystem::path directory)
    : directory_(std::move(directory)), imageReady_((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0) {}

PictureStore::~PictureStore() {
  surfaces_.clear();
  if (imageReady_) IMG_Quit();
}

SDL_Surface* PictureStore::Surface(const Picture& picture) {
  if (picture.empty()) return nullptr;
  if (auto it = surfaces_.find(picture.name); it != surfaces_.end()) return it->second.get();
  SurfacePtr surface;
  // The extension is appended, not replaced, so a dot in the name survives: "a.b" becomes
  // "a.b.png".
  const std::filesystem::path relative(picture.name + ".png");
  if (!LeavesDirectory(relative)) surface.reset(IMG_Load((directory_ / relative).c_str()));
  if (!surface && netPictures_) {
    if (const PixelPicture* pixels = netPictures_->Pixels(picture)) {
      // A copy: the network store may replace or release its pixels while the surface lives.
      surface.reset(SDL_CreateRGBSurfaceWithFormat(0, pixels->width, pixels->height, 32,
                                                   SDL_PIXELFORMAT_RGBA32));
      if (surface) {
        // Copied row by row because the surface's pitch may exceed width * 4, while the source
        // rows are packed without gaps.
        for (int32_t row = 0; row < pixels->height; ++row)
          std::copy_n(pixels->rgba.data() + static_cast<size_t>(row) * pixels->width * 4,
                      static_cast<size_t>(pixels->width) * 4,
                      static_cast<uint8_t*>(surface->pixels) + row * surface->pitch);
      }
    }
  }
  return surfaces_.emplace(picture.name, std::move(surface)).first->second.get();
}

std::optional<Vec2> PictureStore::PictureSize(const Picture& picture) {
  SDL_Surface* surface = Surface(picture);
  if (!surface) return std::nullopt;
  return Vec2{static_cast<float>(surface->w), static_cast<float>(surface->h)};
}

std::vector<Picture> PictureStore::PictureSet(std::string_view directory) {
  const std::filesystem::path relative(directory);
  if (LeavesDirectory(relative)) return {};
  struct Entry {
    std::optional<long long> number;
    std::string stem;
  };
  std::vector<Entry> entries;
  std::error_code error;
  // With the error code, a directory that cannot be opened yields an empty set instead of an
  // exception.
  for (const auto& file : std::filesystem::directory_iterator(directory_ / relative, error)) {
    if (!file.is_regular_file(error) || file.path().extension() != ".png") continue;
    std::string stem = file.path().stem().string();
    // Braced initialisers are evaluated left to right, so the stem is parsed before it is moved
    // from.
    entries.push_back({NumericStem(stem), std::move(stem)});
  }
  // Gives 2, 10, back. Equal numbers fall back to the stem, so "07" precedes "7" whatever order
  // the directory lists them in.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.number.has_value() != b.number.has_value()) return a.number.has_value();
    if (a.number && *a.number != *b.number) return *a.number < *b.number;
    return a.stem < b.stem;
  });
  std::vector<Picture> set;
  std::string prefix = relative.generic_string();
  // "cards" and "cards/" both give the prefix "cards/", so a picture keeps one name and one cache
  // entry; an empty directory gives bare stems.
  while (!prefix.empty() && prefix.back() == '/')
    prefix.pop_back();
  if (!prefix.empty()) prefix += '/';
  for (const Entry& entry : entries)
    set.push_back({prefix + entry.stem});
  return set;
}

} // namespace durak::sdl
