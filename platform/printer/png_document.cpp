/*
 * Turns a page of palette indexes into PNG bytes, packing several pixels into a byte when the
 * palette is small enough. The encoder is given a callback that packs the requested row straight
 * from the page, so no packed copy of the whole page is built here.
 */
#include "platform/printer/png_document.h"

#include <cmath>

#include "platform/png/png_encoder.h"

namespace pmdc {

std::optional<std::vector<std::uint8_t>> png_document(const PageImage& page, double dots_per_inch,
                                                      std::string& error) {
  std::vector<vga::Rgb8> palette;
  for (const Rgb& colour : page.palette) palette.push_back(vga::Rgb8{colour.r, colour.g, colour.b});
  const int depth = png_bit_depth(palette.size());
  const int per_byte = 8 / depth;
  // Packed a row at a time: a page at printer resolution is millions of pixels.
  const auto rows = [&](int y, std::uint8_t* row) {
    const std::uint8_t* index = page.pixels.data() + static_cast<std::size_t>(y) * page.width;
    for (int x = 0; x < page.width; x += per_byte) {
      std::uint8_t byte = 0;
      for (int i = 0; i < per_byte && x + i < page.width; ++i) {
        // The leftmost pixel takes the highest bits: at depth 4, indexes 3 and 10 give 0x3A. An
        // unfilled last byte keeps zeros in its low bits.
        byte |= static_cast<std::uint8_t>(index[x + i] << (8 - depth * (i + 1)));
      }
      row[x / per_byte] = byte;
    }
  };
  std::vector<std::uint8_t> png = encode_png(page.width, page.height, palette,
                                             static_cast<int>(std::lround(dots_per_inch)), rows);
  if (png.empty()) {
    error = "could not be printed as a PNG: out of memory.";
    return std::nullopt;
  }
  return png;
}

}  // namespace pmdc
