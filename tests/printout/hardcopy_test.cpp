// The screen dump, checked on screens whose pixels are set straight into the
// planes, and read back through an independent ESC/P player.
#include "printout/hardcopy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "host/printer/printer.h"
#include "pc/bgi/bgi.h"
#include "pc/vga/adapter.h"
#include "tests/support/escp_decoder.h"
#include "tests/support/memory_printer.h"

namespace pmdc {
namespace {

constexpr int WIDTH = 640, HEIGHT = 480;
constexpr std::size_t STREAM_BYTES = 5 + 60 * (5 + 640 + 2) + 3;
constexpr std::size_t STRIP_BYTES = 5 + 640 + 2;

// 80 dots per inch across (mode 4), 72 dot rows per inch down.
constexpr int X_PITCH = escp::X_UNITS_PER_INCH / 80;
constexpr int Y_PITCH = escp::Y_UNITS_PER_INCH / 72;

class Hardcopy : public ::testing::Test {
 protected:
  Hardcopy() {
    bgi.RegisterBGIdriver(EGAVGADRIVERPROC);
    std::int16_t driver = VGA, mode = VGAHi;
    bgi.InitGraph(driver, mode, "");
  }

  void put(int x, int y, std::uint8_t color) {
    const auto offset = static_cast<std::uint16_t>(y * 80 + x / 8);
    const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
    for (int p = 0; p < 4; ++p) {
      std::uint8_t b = adapter.plane_byte(p, offset);
      b = (color >> p & 1) ? (b | bit) : (b & ~bit);
      adapter.set_plane_byte(p, offset, b);
    }
  }

  std::vector<std::uint8_t> print() {
    MemoryPrinter lst;
    PRINTHARDCOPY(bgi, lst);
    return lst.bytes();
  }

  // Column byte of column x in strip s.
  static std::uint8_t column(const std::vector<std::uint8_t>& stream, int s, int x) {
    return stream[5 + s * STRIP_BYTES + 5 + x];
  }

