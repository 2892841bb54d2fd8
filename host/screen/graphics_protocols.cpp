#include "host/screen/graphics_protocols.h"

#include "host/screen/picture_file.h"

namespace pmdc::screen {
namespace {

// The protocol's limit for one escape sequence's payload.
constexpr std::size_t KITTY_CHUNK = 4096;

}  // namespace

std::string encode_kitty(const Frame& frame, int columns, int rows) {
  const std::string data = base64(encode_png(frame));
  std::string out;
  out.reserve(data.size() + data.size() / KITTY_CHUNK * 16 + 64);
  for (std::size_t at = 0; at < data.size(); at += KITTY_CHUNK) {
    out += "\x1b_G";
    if (at == 0)
      out += "a=T,f=100,q=2,C=1,c=" + std::to_string(columns) + ",r=" + std::to_string(rows) + ',';
    out += at + KITTY_CHUNK >= data.size() ? "m=0;" : "m=1;";
    out.append(data, at, KITTY_CHUNK);
    out += "\x1b\\";
  }
  return out;
}

std::string_view kitty_delete_all() {
  return "\x1b_Ga=d,d=A,q=2\x1b\\";
}

std::string encode_iterm2(const Frame& frame, int columns, int rows) {
  const std::string png = encode_png(frame);
  return "\x1b]1337;File=inline=1;size=" + std::to_string(png.size()) +
         ";width=" + std::to_string(columns) + ";height=" + std::to_string(rows) +
         ";preserveAspectRatio=1:" + base64(png) + "\a";
}

}  // namespace pmdc::screen
