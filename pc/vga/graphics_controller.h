// Graphics controller, ports 3CEh/3CFh. 00h Set/Reset (bits 0-3), 01h Enable
// Set/Reset (0-3), 02h Color Compare (0-3), 03h Data Rotate (0-2 count, 3-4
// function), 04h Read Map Select (0-1), 05h Graphics Mode (0-1 write mode,
// 3 read mode, 4-6), 06h Miscellaneous (0-3), 07h Color Don't Care (0-3),
// 08h Bit Mask.
#pragma once

#include <array>
#include <cstdint>

#include "pc/vga/plane_word.h"
#include "pc/vga/ports.h"

namespace pmdc::vga {

struct GraphicsController {
  static constexpr std::array<std::uint8_t, GC_REGISTER_COUNT> WRITABLE = {
      0x0F, 0x0F, 0x0F, 0x1F, 0x03, 0x7B, 0x0F, 0x0F, 0xFF};
  std::array<std::uint8_t, GC_REGISTER_COUNT> raw{};
  std::uint8_t index = 0;
  // Decoded from raw, so that a memory access costs a few instructions.
  PlaneWord set_reset = 0;
  PlaneWord enable_set_reset = 0;
  PlaneWord color_compare = 0;
  PlaneWord color_dont_care = 0;
  PlaneWord bit_mask = 0xFFFFFFFFu;
  std::uint8_t rotate = 0;
  std::uint8_t function = 0;  // 0 replace, 1 AND, 2 OR, 3 XOR
  std::uint8_t read_map = 0;
  std::uint8_t write_mode = 0;
  std::uint8_t read_mode = 0;

  void write(std::uint8_t reg, std::uint8_t value) {
    if (reg >= raw.size()) return;  // no register behind this index
    raw[reg] = value & WRITABLE[reg];
    const std::uint8_t v = raw[reg];
    switch (reg) {
      case GC_SET_RESET:
        set_reset = plane_lanes(v);
        break;
      case GC_ENABLE_SET_RESET:
        enable_set_reset = plane_lanes(v);
        break;
      case GC_COLOR_COMPARE:
        color_compare = plane_lanes(v);
        break;
      case GC_DATA_ROTATE:
        rotate = v & 7, function = (v >> 3) & 3;
        break;
      case GC_READ_MAP_SELECT:
        read_map = v & 3;
        break;
      case GC_MODE:
        write_mode = v & 3, read_mode = (v >> 3) & 1;
        break;
      case GC_COLOR_DONT_CARE:
        color_dont_care = plane_lanes(v);
        break;
      case GC_BIT_MASK:
        bit_mask = spread_byte(v);
        break;
      default:
        break;
    }
  }
  std::uint8_t read(std::uint8_t reg) const { return reg < raw.size() ? raw[reg] : 0xFF; }
};

}  // namespace pmdc::vga
