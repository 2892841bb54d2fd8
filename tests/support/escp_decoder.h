// A small ESC/P reader for checking printer streams: it plays the stream as
// a dot-matrix printer would and reports where every dot lands. Written from
// the printer's command set, independently of the code that makes streams.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pmdc::escp {

// Positions in fine units that every supported density divides evenly.
inline constexpr int X_UNITS_PER_INCH = 720;
inline constexpr int Y_UNITS_PER_INCH = 1080;

struct Dot {
  // Wide enough that no stream of any length can carry a position past its range.
  std::int64_t x = 0;  // X_UNITS_PER_INCH from the left margin
  std::int64_t y = 0;  // Y_UNITS_PER_INCH from the top of the page
  bool operator==(const Dot&) const = default;
};

struct Page {
  std::vector<Dot> dots;
};

struct Decoded {
  std::vector<Page> pages;            // each ended by a form feed
  Page unfinished;                    // dots after the last form feed
  std::vector<std::string> problems;  // anything a plain bit-image dump should not contain
  int resets = 0;
  std::int64_t line_spacing = 0;  // in force at the end, Y units
};

Decoded decode(std::span<const std::uint8_t> stream);

// The dots of a page as a width x height bitmap (row-major, 1 = dot) at the
// given dot pitches; dots off the grid or outside it are counted in stray.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bits;
  int stray = 0;
  bool at(int x, int y) const { return bits[static_cast<std::size_t>(y) * width + x] != 0; }
};
Bitmap rasterize(const Page& page, int width, int height, int x_units_per_dot, int y_units_per_dot);

}  // namespace pmdc::escp
