// The sequencer's register rules: the extension lock and the Map Mask.
#include "pc/vga/sequencer.h"

namespace pmdc::vga {

void Sequencer::write(std::uint8_t reg, std::uint8_t value) {
  if (reg == SEQ_EXTENSIONS) {
    // Any other value leaves the lock as it was; raw stays untouched, since read answers from the
    // flag.
    if (value == EXTENSIONS_ON) extended_enabled = true;
    if (value == EXTENSIONS_OFF) extended_enabled = false;
    return;
  }
  if (is_extended(reg)) {
    // A write while locked is dropped, not held back for a later unlock.
    if (!extended_enabled) return;
    raw[reg] = reg == SEQ_BANK_LOW ? (value & 0x01) : value;
    return;
  }
  raw[reg] = value;
  // Keeps the decoded mask in step with raw: 05h, planes 0 and 2, gives 00FF00FFh; bits 4-7 select
  // nothing.
  if (reg == SEQ_MAP_MASK) map_mask = plane_lanes(value);
}

std::uint8_t Sequencer::read(std::uint8_t reg) const {
  if (reg == SEQ_EXTENSIONS) return extended_enabled ? 0x01 : 0x00;
  if (is_extended(reg) && !extended_enabled) return 0x00;
  return raw[reg];
}

}  // namespace pmdc::vga
