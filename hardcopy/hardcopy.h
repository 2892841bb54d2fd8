// The P key: the screen to the printer as an ESC/P bit image.
#pragma once

#include <cstdint>

#include "platform/bgi/bgi.h"
#include "platform/printer/printer.h"
#include "platform/vga/geometry.h"

namespace pmdc {

// The dump's geometry: a pass of the head for every eight scan lines.
inline constexpr std::uint16_t PASS_ROWS = 8;  // dot rows the head prints in one pass
inline constexpr std::uint16_t STRIPS = vga::SCREEN_HEIGHT / PASS_ROWS;
inline constexpr std::uint16_t COLUMNS = vga::SCREEN_WIDTH;

// The eight dots of one column of one pass, top dot in the high bit, as
// the print head fires them.
std::uint8_t PACKBYTE(Bgi& bgi, std::uint16_t HORZ, std::uint16_t STRIP);

void PRINTHARDCOPY(Bgi& bgi, Printer& LST);

}  // namespace pmdc
