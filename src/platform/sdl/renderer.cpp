#include "platform/sdl/renderer.h"

#include "platform/image.h"
#include "platform/input.h"
#include "platform/text.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

namespace durak::sdl {

namespace {

// Opaque fills from this many pixels up are drawn without blending.
constexpr float kUnblendedFillArea = 64 * 64;

// Text textures not drawn for this many frames go once the cache is this large.
constexpr size_t kTextCacheSoftLimit = 256;

uint8_t Channel(float value) {
  return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

SDL_Color ToSdl(Color color) {
  return {Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a)};
}

// The point where a ray from the rectangle's centre, at an angle clockwise from straight up,
// leaves the rectangle.
Vec2 RadialEdgePoint(const Rect& rect, float radians) {
  const Vec2 half = rect.size() * 0.5f;
  const Vec2 centre = rect.min() + half;
  const Vec2 direction{std::sin(radians), std::cos(radians)};
  float t = std::numeric_limits<float>::max();
  if (std::abs(direction.x) > 1e-6f) t = std::min(t, half.x / std::abs(direction.x));
  if (std::abs(direction.y) > 1e-6f) t = std::min(t, half.y / std::abs(direction.y));
  return centre + direction * t;
}

} // namespace

LetterBox FitFrame(Vec2 designSize, Vec2 targetPixels) {
  if (designSize.x <= 0 || designSize.y <= 0) return {};
  const float scale = std::min(targetPixels.x / designSize.x, targetPixels.y / designSize.y);
  return {scale, (targetPixels - designSize * scale) * 0.5f};
}

Renderer::Renderer(SDL_Renderer* renderer, PictureStore& pictures, FontSet& fonts)
    : renderer_(renderer), pictures_(&pictures), fonts_(&fonts) {}

void Renderer::Draw(Canvas& canvas) {
  ++frame_;
  canvas_ = &canvas;
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  box_ = FitFrame(canvas.size(), {static_cast<float>(width), static_cast<float>(height)});
  canvas.SetScaleFactor(box_.scale);

  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const Vec2 frameSize = canvas.PixelSize();
  const SDL_Rect frame{
      static_cast<int>(std::lround(box_.offset.x)), static_cast<int>(std::lround(box_.offset.y)),
      static_cast<int>(std::lround(frameSize.x)), static_cast<int>(std::lround(frameSize.y))};
  clip_ = frame;
  SDL_RenderSetClipRect(renderer_, &clip_);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);

  DrawElement(canvas, 1);
  SDL_RenderSetClipRect(renderer_, nullptr);
  DropUnusedText();
  canvas_ = nullptr;
}

void Renderer::DrawElement(const Element& element, float opacity) {
  if (!element.activeSelf()) return;
  for (size_t i = 0; i < element.ComponentCount(); ++i) {
    const auto* group = dynamic_cast<const FadeGroup*>(&element.ComponentAt(i));
    if (group && group->enabled()) opacity *= std::clamp(group->alpha, 0.0f, 1.0f);
  }
  if (opacity <= 0) return;
  for (size_t i = 0; i < element.ComponentCount(); ++i) {
    const Component& component = element.ComponentAt(i);
    if (!component.enabled()) continue;
    if (const auto* image = dynamic_cast<const Image*>(&component))
      DrawImage(*image, opacity);
    else if (const auto* text = dynamic_cast<const Text*>(&component))
      DrawText(*text, opacity);
  }
  if (element.ChildCount() == 0) return;
  if (!ClipsChildren(element)) {
    for (size_t i = 0; i < element.ChildCount(); ++i)
      DrawElement(element.Child(i), opacity);
    return;
  }
  // What input cannot reach inside a viewport is not drawn either. A rotated viewport clips to
  // its axis-aligned bounds, which is all a clip rectangle can do.
  const SDL_Rect outer = clip_;
  const SDL_Rect bounds = PixelBounds(element);
  SDL_Rect inner;
  if (!SDL_IntersectRect(&outer, &bounds, &inner)) return;
  clip_ = inner;
  SDL_RenderSetClipRect(renderer_, &clip_);
  for (size_t i = 0; i < element.ChildCount(); ++i)
    DrawElement(element.Child(i), opacity);
  clip_ = outer;
  SDL_RenderSetClipRect(renderer_, &clip_);
}

