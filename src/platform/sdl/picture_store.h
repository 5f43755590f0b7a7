#pragma once
// Pictures from PNG files under one directory, decoded once and kept: the picture
// "ImageCards/cardsfullhdeng/12" is DIR/ImageCards/cardsfullhdeng/12.png. A missing or broken
// file is remembered as missing, so it is looked for once. Pictures fetched over the network
// (avatars) are found in the NetPictures given, under the names it handed out.

#include "platform/image.h"
#include "platform/sdl/sdl_handles.h"

#include <filesystem>
#include <map>
#include <string>

namespace durak {
class NetPictures;
}

namespace durak::sdl {

class PictureStore : public PictureSource {
public:
  explicit PictureStore(std::filesystem::path directory);
  ~PictureStore() override;
  PictureStore(const PictureStore&) = delete;
  PictureStore& operator=(const PictureStore&) = delete;

  const std::filesystem::path& directory() const { return directory_; }
  void SetNetPictures(const NetPictures* pictures) { netPictures_ = pictures; }
  // Null when missing. Names leaving the directory ("..") are missing.
  SDL_Surface* Surface(const Picture& picture);

  std::optional<Vec2> PictureSize(const Picture& picture) override;
  // Files named by a number come first in numeric order, others after them by name.
  std::vector<Picture> PictureSet(std::string_view directory) override;

private:
  std::filesystem::path directory_;
  bool imageReady_ = false;
  const NetPictures* netPictures_ = nullptr;
  std::map<std::string, SurfacePtr, std::less<>> surfaces_;
};

} // namespace durak::sdl
