/*
 * Encodes a frame as sixel text: a header with the size, sixteen palette entries, then the picture
 * in bands six pixels high. Each band is drawn once per colour it uses, the passes overlaying one
 * another.
 */
#include "host/screen/sixel.h"

#include <array>

namespace pmdc::screen {
namespace {

// Scales 0..255 to sixel's 0..100, rounded to nearest: 255 gives 100, 128 gives 50.
int percent(std::uint8_t v) {
  return (v * 100 + 127) / 255;
}

void append_run(std::string& out, char c, int count) {
  if (count <= 0) return;
  // A repeat such as !4~ takes three characters, so it saves space only from four upwards.
  if (count > 3) {
    out += '!';
    out += std::to_string(count);
    out += c;
  } else {
    out.append(static_cast<std::size_t>(count), c);
  }
}

// One colour's row of sixels in the band starting at y0; trailing blanks
// are left out, since the cursor returns to the left edge anyway.
void append_band_color(std::string& out, const Frame& frame, int y0, int color) {
  char run_char = 0;
  int run = 0;
  int blanks = 0;
  for (int x = 0; x < frame.width; ++x) {
    int bits = 0;
    for (int dy = 0; dy < 6 && y0 + dy < frame.height; ++dy)
      if (frame.at(x, y0 + dy) == color) bits |= 1 << dy;
    // The top pixel is the lowest bit: rows 0 and 2 set give 5, hence 'D'.
    const char c = static_cast<char>('?' + bits);
    if (bits == 0) {
      ++blanks;
      continue;
    }
    // The earlier run goes out before the blanks to keep columns in order; append_run ignores it
    // when still empty.
    if (blanks > 0) {
      append_run(out, run_char, run);
      append_run(out, '?', blanks);
      run = 0;
      blanks = 0;
    }
    if (run > 0 && c != run_char) {
      append_run(out, run_char, run);
      run = 0;
    }
    run_char = c;
    ++run;
  }
  append_run(out, run_char, run);
}

}  // namespace

std::string encode_sixel(const Frame& frame) {
  std::string out =
      "\x1bP0;1;0q\"1;1;" + std::to_string(frame.width) + ';' + std::to_string(frame.height);
  for (int i = 0; i < 16; ++i) {
    const vga::Rgb8 c = frame.palette[i];
    out += '#' + std::to_string(i) + ";2;" + std::to_string(percent(c.r)) + ';' +
           std::to_string(percent(c.g)) + ';' + std::to_string(percent(c.b));
  }
  for (int y0 = 0; y0 < frame.height; y0 += 6) {
    std::array<bool, 16> used{};
    for (int y = y0; y < y0 + 6 && y < frame.height; ++y)
      for (int x = 0; x < frame.width; ++x) used[frame.at(x, y) & 15] = true;
    bool first = true;
    for (int color = 0; color < 16; ++color) {
      if (!used[color]) continue;
      // '$' returns to the band's left edge for the next colour, while '-' below moves down a
      // band.
      if (!first) out += '$';
      first = false;
      out += '#' + std::to_string(color);
      append_band_color(out, frame, y0, color);
    }
    out += '-';
  }
  out += "\x1b\\";
  return out;
}

}  // namespace pmdc::screen
