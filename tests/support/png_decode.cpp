/*
 * Decodes PNG files through two libpng interfaces. The indexed path uses the low-level reader to
 * keep palette indices, stored depth and density, while the RGB path uses the simplified png_image
 * one, from a file or from memory, and finishes both in finish_rgb. Failure shows in the result:
 * ok is false, or rgb is empty.
 */
#include "tests/support/png_decode.h"

#include <png.h>

#include <cstdio>

namespace pmdc::testing {

namespace {

void read_indexed(png_structp png, png_infop info, IndexedPng& d) {
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int color_type = 0;
  png_get_IHDR(png, info, &width, &height, &d.bit_depth, &color_type, nullptr, nullptr, nullptr);
  d.width = width;
  d.height = height;
  d.palette_type = color_type == PNG_COLOR_TYPE_PALETTE;
  png_colorp plte = nullptr;
  int entries = 0;
  if (png_get_PLTE(png, info, &plte, &entries) != 0) {
    for (int i = 0; i < entries; ++i)
      d.palette.push_back({plte[i].red, plte[i].green, plte[i].blue});
  }
  d.x_per_metre = png_get_x_pixels_per_meter(png, info);
  png_set_packing(png);  // one byte a pixel whatever the depth
  png_read_update_info(png, info);
  // Packed palette or grey rows take one byte a pixel. RGB or 16-bit rows are wider and would run
  // past pixels, so they return with ok still false.
  if (png_get_rowbytes(png, info) != d.width) return;
  d.pixels.resize(static_cast<std::size_t>(d.width) * d.height);
  for (png_uint_32 y = 0; y < d.height; ++y)
    png_read_row(png, d.pixels.data() + y * d.width, nullptr);
  png_read_end(png, nullptr);
  d.ok = true;
}

}  // namespace

IndexedPng decode_indexed_png(const std::string& path) {
  IndexedPng d;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return d;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // An error inside read_indexed jumps back here. Fields filled before it keep their values, so
  // only ok tells whether the pixels are complete.
  if (setjmp(png_jmpbuf(png))) {
    d.ok = false;
  } else {
    png_init_io(png, f);
    read_indexed(png, info, d);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return d;
}

// Expects an image whose header has been read by one of the begin calls. Size and pixels are set
// only after the full read succeeds.
static RgbPng finish_rgb(png_image& image) {
  RgbPng decoded;
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return decoded;
  decoded.width = image.width;
  decoded.height = image.height;
  decoded.rgb = std::move(rgb);
  return decoded;
}

RgbPng decode_rgb_png(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  return finish_rgb(image);
}

RgbPng decode_rgb_png_bytes(const std::string& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
  return finish_rgb(image);
}

}  // namespace pmdc::testing
