/*
 * Turns the bytes of an untouched upload into an avatar by way of one plain RGBA buffer. AvatarPng
 * picks DecodePng or DecodeJpeg by the leading bytes; either one fills an Rgba, SquareScaled crops
 * and resamples it, and EncodePng writes the result. Both decoders check the size named in the
 * file's header before they allocate pixels. No state is kept between calls.
 */
#include "server/web/avatar_image.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace durak::server {

namespace {

struct Rgba {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels; // width * height * 4, rows top to bottom
};

// At the limit of 4096 x 4096 the RGBA buffer takes 67,108,864 bytes, and both sides fit the int
// fields of Rgba. Refusing zero guarantees SquareScaled a crop of at least one pixel.
bool SizeAllowed(uint64_t width, uint64_t height) {
  return width > 0 && height > 0 && width <= kMaxUploadSide && height <= kMaxUploadSide;
}

bool DecodePng(std::string_view bytes, Rgba& out) {
  png_image image{};
  // libpng refuses the struct unless the version is set before the first call.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
  if (!SizeAllowed(image.width, image.height)) {
    // finish_read is not reached on this path, so the read state must be released here.
    png_image_free(&image);
    return false;
  }
  // Must be set before PNG_IMAGE_SIZE, which derives the bytes per pixel from it.
  image.format = PNG_FORMAT_RGBA;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.pixels.resize(PNG_IMAGE_SIZE(image));
  // finish_read releases the image's memory whether or not it succeeds.
  return png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) != 0;
}

// The manager must stay the first member: libjpeg hands back only a pointer to it, which JpegFail
// casts to the whole struct to reach the jump buffer.
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void JpegFail(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void JpegQuiet(j_common_ptr) {}

// libjpeg reports errors by a callback that must not return; it jumps back here. Nothing with a
// destructor lives between the setjmp and the jumps, and `out` belongs to the caller.
bool DecodeJpeg(std::string_view bytes, Rgba& out) {
  jpeg_decompress_struct info{};
  JpegError error{};
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JpegFail;
  error.manager.output_message = JpegQuiet;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK ||
      !SizeAllowed(info.image_width, info.image_height)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // Reading the header sets a default output format, so this has to come after it and before
  // decompression starts.
  info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  out.width = static_cast<int>(info.output_width);
  out.height = static_cast<int>(info.output_height);
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height * 4);
  // libjpeg advances output_scanline by each row it delivers, which both moves the row pointer and
  // ends the loop.
  while (info.output_scanline < info.output_height) {
    JSAMPROW row =
        out.pixels.data() + static_cast<std::size_t>(info.output_scanline) * out.width * 4;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

// The centre square, averaged down (or repeated up) to side x side. Colours are averaged weighted
// by their opacity, so transparent pixels lend no colour to their neighbours.
Rgba SquareScaled(const Rgba& in, int side) {
  // A 300 x 200 picture gives square 200, left 50 and top 0.
  const int square = std::min(in.width, in.height);
  const int left = (in.width - square) / 2;
  const int top = (in.height - square) / 2;
  Rgba out{side, side, std::vector<uint8_t>(static_cast<std::size_t>(side) * side * 4)};
  for (int oy = 0; oy < side; ++oy) {
    const int y0 = top + oy * square / side;
    // With square 200 and side 128, output row 1 averages source rows 1 and 2. With square 64,
    // output rows 0 and 1 both read source row 0; the max keeps the range from being empty, so n
    // is never zero below.
    const int y1 = std::max(y0 + 1, top + (oy + 1) * square / side);
    for (int ox = 0; ox < side; ++ox) {
      const int x0 = left + ox * square / side;
      const int x1 = std::max(x0 + 1, left + (ox + 1) * square / side);
      uint64_t r = 0, g = 0, b = 0, a = 0, n = 0;
      for (int y = y0; y < y1; ++y) {
        const uint8_t* p = &in.pixels[(static_cast<std::size_t>(y) * in.width + x0) * 4];
        for (int x = x0; x < x1; ++x, p += 4) {
          r += uint64_t{p[0]} * p[3];
          g += uint64_t{p[1]} * p[3];
          b += uint64_t{p[2]} * p[3];
          a += p[3];
          ++n;
        }
      }
      uint8_t* q = &out.pixels[(static_cast<std::size_t>(oy) * side + ox) * 4];
      // A fully transparent block has no colour weight to divide by and stays zero. One opaque red
      // pixel beside one transparent pixel gives red 255 and alpha 128.
      if (a > 0) {
        q[0] = static_cast<uint8_t>((r + a / 2) / a);
        q[1] = static_cast<uint8_t>((g + a / 2) / a);
        q[2] = static_cast<uint8_t>((b + a / 2) / a);
      }
      q[3] = static_cast<uint8_t>((a + n / 2) / n);
    }
  }
  return out;
}

std::optional<std::string> EncodePng(const Rgba& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // The call without a buffer only measures; the second one writes and sets size to the bytes
  // used.
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), 0, nullptr)) {
    return std::nullopt;
  }
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.pixels.data(), 0, nullptr)) {
    return std::nullopt;
  }
  out.resize(size);
  return out;
}

} // namespace

std::optional<std::string> AvatarPng(std::string_view bytes, int side) {
  static constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);
  Rgba decoded;
  bool ok = false;
  if (bytes.starts_with(kPngSignature)) {
    ok = DecodePng(bytes, decoded);
  } else if (bytes.starts_with("\xFF\xD8\xFF")) {
    ok = DecodeJpeg(bytes, decoded);
  }
  // A signature that matches neither format, or an empty upload, leaves ok false. SquareScaled
  // divides by side, so zero must not reach it.
  if (!ok || side <= 0) return std::nullopt;
  return EncodePng(SquareScaled(decoded, side));
}

} // namespace durak::server