bool Renderer::ClipsChildren(const Element& element) {
  for (size_t i = 0; i < element.ComponentCount(); ++i) {
    const Component& component = element.ComponentAt(i);
    const auto* handler = dynamic_cast<const PointerHandler*>(&component);
    if (handler && component.enabled() && handler->ClipsChildren()) return true;
  }
  return false;
}

SDL_Rect Renderer::PixelBounds(const Element& element) const {
  float minX = std::numeric_limits<float>::max();
  float minY = minX;
  float maxX = std::numeric_limits<float>::lowest();
  float maxY = maxX;
  for (const Vec2 corner : element.WorldCorners()) {
    const Vec2 pixel = canvas_->ToPixels(corner) + box_.offset;
    minX = std::min(minX, pixel.x);
    minY = std::min(minY, pixel.y);
    maxX = std::max(maxX, pixel.x);
    maxY = std::max(maxY, pixel.y);
  }
  // Edges rounded as the rasteriser decides pixel centres, so a viewport on whole pixels clips
  // exactly at its edges.
  const int left = static_cast<int>(std::lround(minX));
  const int top = static_cast<int>(std::lround(minY));
  return {left, top, static_cast<int>(std::lround(maxX)) - left,
          static_cast<int>(std::lround(maxY)) - top};
}

SDL_FPoint Renderer::ToTarget(const Affine2& world, Vec2 local) const {
  const Vec2 pixel = canvas_->ToPixels(world.Apply(local)) + box_.offset;
  return {pixel.x, pixel.y};
}

void Renderer::DrawImage(const Image& image, float opacity) {
  SDL_Texture* texture = nullptr;
  Color tint = image.color;
  std::optional<Vec2> pictureSize;
  if (!image.picture.empty()) {
    texture = PictureTexture(image.picture);
    if (texture) {
      pictureSize = pictures_->PictureSize(image.picture);
    } else {
      const SDL_Color m = kMissingColor;
      tint = Color::Rgba8(m.r, m.g, m.b, m.a);
    }
  }
  tint.a *= opacity;
  const SDL_Color colour = ToSdl(tint);
  if (colour.a == 0) return;

  const Rect rect = image.DrawRect(pictureSize);
  if (rect.width <= 0 || rect.height <= 0) return;
  const Affine2 world = image.element().WorldTransform();
  const auto vertex = [&](Vec2 local) {
    // The picture's rows run top down, the element's y runs up.
    return SDL_Vertex{ToTarget(world, local),
                      colour,
                      {(local.x - rect.x) / rect.width, 1 - (local.y - rect.y) / rect.height}};
  };

  const float fill = std::clamp(image.fillAmount, 0.0f, 1.0f);
  if (image.fillMethod != FillMethod::Radial360 && world.b == 0 && world.c == 0 && world.a > 0 &&
      world.d > 0) {
    CopyUpright(texture, colour, world, rect,
                image.fillMethod == FillMethod::Horizontal ? fill : 1.0f);
    return;
  }
  vertices_.clear();
  indices_.clear();
  switch (image.fillMethod) {
  case FillMethod::None:
  case FillMethod::Horizontal: {
    const float right =
        rect.x + rect.width * (image.fillMethod == FillMethod::Horizontal ? fill : 1.0f);
    if (right <= rect.x) return;
    vertices_ = {vertex(rect.min()), vertex({rect.x, rect.y + rect.height}),
                 vertex({right, rect.y + rect.height}), vertex({right, rect.y})};
    indices_ = {0, 1, 2, 0, 2, 3};
    break;
  }
  case FillMethod::Radial360: {
    if (fill <= 0) return;
    constexpr float kTurn = 2 * std::numbers::pi_v<float>;
    const float end = fill * kTurn;
    // Corners clockwise from the top-right; the fan needs a vertex at each one it passes so
    // its edges follow the rectangle.
    const float corner = std::atan2(rect.width, rect.height);
    const float corners[] = {corner, kTurn / 2 - corner, kTurn / 2 + corner, kTurn - corner};
    vertices_.push_back(vertex(rect.min() + rect.size() * 0.5f));
    vertices_.push_back(vertex(RadialEdgePoint(rect, 0)));
    for (float angle : corners) {
      if (angle < end) vertices_.push_back(vertex(RadialEdgePoint(rect, angle)));
    }
    vertices_.push_back(vertex(RadialEdgePoint(rect, end)));
    for (int i = 1; i + 1 < static_cast<int>(vertices_.size()); ++i)
      indices_.insert(indices_.end(), {0, i, i + 1});
    break;
  }
  }
  SDL_RenderGeometry(renderer_, texture, vertices_.data(), static_cast<int>(vertices_.size()),
                     indices_.data(), static_cast<int>(indices_.size()));
}

