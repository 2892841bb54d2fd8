// Shared set-up for the raster tests: a fresh adapter in the planar mode, the
// module on it, and readings of the planes that do not go through either.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "pc/raster/GRAPHICS.h"
#include "pc/vga/adapter.h"

namespace raster_test {

using Point = std::pair<int, int>;  // (x, y)
using Points = std::set<Point>;

class RasterTest : public ::testing::Test {
 protected:
  RasterTest() : raster(vga) {
    vga.bios_set_mode(pmdc::vga::MODE_640X480X16);
    raster.SETPIXELFUNCT(pmdc::GRAPHICS::FUNCTIONREP);
    raster.SETBITPATTERN(0xFFFF);
    raster.SETPIXELCOLOR(15);
  }

  // Colour of (x, y) from the four plane bytes, bit 7 the leftmost pixel.
  int colour_at(int x, int y) const {
    const auto offset = static_cast<std::uint16_t>(y * 80 + x / 8);
    const int bit = 7 - x % 8;
    int c = 0;
    for (int p = 0; p < 4; ++p) c |= (vga.plane_byte(p, offset) >> bit & 1) << p;
    return c;
  }
  // Every pixel of the visible screen whose colour is not 0.
  Points lit() const {
    Points out;
    for (int offset = 0; offset < 38400; ++offset) {
      std::uint8_t any = 0;
      for (int p = 0; p < 4; ++p) any |= vga.plane_byte(p, static_cast<std::uint16_t>(offset));
      for (int bit = 0; bit < 8; ++bit)
        if (any >> (7 - bit) & 1) out.insert({offset % 80 * 8 + bit, offset / 80});
    }
    return out;
  }
  void clear() { vga.bios_set_mode(pmdc::vga::MODE_640X480X16); }

  pmdc::vga::Adapter vga;
  pmdc::GRAPHICS::Raster raster;
};

inline Points points(std::initializer_list<Point> list) {
  return Points(list);
}

}  // namespace raster_test
