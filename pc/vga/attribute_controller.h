// Attribute controller at 3C0h: an index/data flip-flop reset by every read
// of Input Status 1. 00h..0Fh palette (6 bits), 10h mode, 11h overscan,
// 12h colour plane enable, 13h panning, 14h colour select.
#pragma once

#include <array>
#include <cstdint>

#include "pc/vga/ports.h"

namespace pmdc::vga {

struct AttributeController {
  std::array<std::uint8_t, ATTR_REGISTER_COUNT> raw{};
  std::uint8_t index = 0;
  bool expect_data = false;

  std::uint8_t palette(int i) const { return raw[static_cast<unsigned>(i) & 0x0F]; }
  std::uint8_t overscan() const { return raw[ATTR_OVERSCAN]; }
  void write(std::uint8_t reg, std::uint8_t value) {
    if (reg < raw.size()) raw[reg] = reg < ATTR_PALETTE_COUNT ? (value & 0x3F) : value;
  }
};

}  // namespace pmdc::vga