// An upright, unmirrored picture is copied as a rectangle rather than drawn as two triangles:
// SDL's software triangle filler crashes on large textured quads, and a copy is faster.
void Renderer::CopyUpright(SDL_Texture* texture, SDL_Color colour, const Affine2& world,
                           const Rect& rect, float fill) {
  if (fill <= 0) return;
  const SDL_FPoint topLeft = ToTarget(world, {rect.x, rect.y + rect.height});
  const SDL_FPoint bottomRight = ToTarget(world, {rect.x + rect.width * fill, rect.y});
  // Both edges snap to whole pixels: the software renderer truncates a rectangle's position and
  // size apart, which leaves a one-pixel seam between rectangles that meet at a fraction.
  const float left = std::round(topLeft.x);
  const float top = std::round(topLeft.y);
  const SDL_FRect target{left, top, std::round(bottomRight.x) - left,
                         std::round(bottomRight.y) - top};
  if (target.w <= 0 || target.h <= 0) return;
  if (!texture) {
    // An opaque colour covers what is under it alike blended or not, and unblended a fill costs
    // the renderer no read of the target: much of a frame is large fills (the board, the
    // panels). Small ones stay blended, in one batch with the translucent pieces beside them.
    const bool opaqueArea = colour.a == 255 && target.w * target.h >= kUnblendedFillArea;
    SDL_SetRenderDrawBlendMode(renderer_, opaqueArea ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, colour.r, colour.g, colour.b, colour.a);
    SDL_RenderFillRectF(renderer_, &target);
    return;
  }
  int width = 0;
  int height = 0;
  SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
  const SDL_Rect source{0, 0, std::max(1, static_cast<int>(std::lround(width * fill))), height};
  SDL_SetTextureColorMod(texture, colour.r, colour.g, colour.b);
  SDL_SetTextureAlphaMod(texture, colour.a);
  SDL_RenderCopyF(renderer_, texture, &source, &target);
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(texture, 255);
}

void Renderer::DrawText(const Text& text, float opacity) {
  if (text.text.empty() || !fonts_->ok()) return;
  const TextLayout layout = text.Layout(*fonts_);
  const Affine2 world = text.element().WorldTransform();
  // Rendered at the size it appears on the target, so scaled text stays crisp.
  const float pixelsPerUnit = box_.scale * std::sqrt(std::abs(world.Determinant()));
  const int pixelSize =
      std::clamp(static_cast<int>(std::lround(layout.fontSize * pixelsPerUnit)), 1, 512);
  const float unitsPerTexel = layout.fontSize / static_cast<float>(pixelSize);

  // The layout measured the spans at the design size, but glyphs hinted at the drawn pixel size
  // run a little wider or narrower. Each span is drawn texel for texel, so text stays crisp,
  // and starts where the drawn spans before it end, so neighbours never overlap or gape; the
  // line as drawn keeps the alignment the layout gave it.
  const float alignment = text.alignH == TextAlignH::Center  ? 0.5f
                          : text.alignH == TextAlignH::Right ? 1.0f
                                                             : 0.0f;
  for (const TextLine& line : layout.lines) {
    spanWidths_.clear();
    float drawnWidth = 0;
    for (const TextSpan& span : line.spans) {
      const TextTexture* rendered = RenderedText(span.text, pixelSize, text.bold);
      const float width =
          rendered ? static_cast<float>(rendered->width) * unitsPerTexel : span.width;
      spanWidths_.push_back(width);
      drawnWidth += width;
    }
    float left = line.origin.x + (line.width - drawnWidth) * alignment;
    for (size_t i = 0; i < line.spans.size(); ++i) {
      const TextSpan& span = line.spans[i];
      const float right = left + spanWidths_[i];
      Color tint = span.color;
      tint.a *= opacity;
      const SDL_Color colour = ToSdl(tint);
      TextTexture* rendered = colour.a == 0 || span.text.find_first_not_of(' ') == std::string::npos
                                  ? nullptr
                                  : RenderedText(span.text, pixelSize, text.bold);
      if (rendered) {
        const float top = line.origin.y;
        const float bottom = top - static_cast<float>(rendered->height) * unitsPerTexel;
        const SDL_Vertex quad[] = {{ToTarget(world, {left, bottom}), colour, {0, 1}},
                                   {ToTarget(world, {left, top}), colour, {0, 0}},
                                   {ToTarget(world, {right, top}), colour, {1, 0}},
                                   {ToTarget(world, {right, bottom}), colour, {1, 1}}};
        const int order[] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(renderer_, rendered->texture.get(), quad, 4, order, 6);
      }
      left = right;
    }
  }
}

