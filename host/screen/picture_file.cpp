#include "host/screen/picture_file.h"

#include <cstdint>

#include "host/png/png_encoder.h"

namespace pmdc::screen {

std::string encode_png(const Frame& frame) {
  IndexedImage image;
  image.width = frame.width;
  image.height = frame.height;
  image.index = frame.index;
  image.palette.assign(frame.palette.begin(), frame.palette.end());
  const std::vector<std::uint8_t> png = pmdc::encode_png(image);
  return {png.begin(), png.end()};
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
