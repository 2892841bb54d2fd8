// Miscellaneous Output: written at 3C2h, read at 3CCh. Bit 5 (odd/even page)
// doubles as bank bit 1 of the 256-colour memory.
#pragma once

#include <cstdint>

namespace pmdc::vga {

struct MiscOutput {
  std::uint8_t raw = 0;
};

}  // namespace pmdc::vga