  vga::Adapter adapter;
  Bgi bgi{adapter};
};

TEST_F(Hardcopy, stream_has_the_printer_set_up_sixty_strips_and_the_page_end) {
  ASSERT_EQ(adapter.pixel(0, 0), 0);
  const auto stream = print();
  ASSERT_EQ(stream.size(), 38828u);
  ASSERT_EQ(STREAM_BYTES, 38828u);
  EXPECT_EQ(std::vector<std::uint8_t>(stream.begin(), stream.begin() + 5),
            (std::vector<std::uint8_t>{0x1B, 0x40, 0x1B, 0x33, 0x18}));
  EXPECT_EQ(std::vector<std::uint8_t>(stream.end() - 3, stream.end()),
            (std::vector<std::uint8_t>{0x1B, 0x32, 0x0C}));
  for (int s = 0; s < 60; ++s) {
    const std::size_t at = 5 + s * STRIP_BYTES;
    EXPECT_EQ(std::vector<std::uint8_t>(stream.begin() + at, stream.begin() + at + 5),
              (std::vector<std::uint8_t>{0x1B, 0x2A, 0x04, 0x80, 0x02}))
        << "strip " << s;
    EXPECT_EQ(stream[at + 645], 0x0D) << "strip " << s;
    EXPECT_EQ(stream[at + 646], 0x0A) << "strip " << s;
    for (int x = 0; x < WIDTH; ++x) ASSERT_EQ(column(stream, s, x), 0) << s << "," << x;
  }
  const escp::Decoded decoded = escp::decode(stream);
  EXPECT_TRUE(decoded.problems.empty()) << ::testing::PrintToString(decoded.problems);
  ASSERT_EQ(decoded.pages.size(), 1u);
  EXPECT_TRUE(decoded.pages[0].dots.empty());
  EXPECT_TRUE(decoded.unfinished.dots.empty());
  EXPECT_EQ(decoded.resets, 1);
  EXPECT_EQ(decoded.line_spacing, escp::Y_UNITS_PER_INCH / 6);
}

TEST_F(Hardcopy, corner_pixels_are_the_first_and_last_column_bytes) {
  put(0, 0, 15);
  put(639, 479, 1);
  const auto stream = print();
  ASSERT_EQ(stream.size(), 38828u);
  EXPECT_EQ(stream[10], 0x80);                 // strip 0, column 0, top line
  EXPECT_EQ(stream[stream.size() - 6], 0x01);  // strip 59, column 639, bottom line
  int lit_columns = 0;
  for (int s = 0; s < 60; ++s)
    for (int x = 0; x < WIDTH; ++x) lit_columns += column(stream, s, x) != 0;
  EXPECT_EQ(lit_columns, 2);
}

// Every column pattern 0..255, each in its own column of one strip, lit in
// every colour from 1 to 15 by turns: only 26 changes, and it becomes 30.
TEST_F(Hardcopy, every_column_pattern_is_sent_as_is_except_26_which_becomes_30) {
  const int strip = 37;
  for (int value = 0; value < 256; ++value) {
    for (int line = 0; line < 8; ++line) {
      const auto color = static_cast<std::uint8_t>(1 + (value + line) % 15);
      if (value & (0x80 >> line)) put(100 + value, strip * 8 + line, color);
    }
  }
  const auto stream = print();
  for (int value = 0; value < 256; ++value) {
    EXPECT_EQ(column(stream, strip, 100 + value), value == 26 ? 30 : value) << "pattern " << value;
  }
}

TEST_F(Hardcopy, lines_four_five_and_seven_lit_print_line_six_as_well) {
  for (const int line : {4, 5, 7}) put(300, 16 + line - 1, 9);  // strip 2, lines counted from 1
  const auto stream = print();
  EXPECT_EQ(column(stream, 2, 300), 0x1E);
}

TEST_F(Hardcopy, every_colour_but_zero_prints_as_a_dot) {
  for (int color = 0; color < 16; ++color) put(color * 8, 100, static_cast<std::uint8_t>(color));
  const auto stream = print();
  // Row 100 is line 5 of strip 12 (counting from 1): bit 3.
  for (int color = 0; color < 16; ++color) {
    EXPECT_EQ(column(stream, 12, color * 8), color == 0 ? 0x00 : 0x08) << "colour " << color;
  }
}

// The whole stream, read a byte of each plane at a time, is what PACKBYTE
// gives column by column through GetPixel, on a random screen.
TEST_F(Hardcopy, stream_is_packbyte_of_every_column_of_every_strip) {
  std::mt19937 random(7);
  for (int y = 0; y < HEIGHT; ++y)
    for (int x = 0; x < WIDTH; ++x)
      put(x, y, static_cast<std::uint8_t>(random() % 4 == 0 ? random() % 16 : 0));
  const auto stream = print();
  ASSERT_EQ(stream.size(), STREAM_BYTES);
  int wrong = 0;
  for (std::uint16_t s = 0; s < 60; ++s)
    for (std::uint16_t x = 0; x < WIDTH; ++x) wrong += column(stream, s, x) != PACKBYTE(bgi, x, s);
  EXPECT_EQ(wrong, 0);
}

// A screen of random colours, played back as a page: every dot where the
// screen is not black, and nowhere else but the sixth line of a 4-5-7 column.
TEST_F(Hardcopy, decoded_page_is_the_screens_lit_pixels) {
  std::mt19937 random(20240611);
  std::vector<std::uint8_t> screen_pixels(WIDTH * HEIGHT);
  for (int y = 0; y < HEIGHT; ++y) {
    for (int x = 0; x < WIDTH; ++x) {
      // Mostly black, so that sparse column patterns (26 among them) occur.
      const auto c = static_cast<std::uint8_t>(random() % 3 == 0 ? random() % 16 : 0);
      screen_pixels[y * WIDTH + x] = c;
      put(x, y, c);
    }
  }
  std::vector<std::uint8_t> expected(WIDTH * HEIGHT);
  int substitutions = 0;
  for (int s = 0; s < 60; ++s) {
    for (int x = 0; x < WIDTH; ++x) {
      bool lit[8];
      for (int l = 0; l < 8; ++l) lit[l] = screen_pixels[(s * 8 + l) * WIDTH + x] != 0;
      const bool four_five_seven =
          !lit[0] && !lit[1] && !lit[2] && lit[3] && lit[4] && !lit[5] && lit[6] && !lit[7];
      substitutions += four_five_seven;
      for (int l = 0; l < 8; ++l) {
        expected[(s * 8 + l) * WIDTH + x] = lit[l] || (four_five_seven && l == 5);
      }
    }
  }
  ASSERT_GT(substitutions, 0);

  const auto stream = print();
  const escp::Decoded decoded = escp::decode(stream);
  ASSERT_TRUE(decoded.problems.empty()) << ::testing::PrintToString(decoded.problems);
  ASSERT_EQ(decoded.pages.size(), 1u);
  const escp::Bitmap page = escp::rasterize(decoded.pages[0], WIDTH, HEIGHT, X_PITCH, Y_PITCH);
  EXPECT_EQ(page.stray, 0);
  EXPECT_EQ(page.bits, expected);
  for (int y = 0; y < HEIGHT; ++y)
    for (int x = 0; x < WIDTH; ++x)
      ASSERT_EQ(adapter.pixel(x, y), screen_pixels[y * WIDTH + x]) << "screen changed";
}

}  // namespace
}  // namespace pmdc
