// The screen dump: 60 passes of the print head, eight scan lines each, one
// byte per pixel column, every non-black pixel a dot.
#include "printout/hardcopy.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace pmdc {

namespace {

// Reset, then 24/216 inch line spacing: one pass of eight dot rows.
constexpr std::array<std::uint8_t, 5> START = {0x1B, 0x40, 0x1B, 0x33, 0x18};
// Back to 1/6 inch spacing, then eject the page.
constexpr std::array<std::uint8_t, 3> FINISH = {0x1B, 0x32, 0x0C};

using Lines = std::array<std::array<std::uint8_t, vga::BYTES_PER_LINE>, PASS_ROWS>;

// Eight rows of eight dots, row 0 in the high byte and each row's left dot
// in its high bit, turned into eight columns of eight dots in the same
// places: column 0 in the high byte, its top dot in the high bit. Three
// rounds of swapping ever larger blocks across the diagonal.
std::uint64_t transposed(std::uint64_t x) {
  std::uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
  x ^= t ^ (t << 7);
  t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
  x ^= t ^ (t << 14);
  t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
  return x ^ t ^ (t << 28);
}

// printed_column of the eight bytes of a word at once. The bytes equal to
// END_OF_TEXT_COLUMN are those the xor leaves zero; a byte's low seven bits
// plus 7Fh reach its top bit unless they are all zero, and never carry into
// the next byte. In just those bytes the bits that tell the two values
// apart are flipped.
std::uint64_t printed_columns(std::uint64_t columns) {
  constexpr std::uint64_t EVERY_BYTE = 0x0101010101010101ull;
  constexpr std::uint64_t LOW_SEVEN = 0x7F7F7F7F7F7F7F7Full;
  const std::uint64_t diff = columns ^ (EVERY_BYTE * END_OF_TEXT_COLUMN);
  const std::uint64_t zero_tops = ~(((diff & LOW_SEVEN) + LOW_SEVEN) | diff | LOW_SEVEN);
  return columns ^ ((zero_tops >> 7) * (END_OF_TEXT_COLUMN ^ END_OF_TEXT_STAND_IN));
}

// Eight bytes from p, the first in the low byte.
std::uint64_t load_low_first(const std::uint8_t* p) {
  std::uint64_t v = 0;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

// Swaps the units of `bits` bits between words a and b across the diagonal
// of the matrix they are two rows of: a's odd units with b's even ones.
void swap_units(std::uint64_t& a, std::uint64_t& b, int bits, std::uint64_t even_units) {
  const std::uint64_t t = ((a >> bits) ^ b) & even_units;
  b ^= t;
  a ^= t << bits;
}

void transpose_lines(const Lines& lines, std::array<std::uint8_t, COLUMNS>& columns) {
  static_assert(vga::BYTES_PER_LINE % PASS_ROWS == 0);
  for (int b = 0; b < vga::BYTES_PER_LINE; b += PASS_ROWS) {
    // Eight bytes of each line, the last line first: turned across their
    // diagonal, word j holds byte b + j of every line, the first line in
    // the high byte, as transposed() takes them.
    std::array<std::uint64_t, PASS_ROWS> w{};
    for (int k = 0; k < PASS_ROWS; ++k) w[k] = load_low_first(&lines[PASS_ROWS - 1 - k][b]);
    for (int k = 0; k < PASS_ROWS; k += 2) swap_units(w[k], w[k + 1], 8, 0x00FF00FF00FF00FFull);
    for (const int k : {0, 1, 4, 5}) swap_units(w[k], w[k + 2], 16, 0x0000FFFF0000FFFFull);
    for (int k = 0; k < 4; ++k) swap_units(w[k], w[k + 4], 32, 0x00000000FFFFFFFFull);
    for (int j = 0; j < PASS_ROWS; ++j) {
      const std::uint64_t cols = printed_columns(transposed(w[j]));
      // Column 0 is the high byte: stored high byte first, as one word.
      std::uint64_t in_order = cols;
      if constexpr (std::endian::native == std::endian::little) in_order = __builtin_bswap64(cols);
      std::memcpy(columns.data() + (b + j) * vga::PIXELS_PER_BYTE, &in_order, sizeof in_order);
    }
  }
}

// The columns of one pass from the lit bits of its eight scan lines, as
// PACKBYTE gives them (row VERT's dot in bit 7 - VERT), a byte of each line,
// which is eight columns, at a time.
void pack_strip(const vga::Adapter& adapter, std::uint16_t STRIP,
                std::array<std::uint8_t, COLUMNS>& columns) {
  Lines lines;
  for (int VERT = 0; VERT < PASS_ROWS; ++VERT)
    adapter.read_row_lit(STRIP * PASS_ROWS + VERT, lines[VERT].data());
  transpose_lines(lines, columns);
}

}  // namespace

void PRINTHARDCOPY(Bgi& bgi, Printer& LST) {
  // Bit-image mode 4, 640 columns (128 + 2 * 256), one byte per column.
  const std::array<std::uint8_t, 5> HEADER = {0x1B, 0x2A, 0x04, 0x80, 0x02};
  const std::array<std::uint8_t, 2> TAILER = {0x0D, 0x0A};

  const auto PRINTSTRIP = [&](std::uint16_t STRIP) {
    LST.write(HEADER);
    std::array<std::uint8_t, COLUMNS> columns;
    // The same dots as PACKBYTE column by column, read eight pixels at a
    // time: the pixel by pixel reads were most of a headless run's work.
    pack_strip(bgi.adapter(), STRIP, columns);
    LST.write(columns);
    LST.write(TAILER);
  };

  LST.write(START);
  for (std::uint16_t STRIP = 0; STRIP < STRIPS; ++STRIP) PRINTSTRIP(STRIP);
  LST.write(FINISH);
}

}  // namespace pmdc
