// The adapter's I/O ports, register indices and mode numbers, named once.
#pragma once

#include <cstdint>

namespace pmdc::vga {

inline constexpr std::uint16_t GC_INDEX = 0x3CE;
inline constexpr std::uint16_t GC_DATA = 0x3CF;
inline constexpr std::uint16_t SEQ_INDEX = 0x3C4;
inline constexpr std::uint16_t SEQ_DATA = 0x3C5;
inline constexpr std::uint16_t MISC_WRITE = 0x3C2;
inline constexpr std::uint16_t MISC_READ = 0x3CC;
inline constexpr std::uint16_t DAC_WRITE_INDEX = 0x3C8;
inline constexpr std::uint16_t DAC_DATA = 0x3C9;
inline constexpr std::uint16_t INPUT_STATUS_1 = 0x3DA;
// Further ports the model decodes (not used by the raster module).
inline constexpr std::uint16_t ATTR_INDEX_DATA = 0x3C0;  // flip-flop: index, then data
inline constexpr std::uint16_t ATTR_DATA_READ = 0x3C1;
inline constexpr std::uint16_t DAC_READ_INDEX = 0x3C7;

// Graphics controller registers.
inline constexpr std::uint8_t GC_SET_RESET = 0x00;
inline constexpr std::uint8_t GC_ENABLE_SET_RESET = 0x01;
inline constexpr std::uint8_t GC_COLOR_COMPARE = 0x02;
inline constexpr std::uint8_t GC_DATA_ROTATE = 0x03;  // rotate count and function select
inline constexpr std::uint8_t GC_READ_MAP_SELECT = 0x04;
inline constexpr std::uint8_t GC_MODE = 0x05;
inline constexpr std::uint8_t GC_MISCELLANEOUS = 0x06;
inline constexpr std::uint8_t GC_COLOR_DONT_CARE = 0x07;
inline constexpr std::uint8_t GC_BIT_MASK = 0x08;
inline constexpr std::uint8_t GC_REGISTER_COUNT = 9;

// Data Rotate bits 3-4: how the CPU byte meets the latches.
inline constexpr std::uint8_t FUNCTION_REPLACE = 0x00;
inline constexpr std::uint8_t FUNCTION_AND = 0x08;
inline constexpr std::uint8_t FUNCTION_OR = 0x10;
inline constexpr std::uint8_t FUNCTION_XOR = 0x18;

// Sequencer registers, with the 256-colour card's extended bank registers.
inline constexpr std::uint8_t SEQ_MAP_MASK = 0x02;
inline constexpr std::uint8_t SEQ_EXTENSIONS = 0x06;  // EAh enables 80h..FFh, AEh disables
inline constexpr std::uint8_t EXTENSIONS_ON = 0xEA;
inline constexpr std::uint8_t EXTENSIONS_OFF = 0xAE;
inline constexpr std::uint8_t SEQ_BANK_HIGH =
    0xF6;  // bit 0: read bank bit 2, bit 2: write bank bit 2
inline constexpr std::uint8_t SEQ_BANK_LOW = 0xF9;  // bit 0: bank bit 0
inline constexpr std::uint8_t SEQ_FIRST_EXTENDED = 0x80;

// Miscellaneous Output bit 5 (odd/even page) doubles as bank bit 1.
inline constexpr std::uint8_t MISC_PAGE_BIT = 0x20;

// Attribute controller registers.
inline constexpr std::uint8_t ATTR_PALETTE_COUNT = 0x10;
inline constexpr std::uint8_t ATTR_MODE = 0x10;
inline constexpr std::uint8_t ATTR_OVERSCAN = 0x11;
inline constexpr std::uint8_t ATTR_PLANE_ENABLE = 0x12;
inline constexpr std::uint8_t ATTR_REGISTER_COUNT = 0x15;

// Input Status 1 bits.
inline constexpr std::uint8_t STATUS_DISPLAY_DISABLED = 0x01;
inline constexpr std::uint8_t STATUS_VERTICAL_RETRACE = 0x08;

inline constexpr std::uint8_t MODE_TEXT_80X25 = 0x03;   // 80-column colour text
inline constexpr std::uint8_t MODE_640X480X16 = 0x12;   // planar graphics
inline constexpr std::uint8_t MODE_640X480X256 = 0x67;  // extended 256-colour mode

// A 16-bit out to an index port: the index in the low byte, the value for
// the data port in the high byte.
constexpr std::uint16_t index_value(std::uint8_t index, std::uint8_t value) {
  return static_cast<std::uint16_t>(value << 8 | index);
}

}  // namespace pmdc::vga
