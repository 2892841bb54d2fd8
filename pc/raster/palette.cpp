// Palette registers (through the BIOS) and DAC entries (through the ports).
#include "pc/raster/GRAPHICS.h"

namespace pmdc::GRAPHICS {

void Raster::EGAPALETTE(const std::uint8_t* PALETTE) {
  adapter_.bios_set_all_palette(PALETTE);
}

// The colour bytes go out as one burst from the start of a vertical
// retrace, so a visible frame never shows half a palette. (A real machine
// runs the burst with interrupts off; the model has none.)
void Raster::WRITEPALETTE(std::uint16_t COLORS, std::uint16_t START, const std::uint8_t* PALETTE) {
  const auto count = static_cast<std::uint16_t>(3 * COLORS);
  while (adapter_.in8(vga::INPUT_STATUS_1) & vga::STATUS_VERTICAL_RETRACE) {
  }
  while (!(adapter_.in8(vga::INPUT_STATUS_1) & vga::STATUS_VERTICAL_RETRACE)) {
  }
  adapter_.out8(vga::DAC_WRITE_INDEX, static_cast<std::uint8_t>(START));
  for (std::uint16_t i = 0; i < count; ++i) adapter_.out8(vga::DAC_DATA, PALETTE[i]);
}

}  // namespace pmdc::GRAPHICS
