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

}  // namespace

void PRINTHARDCOPY(Bgi& bgi, Printer& LST) {
  // Bit-image mode 4, 640 columns (128 + 2 * 256), one byte per column.
  const std::array<std::uint8_t, 5> HEADER = {0x1B, 0x2A, 0x04, 0x80, 0x02};
  const std::array<std::uint8_t, 2> TAILER = {0x0D, 0x0A};

  const auto PRINTSTRIP = [&](std::uint16_t STRIP) {
    LST.write(HEADER);
    std::array<std::uint8_t, COLUMNS> columns{};
    for (std::uint16_t HORZ = 0; HORZ < COLUMNS; ++HORZ) columns[HORZ] = PACKBYTE(bgi, HORZ, STRIP);
    LST.write(columns);
    LST.write(TAILER);
  };

  LST.write(START);
  for (std::uint16_t STRIP = 0; STRIP < STRIPS; ++STRIP) PRINTSTRIP(STRIP);
  LST.write(FINISH);
}

}  // namespace pmdc
