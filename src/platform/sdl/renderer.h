#pragma once
// Draws a canvas's element tree with an SDL_Renderer: active elements only, parents under their
// children, siblings in order. Images are textured quads through SDL_RenderGeometry placed by
// the element's world transform, so rotation and scale about the pivot compose, with the tint
// times the enclosing fade groups' alpha as vertex colour. Text is rendered by SDL_ttf into
// cached textures drawn the same way. Children of an element whose pointer handler clips them
// (a ScrollView's viewport) are clipped to its pixel bounds. The canvas's design frame is
// letter-boxed into the target, and the canvas's scale factor is set to the fitted scale.

#include "platform/canvas.h"
#include "platform/sdl/fonts.h"
#include "platform/sdl/picture_store.h"
#include "platform/sdl/sdl_handles.h"

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace durak {
class Image;
class Text;
} // namespace durak

namespace durak::sdl {

// Where the design frame lands in a target: pixel = offset + canvas.ToPixels(point) with the
// canvas's scale factor set to scale.
struct LetterBox {
  float scale = 1;
  Vec2 offset;
};
LetterBox FitFrame(Vec2 designSize, Vec2 targetPixels);

class Renderer {
public:
  Renderer(SDL_Renderer* renderer, PictureStore& pictures, FontSet& fonts);
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Clears the target (the bars stay black) and draws the tree.
  void Draw(Canvas& canvas);
  // Makes a picture's texture ahead of its first draw, which then costs no more than any other;
  // false when it was made already (or the name is empty).
  bool Prepare(const Picture& picture);
  const LetterBox& letterBox() const { return box_; }

  // The colour of a picture that cannot be loaded.
  static constexpr SDL_Color kMissingColor{255, 0, 255, 255};

private:
  struct TextTexture {
    TexturePtr texture;
    int width = 0;
    int height = 0;
    uint64_t lastUsed = 0;
  };
  using TextKey = std::tuple<std::string, int, bool>;

  void DrawElement(const Element& element, float opacity);
  static bool ClipsChildren(const Element& element);
  // The axis-aligned bounds of an element's rectangle on the target.
  SDL_Rect PixelBounds(const Element& element) const;
  void DrawImage(const Image& image, float opacity);
  void CopyUpright(SDL_Texture* texture, SDL_Color colour, const Affine2& world, const Rect& rect,
                   float fill);
  void DrawText(const Text& text, float opacity);
  SDL_Texture* PictureTexture(const Picture& picture);
  TextTexture* RenderedText(const std::string& utf8, int pixelSize, bool bold);
  SDL_FPoint ToTarget(const Affine2& world, Vec2 local) const;
  void DropUnusedText();

  SDL_Renderer* renderer_;
  PictureStore* pictures_;
  FontSet* fonts_;
  Canvas* canvas_ = nullptr;
  LetterBox box_;
  // The clip in force while drawing: the frame, narrowed by each clipping viewport entered.
  SDL_Rect clip_{};
  uint64_t frame_ = 0;
  std::map<std::string, TexturePtr, std::less<>> pictureTextures_;
  std::map<TextKey, TextTexture> textTextures_;
  // Reused between draws.
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  std::vector<float> spanWidths_;
};

// Renders a canvas with SDL's software renderer into a new surface of the given size (no window
// or video driver is needed). Null if SDL cannot make the surface.
SurfacePtr RenderToSurface(Canvas& canvas, PictureStore& pictures, FontSet& fonts, int width,
                           int height);
// The same, saved as a PNG. Opens the fonts itself when none are given.
bool RenderToPng(Canvas& canvas, PictureStore& pictures, int width, int height,
                 const std::string& path, FontSet* fonts = nullptr);

} // namespace durak::sdl
