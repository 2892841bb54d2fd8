// Sequencer, ports 3C4h/3C5h. 02h Map Mask (bits 0-3). 06h := EAh enables,
// AEh disables the extended registers 80h..FFh (reads back 01h / 00h);
// F6h bit 0 is bank bit 2 for reads, bit 2 the same for writes; F9h bit 0 is
// bank bit 0. The extended registers keep their values while disabled.
#pragma once

#include <array>
#include <cstdint>

#include "pc/vga/plane_word.h"
#include "pc/vga/ports.h"

namespace pmdc::vga {

struct Sequencer {
  std::array<std::uint8_t, 256> raw{};
  std::uint8_t index = 0;
  bool extended_enabled = false;
  PlaneWord map_mask = 0xFFFFFFFFu;

  static constexpr bool is_extended(std::uint8_t reg) { return reg >= SEQ_FIRST_EXTENDED; }
  void write(std::uint8_t reg, std::uint8_t value);
  std::uint8_t read(std::uint8_t reg) const;
};

}  // namespace pmdc::vga
