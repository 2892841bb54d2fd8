// The P key: the screen to the printer as an ESC/P bit image.
#pragma once

#include <cstdint>

#include "host/printer/printer.h"
#include "pc/bgi/bgi.h"
#include "pc/vga/geometry.h"

namespace pmdc {

// The dump's geometry: a pass of the head for every eight scan lines.
inline constexpr std::uint16_t PASS_ROWS = 8;  // dot rows the head prints in one pass
inline constexpr std::uint16_t STRIPS = vga::SCREEN_HEIGHT / PASS_ROWS;
inline constexpr std::uint16_t COLUMNS = vga::SCREEN_WIDTH;

// 26 would end the stream on a device opened as a text file; 30 differs
// from it only in one dot of the column.
inline constexpr std::uint8_t END_OF_TEXT_COLUMN = 26;
inline constexpr std::uint8_t END_OF_TEXT_STAND_IN = 30;
inline constexpr std::uint8_t printed_column(std::uint8_t dots) {
  return dots == END_OF_TEXT_COLUMN ? END_OF_TEXT_STAND_IN : dots;
}

// The eight dots of one column of one pass, top dot in the high bit, as
// the print head fires them. Inline: the dump packs every column of the
// screen through it.
inline std::uint8_t PACKBYTE(Bgi& bgi, std::uint16_t HORZ, std::uint16_t STRIP) {
  std::uint8_t TEMP = 0;
  std::uint8_t BITFLAG = 0x80;
  const std::uint16_t SCANLINE = static_cast<std::uint16_t>(STRIP * PASS_ROWS);
  for (std::uint16_t VERT = 0; VERT <= 7; ++VERT) {
    if (bgi.GetPixel(static_cast<std::int16_t>(HORZ), static_cast<std::int16_t>(SCANLINE + VERT)) !=
        0) {
      TEMP |= BITFLAG;
    }
    BITFLAG >>= 1;
  }
  return printed_column(TEMP);
}

void PRINTHARDCOPY(Bgi& bgi, Printer& LST);

}  // namespace pmdc
