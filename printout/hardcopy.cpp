// The screen dump: 60 passes of the print head, eight scan lines each, one
// byte per pixel column, every non-black pixel a dot.
#include "printout/hardcopy.h"

#include <array>
#include <cstdint>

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

void transpose_lines(const Lines& lines, std::array<std::uint8_t, COLUMNS>& columns) {
  for (int b = 0; b < vga::BYTES_PER_LINE; ++b) {
    std::uint64_t rows = 0;
    for (int VERT = 0; VERT < PASS_ROWS; ++VERT) rows = rows << 8 | lines[VERT][b];
    const std::uint64_t cols = transposed(rows);
    for (int bit = 0; bit < vga::PIXELS_PER_BYTE; ++bit)
      columns[b * vga::PIXELS_PER_BYTE + bit] =
          printed_column(static_cast<std::uint8_t>(cols >> (56 - 8 * bit)));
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
