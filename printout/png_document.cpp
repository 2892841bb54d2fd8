#include "printout/png_document.h"

#include <cmath>
#include <cstring>

#include "host/png/png_encoder.h"

namespace pmdc {

namespace {

// The pixels of each whole byte in a loop of known length, so that it is
// unrolled; the last byte's missing pixels are 0.
template <int DEPTH>
void pack_at(const std::uint8_t* indexes, int width, std::uint8_t* row) {
  constexpr int PER_BYTE = 8 / DEPTH;
  const int whole = width / PER_BYTE;
  for (int b = 0; b < whole; ++b, indexes += PER_BYTE) {
    unsigned byte = 0;
    for (int i = 0; i < PER_BYTE; ++i) byte = byte << DEPTH | indexes[i];
    row[b] = static_cast<std::uint8_t>(byte);
  }
  if (const int left = width - whole * PER_BYTE; left != 0) {
    unsigned byte = 0;
    for (int i = 0; i < PER_BYTE; ++i) byte = byte << DEPTH | (i < left ? indexes[i] : 0u);
    row[whole] = static_cast<std::uint8_t>(byte);
  }
}

void pack(const std::uint8_t* indexes, int width, int depth, std::uint8_t* row) {
  switch (depth) {
    case 1:
      return pack_at<1>(indexes, width, row);
    case 2:
      return pack_at<2>(indexes, width, row);
    case 4:
      return pack_at<4>(indexes, width, row);
    default:
      return pack_at<8>(indexes, width, row);
  }
}

}  // namespace

Result<std::vector<std::uint8_t>> png_document(int width, int height,
                                               const std::vector<Rgb>& palette,
                                               double dots_per_inch, const PageRows& rows) {
  std::vector<vga::Rgb8> colours;
  for (const Rgb& c : palette) colours.push_back(vga::Rgb8{c.r, c.g, c.b});
  const int depth = png_bit_depth(colours.size());
  const std::size_t packed_bytes = (static_cast<std::size_t>(width) * depth + 7) / 8;
  // A scaled page repeats each row of its picture several times over, and
  // its margins are all alike: a row like the one before is packed once.
  std::vector<std::uint8_t> indexes(static_cast<std::size_t>(width)), previous,
      packed(packed_bytes);
  const auto packed_row = [&](int y, std::uint8_t* row) {
    rows(y, indexes.data());
    if (indexes != previous) {
      pack(indexes.data(), width, depth, packed.data());
      previous = indexes;
    }
    std::memcpy(row, packed.data(), packed_bytes);
  };
  // A page is runs and repeated rows, all the encoder of those looks for:
  // a smaller file than the general match finder's, in a third of the run.
  std::vector<std::uint8_t> png =
      encode_png(width, height, colours, static_cast<int>(std::lround(dots_per_inch)), packed_row,
                 PngCompression::fast);
  if (png.empty()) return Failure{"could not be printed as a PNG: out of memory."};
  return png;
}

}  // namespace pmdc
