/*
 * Builds a PNG in memory from a frame's colour indexes and palette, and separately turns bytes
 * into base64 text. The PNG grows by appending chunks to one string, and their order matters: the
 * header comes first, the palette must precede the pixel data, and the end marker closes the file.
 */
#include "platform/screen/picture_file.h"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <vector>

namespace pmdc::screen {
namespace {

// Most significant byte first, as PNG requires, whatever the byte order of the machine.
void put32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// The length counts the data alone, while the checksum covers type and data; start is therefore
// taken after the length is written.
void chunk(std::string& out, const char* type, std::string_view data) {
  put32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.append(type, 4);
  out.append(data);
  const auto* bytes = reinterpret_cast<const Bytef*>(out.data() + start);
  put32(out, static_cast<std::uint32_t>(crc32(0L, bytes, static_cast<uInt>(out.size() - start))));
}

// Filter type 0 (none) on every row: indexed pictures gain little from the others.
std::string compressed_rows(const Frame& frame) {
  std::vector<Bytef> raw;
  raw.reserve(static_cast<std::size_t>(frame.width + 1) * frame.height);
  for (int y = 0; y < frame.height; ++y) {
    raw.push_back(0);
    // The mask keeps each index within 0..15.
    for (int x = 0; x < frame.width; ++x) raw.push_back(frame.at(x, y) & 15);
  }
  // compress2 reads size as the room available and overwrites it with the bytes used, so the
  // worst-case buffer is cut down afterwards.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, raw.data(),
                static_cast<uLong>(raw.size()), Z_BEST_SPEED) != Z_OK)
    return {};
  out.resize(size);
  return out;
}

}  // namespace

std::string encode_png(const Frame& frame) {
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  put32(header, static_cast<std::uint32_t>(frame.width));
  put32(header, static_cast<std::uint32_t>(frame.height));
  // The explicit length is needed because the text contains zero bytes, at which a plain C string
  // would end.
  header +=
      std::string("\x08\x03\x00\x00\x00", 5);  // 8 bits, indexed, deflate, no filter, no interlace
  chunk(png, "IHDR", header);
  std::string palette;
  for (const vga::Rgb8 c : frame.palette) {
    palette += static_cast<char>(c.r);
    palette += static_cast<char>(c.g);
    palette += static_cast<char>(c.b);
  }
  chunk(png, "PLTE", palette);
  chunk(png, "IDAT", compressed_rows(frame));
  chunk(png, "IEND", {});
  return png;
}

std::string base64(std::string_view bytes) {
  static constexpr char DIGITS[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const std::uint32_t v = static_cast<std::uint8_t>(bytes[i]) << 16 |
                            static_cast<std::uint8_t>(bytes[i + 1]) << 8 |
                            static_cast<std::uint8_t>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out += DIGITS[(v >> shift) & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // The missing bytes count as zero and padding fills the group to four characters: the single
    // byte M (0x4D) gives digits 19 and 16, so TQ==.
    std::uint32_t v = static_cast<std::uint8_t>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
    out += DIGITS[(v >> 18) & 63];
    out += DIGITS[(v >> 12) & 63];
    out += rest == 2 ? DIGITS[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace pmdc::screen
