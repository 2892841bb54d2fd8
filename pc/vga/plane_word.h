// The four plane bytes of one address side by side: plane p in bits
// 8p..8p+7. Every rule of the graphics controller then works on all planes
// at once.
#pragma once

#include <cstdint>

namespace pmdc::vga {

using PlaneWord = std::uint32_t;

constexpr PlaneWord spread_byte(std::uint8_t b) {
  return PlaneWord{b} * 0x01010101u;
}

// FFh in the lane of every plane whose bit is set in the low four bits.
constexpr PlaneWord plane_lanes(std::uint8_t planes) {
  return ((PlaneWord{planes} & 0x0Fu) * 0x00204081u & 0x01010101u) * 0xFFu;
}

constexpr std::uint8_t lane(PlaneWord w, int plane) {
  return static_cast<std::uint8_t>(w >> (8 * plane));
}

}  // namespace pmdc::vga
