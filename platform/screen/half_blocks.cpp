/*
 * Paints a frame as terminal text, two pixels to a character cell. The frame is first fitted to
 * the cells and shrunk to that size, then each pair of pixel rows becomes one line of blocks, with
 * colour codes written only where a colour changes.
 */
#include "platform/screen/half_blocks.h"

#include <algorithm>

namespace pmdc::screen {
namespace {

constexpr const char* UPPER_HALF_BLOCK = "\xE2\x96\x80";

void append_color(std::string& out, int layer, vga::Rgb8 c) {
  out += "\x1b[";
  out += std::to_string(layer);
  out += ";2;";
  out += std::to_string(c.r) + ';' + std::to_string(c.g) + ';' + std::to_string(c.b) + 'm';
}

bool same(vga::Rgb8 a, vga::Rgb8 b) {
  return a.r == b.r && a.g == b.g && a.b == b.b;
}

}  // namespace

CellFit fit_cells(int frame_width, int frame_height, int columns, int rows) {
  CellFit fit;
  if (frame_width <= 0 || frame_height <= 0 || columns <= 0 || rows <= 0) return fit;
  // Largest width whose height, at the frame's proportions, fits 2 * rows.
  int width = std::min({columns, frame_width, 2 * rows * frame_width / frame_height});
  int height = width * frame_height / frame_width;
  // With 50 columns and rows to spare the height comes to 37 and drops to 36.
  height -= height % 2;  // whole cells only
  if (width <= 0 || height <= 0) return fit;
  fit.width = width;
  fit.height = height;
  fit.left = 1 + (columns - width) / 2;
  fit.top = 1 + (rows - height / 2) / 2;
  return fit;
}

std::string render_half_blocks(const Frame& frame, int columns, int rows) {
  const CellFit fit = fit_cells(frame.width, frame.height, columns, rows);
  if (fit.width == 0) return {};
  const Frame small = downsample(frame, fit.width, fit.height);
  std::string out;
  out.reserve(static_cast<std::size_t>(fit.width) * fit.height * 12);
  for (int row = 0; row < fit.height / 2; ++row) {
    out += "\x1b[" + std::to_string(fit.top + row) + ';' + std::to_string(fit.left) + 'H';
    // The reset ending the previous line dropped both colours, so the first cell must send them
    // again even if they are unchanged.
    bool first = true;
    vga::Rgb8 fg{}, bg{};
    for (int x = 0; x < fit.width; ++x) {
      const vga::Rgb8 upper = small.color_at(x, 2 * row);
      const vga::Rgb8 lower = small.color_at(x, 2 * row + 1);
      if (first || !same(upper, fg)) append_color(out, 38, upper);
      if (first || !same(lower, bg)) append_color(out, 48, lower);
      fg = upper;
      bg = lower;
      first = false;
      out += UPPER_HALF_BLOCK;
    }
    out += "\x1b[0m";
  }
  return out;
}

}  // namespace pmdc::screen
