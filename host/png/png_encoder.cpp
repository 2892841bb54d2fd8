// The PNG container written here, the deflate stream by libdeflate: libpng
// hands its rows to zlib, which took three times as long for a larger file
// on the chart (bench/README.md has the figures).
#include "host/png/png_encoder.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "host/png/row_deflate.h"

namespace pmdc {
namespace {

// Level 6 of libdeflate: on the chart the smallest file that still encodes
// in about the time of drawing it; higher levels cost twice as much and
// more for a few hundred bytes. The fast setting is the encoder of runs and
// repeated rows (host/png/row_deflate.h).
constexpr int SMALL_LEVEL = 6;
constexpr std::uint8_t COLOR_TYPE_PALETTE = 3;
constexpr std::uint8_t FILTER_NONE = 0;  // flat areas and thin lines: filters only add bytes
constexpr double METRES_PER_INCH = 0.0254;

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void put_chunk(std::vector<std::uint8_t>& out, std::string_view type, const std::uint8_t* data,
               std::size_t size) {
  put32(out, static_cast<std::uint32_t>(size));
  const std::size_t start = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data, data + size);
  put32(out, libdeflate_crc32(0, out.data() + start, out.size() - start));
}

bool well_formed(int width, int height, const std::vector<vga::Rgb8>& palette) {
  return width > 0 && height > 0 && !palette.empty() && palette.size() <= 256;
}

bool well_formed(const IndexedImage& image) {
  if (!well_formed(image.width, image.height, image.palette)) return false;
  if (image.index.size() != static_cast<std::size_t>(image.width) * image.height) return false;
  return *std::max_element(image.index.begin(), image.index.end()) < image.palette.size();
}

std::size_t row_bytes(int width, int depth) {
  return (static_cast<std::size_t>(width) * depth + 7) / 8;
}

// Row y of image packed at depth, most significant bits first.
void pack_row(const IndexedImage& image, int depth, int y, std::uint8_t* row) {
  const std::uint8_t* in = image.index.data() + static_cast<std::size_t>(y) * image.width;
  const int per_byte = 8 / depth;
  std::fill_n(row, row_bytes(image.width, depth), std::uint8_t{0});
  for (int x = 0; x < image.width; ++x) {
    const int shift = 8 - depth * (x % per_byte + 1);
    row[x / per_byte] |= static_cast<std::uint8_t>(in[x] << shift);
  }
}

// Bytes left as they come: every one is written before it is read, and
// clearing them first would touch every page twice (a vector zeroes them).
struct Buffer {
  std::unique_ptr<std::uint8_t[]> bytes;
  std::size_t size = 0;
};

Buffer uninitialised(std::size_t size) {
  return {std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[size]), size};
}

// Each row: its filter byte, then the packed indexes.
Buffer scanlines(int width, int height, int depth, const PngRowSource& rows) {
  const std::size_t bytes = row_bytes(width, depth);
  Buffer out = uninitialised(static_cast<std::size_t>(height) * (bytes + 1));
  if (!out.bytes) return out;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = out.bytes.get() + y * (bytes + 1);
    row[0] = FILTER_NONE;
    rows(y, row + 1);
  }
  return out;
}

// The compressed stream, in a buffer of the worst case's size of which only
// the first size bytes are used (and so only their pages touched).
Buffer deflated(const Buffer& data) {
  const std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor(
      libdeflate_alloc_compressor(SMALL_LEVEL), libdeflate_free_compressor);
  if (!compressor || !data.bytes) return {};
  Buffer out = uninitialised(libdeflate_zlib_compress_bound(compressor.get(), data.size));
  if (!out.bytes) return {};
  out.size = libdeflate_zlib_compress(compressor.get(), data.bytes.get(), data.size,
                                      out.bytes.get(), out.size);
  return out;
}

// The fast setting: each scanline made as the encoder of runs and rows
// reaches it, with no copy of the whole picture.
Buffer rows_deflated(int width, int height, int depth, const PngRowSource& rows) {
  const std::vector<std::uint8_t> stream =
      deflate_rows(height, row_bytes(width, depth) + 1, [&rows](int y, std::uint8_t* row) {
        row[0] = FILTER_NONE;
        rows(y, row + 1);
      });
  Buffer out = uninitialised(stream.size());
  if (out.bytes) std::copy(stream.begin(), stream.end(), out.bytes.get());
  return out;
}

}  // namespace

int png_bit_depth(std::size_t colours) {
  if (colours <= 2) return 1;
  if (colours <= 4) return 2;
  if (colours <= 16) return 4;
  return 8;
}

std::vector<std::uint8_t> encode_png(const IndexedImage& image) {
  if (!well_formed(image)) return {};
  const int depth = png_bit_depth(image.palette.size());
  return encode_png(image.width, image.height, image.palette, image.dots_per_inch,
                    [&image, depth](int y, std::uint8_t* row) { pack_row(image, depth, y, row); });
}

std::vector<std::uint8_t> encode_png(int width, int height, const std::vector<vga::Rgb8>& palette,
                                     int dots_per_inch, const PngRowSource& rows,
                                     PngCompression compression) {
  if (!well_formed(width, height, palette)) return {};
  const int depth = png_bit_depth(palette.size());
  const Buffer idat = compression == PngCompression::fast
                          ? rows_deflated(width, height, depth, rows)
                          : deflated(scanlines(width, height, depth, rows));
  if (idat.size == 0) return {};

  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  out.reserve(idat.size + 3 * palette.size() + 128);
  std::vector<std::uint8_t> header;
  put32(header, static_cast<std::uint32_t>(width));
  put32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {static_cast<std::uint8_t>(depth), COLOR_TYPE_PALETTE, 0, 0, 0});
  put_chunk(out, "IHDR", header.data(), header.size());

  std::vector<std::uint8_t> plte;
  for (const vga::Rgb8& c : palette) plte.insert(plte.end(), {c.r, c.g, c.b});
  put_chunk(out, "PLTE", plte.data(), plte.size());

  if (dots_per_inch > 0) {
    std::vector<std::uint8_t> phys;
    const auto per_metre = static_cast<std::uint32_t>(std::lround(dots_per_inch / METRES_PER_INCH));
    put32(phys, per_metre);
    put32(phys, per_metre);
    phys.push_back(1);  // unit: the metre
    put_chunk(out, "pHYs", phys.data(), phys.size());
  }
  put_chunk(out, "IDAT", idat.bytes.get(), idat.size);
  put_chunk(out, "IEND", nullptr, 0);
  return out;
}

}  // namespace pmdc
