// Raster transfers: the bank-switched 256-colour screen, nibble rasters onto
// the planar screen, and the two buffer operations.
#include <algorithm>

#include "pc/raster/GRAPHICS.h"

namespace pmdc::GRAPHICS {
namespace {

// Moves rows and columns of pixels between byte buffers and the screen. The 256-colour routines
// split a position into a bank and a window offset, bring the bank in through use_bank and only
// then touch memory; bank_ carries the selection from call to call, so the ports are programmed
// only on a change. The nibble routines draw on the planes between begin_drawing and end_drawing
// and select no bank.
constexpr std::uint32_t WINDOW_BYTES = vga::PLANE_BYTES;
constexpr std::uint32_t BYTES_PER_LINE_256 = vga::BYTES_PER_LINE_256;

struct WindowAddress {
  std::uint8_t bank;
  std::uint32_t offset;
};

constexpr WindowAddress window_address(std::uint16_t x, std::uint16_t y) {
  const std::uint32_t linear = BYTES_PER_LINE_256 * y + x;
  return {static_cast<std::uint8_t>(linear / WINDOW_BYTES), linear % WINDOW_BYTES};
}

}  // namespace

// The bank number is spread over three registers: bit 0, bit 2 and, in the miscellaneous output
// register, bit 1. Bank 6 (110b) thus writes 0, 05h and a set page bit. The extensions are
// switched on first and off last, around all three.
void Raster::select_bank(std::uint8_t bank) {
  adapter_.out16(vga::SEQ_INDEX, vga::index_value(vga::SEQ_EXTENSIONS, vga::EXTENSIONS_ON));
  adapter_.out16(vga::SEQ_INDEX, vga::index_value(vga::SEQ_BANK_LOW, bank & 1));
  adapter_.out8(vga::SEQ_INDEX, vga::SEQ_BANK_HIGH);
  const std::uint8_t high = (bank & 4) ? 0x05 : 0x00;
  // The read needs the index written just above; it keeps the register's high nibble.
  adapter_.out8(vga::SEQ_DATA,
                static_cast<std::uint8_t>((adapter_.in8(vga::SEQ_DATA) & 0xF0) | high));
  const std::uint8_t misc = adapter_.in8(vga::MISC_READ);
  adapter_.out8(vga::MISC_WRITE, static_cast<std::uint8_t>((misc & ~vga::MISC_PAGE_BIT) |
                                                           ((bank & 2) ? vga::MISC_PAGE_BIT : 0)));
  adapter_.out16(vga::SEQ_INDEX, vga::index_value(vga::SEQ_EXTENSIONS, vga::EXTENSIONS_OFF));
  bank_ = bank;
}

// bank_ must match the hardware here, so a bank switched by any other route would go unnoticed.
// The initial FFh makes the first ordinary bank be selected.
void Raster::use_bank(std::uint8_t bank) {
  if (bank != bank_) select_bank(bank);
}

void Raster::PAINTPIXEL(std::uint16_t HORZ, std::uint16_t VERT, std::uint8_t COLOR) {
  const WindowAddress at = window_address(HORZ, VERT);
  use_bank(at.bank);
  adapter_.write(static_cast<std::uint16_t>(at.offset), COLOR);
}

// At most one bank boundary: PIXELS is below the window size.
template <typename Copy>
void Raster::for_each_bank_share(std::uint16_t HORZ, std::uint16_t VERT, std::uint16_t PIXELS,
                                 Copy copy) {
  const WindowAddress at = window_address(HORZ, VERT);
  if (PIXELS == 0) return;
  const std::uint32_t room = WINDOW_BYTES - at.offset;
  use_bank(at.bank);
  const auto offset = static_cast<std::uint16_t>(at.offset);
  // A block that ends exactly at the window's end stays here and leaves the next bank unselected.
  // With 10 bytes of room and 25 pixels, the calls below are copy(offset, 0, 10) and, one bank on,
  // copy(0, 10, 15).
  if (PIXELS <= room) {
    copy(offset, 0u, std::uint32_t{PIXELS});
    return;
  }
  copy(offset, 0u, room);
  use_bank(static_cast<std::uint8_t>(at.bank + 1));
  copy(std::uint16_t{0}, room, PIXELS - room);
}

void Raster::PAINTRASTER(std::uint16_t HORZ, std::uint16_t VERT, std::uint16_t PIXELS,
                         const std::uint8_t* RASTER) {
  for_each_bank_share(HORZ, VERT, PIXELS,
                      [&](std::uint16_t offset, std::uint32_t first, std::uint32_t count) {
                        adapter_.write_string(offset, RASTER + first, count);
                      });
}

void Raster::READRASTER(std::uint16_t HORZ, std::uint16_t VERT, std::uint16_t PIXELS,
                        std::uint8_t* RASTER) {
  for_each_bank_share(HORZ, VERT, PIXELS,
                      [&](std::uint16_t offset, std::uint32_t first, std::uint32_t count) {
                        adapter_.read_string(offset, RASTER + first, count);
                      });
}

void Raster::PAINTCOLUMN(std::uint16_t HORZ, std::uint16_t VERT, std::uint16_t PIXELS,
                         const std::uint8_t* RASTER) {
  if (PIXELS == 0) return;
  WindowAddress at = window_address(HORZ, VERT);
  for (std::uint16_t i = 0; i < PIXELS; ++i) {
    use_bank(at.bank);
    adapter_.write(static_cast<std::uint16_t>(at.offset), RASTER[i]);
    at.offset += BYTES_PER_LINE_256;
    // One subtraction is enough because a line is shorter than the window. The new bank is
    // selected only if another pixel follows.
    if (at.offset >= WINDOW_BYTES) at.offset -= WINDOW_BYTES, ++at.bank;
  }
}

void Raster::READCOLUMN(std::uint16_t HORZ, std::uint16_t VERT, std::uint16_t PIXELS,
                        std::uint8_t* RASTER) {
  if (PIXELS == 0) return;
  WindowAddress at = window_address(HORZ, VERT);
  for (std::uint16_t i = 0; i < PIXELS; ++i) {
    use_bank(at.bank);
    RASTER[i] = adapter_.read(static_cast<std::uint16_t>(at.offset));
    at.offset += BYTES_PER_LINE_256;
    if (at.offset >= WINDOW_BYTES) at.offset -= WINDOW_BYTES, ++at.bank;
  }
}

// Each pixel takes its colour from one nibble of its raster byte: Set/Reset
// is reloaded per pixel, the raster state's colour stays as it was.
void Raster::paint_nibbles(std::uint16_t HORZ, std::uint16_t VERT, std::uint16_t PIXELS,
                           const std::uint8_t* RASTER, unsigned shift) {
  if (PIXELS == 0) return;
  // Sets write mode 0, the pixel function and Set/Reset on all planes, which the loop relies on.
  begin_drawing();
  auto offset = static_cast<std::uint16_t>(vga::planar_offset(HORZ, VERT));
  auto mask = static_cast<std::uint8_t>(0x80 >> (HORZ & 7));
  adapter_.out16(vga::GC_INDEX, vga::index_value(vga::GC_BIT_MASK, mask));
  for (std::uint16_t i = 0; i < PIXELS; ++i) {
    const auto colour = static_cast<std::uint8_t>((RASTER[i] >> shift) & 0x0F);
    adapter_.out16(vga::GC_INDEX, vga::index_value(vga::GC_SET_RESET, colour));
    // The read loads the latches, from which the pixels outside the mask are written back; the 0
    // written is ignored in favour of Set/Reset.
    adapter_.read(offset);
    adapter_.write(offset, 0);
    mask = static_cast<std::uint8_t>(mask >> 1 | mask << 7);
    // The bit has gone round to the leftmost pixel, so the next byte starts: from HORZ 6 the masks
    // run 02h, 01h, then 80h one byte on.
    if (mask == 0x80) ++offset;
    adapter_.out16(vga::GC_INDEX, vga::index_value(vga::GC_BIT_MASK, mask));
  }
  end_drawing();
}

void Raster::UPPERRASTER(std::uint16_t HORZ, std::uint16_t VERT, std::uint16_t PIXELS,
                         const std::uint8_t* RASTER) {
  // A raster byte of A7h paints colour 10 here and 7 in LOWERRASTER.
  paint_nibbles(HORZ, VERT, PIXELS, RASTER, 4);
}

void Raster::LOWERRASTER(std::uint16_t HORZ, std::uint16_t VERT, std::uint16_t PIXELS,
                         const std::uint8_t* RASTER) {
  paint_nibbles(HORZ, VERT, PIXELS, RASTER, 0);
}

void Raster::REVERSEPIXELS(std::uint16_t PIXELS, std::uint8_t* RASTER) {
  std::reverse(RASTER, RASTER + PIXELS);
}

void Raster::INVERTPIXELS(std::uint16_t PIXELS, std::uint8_t* RASTER) {
  // All eight bits flip, so 0Fh becomes F0h and a second call restores the buffer.
  for (std::uint16_t i = 0; i < PIXELS; ++i) RASTER[i] = static_cast<std::uint8_t>(~RASTER[i]);
}

}  // namespace pmdc::GRAPHICS
