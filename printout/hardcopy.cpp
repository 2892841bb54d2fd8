// The screen dump: 60 passes of the print head, eight scan lines each, one
// byte per pixel column, every non-black pixel a dot.
#include "printout/hardcopy.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace pmdc {

namespace {

// Reset, then 24/216 inch line spacing: one pass of eight dot rows.
constexpr std::array<std::uint8_t, 5> START = {0x1B, 0x40, 0x1B, 0x33, 0x18};
// Back to 1/6 inch spacing, then eject the page.
constexpr std::array<std::uint8_t, 3> FINISH = {0x1B, 0x32, 0x0C};

// printed_column of sixteen columns at once: where a byte equals
// END_OF_TEXT_COLUMN the compare gives all ones, and the xor flips just
// the bits that tell it from END_OF_TEXT_STAND_IN.
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));

void print_columns(std::uint8_t* columns) {
  static_assert(COLUMNS % sizeof(Bytes16) == 0);
  for (std::size_t at = 0; at < COLUMNS; at += sizeof(Bytes16)) {
    Bytes16 v;
    std::memcpy(&v, columns + at, sizeof v);
    const auto end_of_text = reinterpret_cast<Bytes16>(v == END_OF_TEXT_COLUMN);
    v ^= end_of_text & (END_OF_TEXT_COLUMN ^ END_OF_TEXT_STAND_IN);
    std::memcpy(columns + at, &v, sizeof v);
  }
}

}  // namespace

void PRINTHARDCOPY(Bgi& bgi, Printer& LST) {
  // Bit-image mode 4, 640 columns (128 + 2 * 256), one byte per column.
  constexpr std::array<std::uint8_t, 5> HEADER = {0x1B, 0x2A, 0x04, 0x80, 0x02};
  constexpr std::array<std::uint8_t, 2> TAILER = {0x0D, 0x0A};

  // A strip's bytes put together and handed over at once.
  std::array<std::uint8_t, HEADER.size() + COLUMNS + TAILER.size()> strip;
  std::copy(HEADER.begin(), HEADER.end(), strip.begin());
  std::copy(TAILER.begin(), TAILER.end(), strip.end() - TAILER.size());
  std::uint8_t* const columns = strip.data() + HEADER.size();

  const auto PRINTSTRIP = [&](std::uint16_t STRIP) {
    // The same dots as PACKBYTE column by column, read a block of each
    // line at a time: the pixel by pixel reads were most of a headless
    // run's work.
    bgi.adapter().read_columns_lit(STRIP * PASS_ROWS, columns);
    print_columns(columns);
    LST.write(strip);
  };

  LST.write(START);
  for (std::uint16_t STRIP = 0; STRIP < STRIPS; ++STRIP) PRINTSTRIP(STRIP);
  LST.write(FINISH);
}

}  // namespace pmdc
