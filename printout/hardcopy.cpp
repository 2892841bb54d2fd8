// The screen dump: 60 passes of the print head, eight scan lines each, one
// byte per pixel column, every non-black pixel a dot.
#include "printout/hardcopy.h"

#include <array>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pmdc {

namespace {

// Reset, then 24/216 inch line spacing: one pass of eight dot rows.
constexpr std::array<std::uint8_t, 5> START = {0x1B, 0x40, 0x1B, 0x33, 0x18};
// Back to 1/6 inch spacing, then eject the page.
constexpr std::array<std::uint8_t, 3> FINISH = {0x1B, 0x32, 0x0C};

using Lines = std::array<std::array<std::uint8_t, vga::BYTES_PER_LINE>, PASS_ROWS>;

#if defined(__SSE2__)
// Sixteen bytes of each of the eight lines at a time: interleaved until each
// vector holds two bytes' eight lines, the last line first, so that the
// sign bits of its bytes are one pixel's column, top dot in bit 7, for both;
// doubling every byte brings up the next pixel. The stand-in goes in last.
void transpose_lines(const Lines& lines, std::array<std::uint8_t, COLUMNS>& columns) {
  for (int b0 = 0; b0 < vga::BYTES_PER_LINE; b0 += 16) {
    __m128i q[PASS_ROWS];
    for (int i = 0; i < PASS_ROWS; ++i)
      q[i] =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(lines[PASS_ROWS - 1 - i].data() + b0));
    __m128i a[8], c[8];
    for (int i = 0; i < 4; ++i) {
      a[2 * i] = _mm_unpacklo_epi8(q[2 * i], q[2 * i + 1]);
      a[2 * i + 1] = _mm_unpackhi_epi8(q[2 * i], q[2 * i + 1]);
    }
    // c[0..3]: lines 0-3 (as reordered) of bytes 0-3, 4-7, 8-11, 12-15; c[4..7] lines 4-7.
    for (int half = 0; half < 2; ++half) {
      c[2 * half] = _mm_unpacklo_epi16(a[half], a[2 + half]);
      c[2 * half + 1] = _mm_unpackhi_epi16(a[half], a[2 + half]);
      c[4 + 2 * half] = _mm_unpacklo_epi16(a[4 + half], a[6 + half]);
      c[4 + 2 * half + 1] = _mm_unpackhi_epi16(a[4 + half], a[6 + half]);
    }
    for (int quad = 0; quad < 4; ++quad) {
      const __m128i pairs[2] = {_mm_unpacklo_epi32(c[quad], c[4 + quad]),
                                _mm_unpackhi_epi32(c[quad], c[4 + quad])};
      for (int p = 0; p < 2; ++p) {
        __m128i v = pairs[p];
        std::uint8_t* out = columns.data() + (b0 + 4 * quad + 2 * p) * vga::PIXELS_PER_BYTE;
        for (int bit = 0; bit < vga::PIXELS_PER_BYTE; ++bit) {
          const int mask = _mm_movemask_epi8(v);
          out[bit] = static_cast<std::uint8_t>(mask);
          out[vga::PIXELS_PER_BYTE + bit] = static_cast<std::uint8_t>(mask >> 8);
          v = _mm_add_epi8(v, v);
        }
      }
    }
  }
  const __m128i end = _mm_set1_epi8(END_OF_TEXT_COLUMN);
  const __m128i to_stand_in = _mm_set1_epi8(END_OF_TEXT_STAND_IN - END_OF_TEXT_COLUMN);
  for (std::size_t i = 0; i < COLUMNS; i += 16) {
    auto* at = reinterpret_cast<__m128i*>(columns.data() + i);
    const __m128i x = _mm_loadu_si128(at);
    _mm_storeu_si128(at, _mm_add_epi8(x, _mm_and_si128(_mm_cmpeq_epi8(x, end), to_stand_in)));
  }
}
#else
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
#endif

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