bool Renderer::Prepare(const Picture& picture) {
  if (picture.empty() || pictureTextures_.contains(picture.name)) return false;
  PictureTexture(picture);
  return true;
}

SDL_Texture* Renderer::PictureTexture(const Picture& picture) {
  if (auto it = pictureTextures_.find(picture.name); it != pictureTextures_.end())
    return it->second.get();
  TexturePtr texture;
  if (SDL_Surface* surface = pictures_->Surface(picture)) {
    texture.reset(SDL_CreateTextureFromSurface(renderer_, surface));
    if (texture) {
      SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
    }
  }
  return pictureTextures_.emplace(picture.name, std::move(texture)).first->second.get();
}

Renderer::TextTexture* Renderer::RenderedText(const std::string& utf8, int pixelSize, bool bold) {
  TextKey key{utf8, pixelSize, bold};
  if (auto it = textTextures_.find(key); it != textTextures_.end()) {
    it->second.lastUsed = frame_;
    return &it->second;
  }
  TTF_Font* font = fonts_->Font(pixelSize, bold);
  if (!font) return nullptr;
  // White, so one texture serves every colour: the vertex colour tints it.
  SurfacePtr surface(TTF_RenderUTF8_Blended(font, utf8.c_str(), SDL_Color{255, 255, 255, 255}));
  if (!surface) return nullptr;
  TexturePtr texture(SDL_CreateTextureFromSurface(renderer_, surface.get()));
  if (!texture) return nullptr;
  SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
  TextTexture& entry = textTextures_[std::move(key)];
  entry = {std::move(texture), surface->w, surface->h, frame_};
  return &entry;
}

void Renderer::DropUnusedText() {
  if (textTextures_.size() <= kTextCacheSoftLimit) return;
  std::erase_if(textTextures_, [&](const auto& entry) { return entry.second.lastUsed < frame_; });
}

SurfacePtr RenderToSurface(Canvas& canvas, PictureStore& pictures, FontSet& fonts, int width,
                           int height) {
  SurfacePtr surface(
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!surface) return nullptr;
  RendererPtr renderer(SDL_CreateSoftwareRenderer(surface.get()));
  if (!renderer) return nullptr;
  {
    Renderer drawing(renderer.get(), pictures, fonts);
    drawing.Draw(canvas);
    SDL_RenderPresent(renderer.get());
  }
  return surface;
}

bool RenderToPng(Canvas& canvas, PictureStore& pictures, int width, int height,
                 const std::string& path, FontSet* fonts) {
  std::optional<FontSet> own;
  if (!fonts) fonts = &own.emplace();
  SurfacePtr surface = RenderToSurface(canvas, pictures, *fonts, width, height);
  return surface && IMG_SavePNG(surface.get(), path.c_str()) == 0;
}

} // namespace durak::sdl
