// Indexed pictures as PNG bytes in memory: the chart's screenshot and any
// other palette image (a printed page), encoded once and written in one go.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "pc/vga/dac.h"

namespace pmdc {

struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> index;  // row by row, one entry a pixel
  std::vector<vga::Rgb8> palette;   // at most 256 entries; every index names one
  int dots_per_inch = 0;            // 0: no physical size recorded
};

// Bits a pixel for a palette of this many colours: 1, 2, 4 or 8.
int png_bit_depth(std::size_t colours);

// The PNG file of image, at the smallest bit depth its palette allows.
// Empty when the image is malformed (sizes, palette, an index beyond it) or
// memory runs out.
std::vector<std::uint8_t> encode_png(const IndexedImage& image);

// The same for a picture that hands over its rows already packed: the
// source fills every byte of row y with its indexes at png_bit_depth(palette size), most
// significant bits first, so no unpacked copy of a large picture is made.
// compression: the smallest file in reasonable time, or, for a picture of
// runs and repeated rows such as the chart, a file a third larger (8,706
// bytes of stream for 6,656) in a fifth of the instructions.
enum class PngCompression { small, fast };
using PngRowSource = std::function<void(int y, std::uint8_t* row)>;
std::vector<std::uint8_t> encode_png(int width, int height, const std::vector<vga::Rgb8>& palette,
                                     int dots_per_inch, const PngRowSource& rows,
                                     PngCompression compression = PngCompression::small);

}  // namespace pmdc
