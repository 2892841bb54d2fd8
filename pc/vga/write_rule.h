// The write rule as pure functions: latches, CPU byte and registers in, the
// four plane bytes out; and the colour-compare read.
#pragma once

#include <cstdint>

#include "pc/vga/graphics_controller.h"
#include "pc/vga/plane_word.h"

namespace pmdc::vga {

constexpr std::uint8_t rotate_right(std::uint8_t v, unsigned count) {
  count &= 7;
  return static_cast<std::uint8_t>((v >> count) | (v << ((8 - count) & 7)));
}

constexpr PlaneWord apply_function(std::uint8_t function, PlaneWord data, PlaneWord latches) {
  switch (function) {
    case 1:
      return data & latches;
    case 2:
      return data | latches;
    case 3:
      return data ^ latches;
    default:
      return data;
  }
}

// What the graphics controller hands to the four planes for one CPU byte,
// given the latches. The Map Mask then decides which planes take it
// (store_planes).
constexpr PlaneWord write_planes(const GraphicsController& gc, PlaneWord latches,
                                 std::uint8_t cpu) {
  PlaneWord data = 0;
  PlaneWord mask = gc.bit_mask;
  switch (gc.write_mode) {
    case 0: {
      const PlaneWord rotated = spread_byte(rotate_right(cpu, gc.rotate));
      data = (rotated & ~gc.enable_set_reset) | (gc.set_reset & gc.enable_set_reset);
      break;
    }
    case 1:
      return latches;
    case 2:
      data = plane_lanes(cpu);
      break;
    default:  // 3: the rotated CPU byte narrows the bit mask
      mask &= spread_byte(rotate_right(cpu, gc.rotate));
      data = gc.set_reset;
      break;
  }
  data = apply_function(gc.function, data, latches);
  return (data & mask) | (latches & ~mask);
}

constexpr PlaneWord store_planes(PlaneWord memory, PlaneWord data, PlaneWord map_mask) {
  return (data & map_mask) | (memory & ~map_mask);
}

// Read mode 1: a bit is 1 where every plane not excluded by Color Don't Care
// matches Color Compare.
constexpr std::uint8_t color_compare_read(const GraphicsController& gc, PlaneWord latches) {
  const PlaneWord differ = (latches ^ gc.color_compare) & gc.color_dont_care;
  return static_cast<std::uint8_t>(
      ~(lane(differ, 0) | lane(differ, 1) | lane(differ, 2) | lane(differ, 3)));
}

}  // namespace pmdc::vga
