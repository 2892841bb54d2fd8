// PNG files as a reader sees them, decoded with libpng: the indexed form
// the screenshot writes, or the colours any PNG shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pmdc::testing {

struct PngColor {
  std::uint8_t red = 0, green = 0, blue = 0;
};

struct IndexedPng {
  bool ok = false;  // read whole
  std::uint32_t width = 0, height = 0;
  int bit_depth = 0;              // as stored; pixels holds one byte each whatever the depth
  std::uint32_t x_per_metre = 0;  // pHYs, 0 when absent
  bool palette_type = false;      // colour type "palette"
  std::vector<PngColor> palette;
  std::vector<std::uint8_t> pixels;  // one byte per pixel, row by row
};

IndexedPng decode_indexed_png(const std::string& path);

struct RgbPng {
  unsigned width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // three bytes per pixel, row by row; empty when unreadable
};

RgbPng decode_rgb_png(const std::string& path);
// The same from the bytes of a PNG file held in memory.
RgbPng decode_rgb_png_bytes(const std::string& bytes);

}  // namespace pmdc::testing
