// The 8 x 8 font: every printable character has its own glyph, cells never
// touch, and the whole set is rendered to font.png in the build directory so
// that it can be looked at.
#include "pc/bgi/font8x8.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <set>
#include <string>

#include "host/png/png_writer.h"
#include "pc/bgi/bgi.h"
#include "tests/support/paths.h"

namespace pmdc {
namespace {

int glyph_pixels(unsigned char ch) {
  const std::uint8_t* rows = font8x8::glyph(ch);
  int n = 0;
  for (int r = 0; r < 8; ++r) n += std::popcount(rows[r]);
  return n;
}

TEST(Font8x8, every_printable_glyph_is_drawn_distinct_and_clear_of_the_right_column) {
  std::set<std::string> seen;
  for (int c = font8x8::FIRST_CHAR; c <= font8x8::LAST_CHAR; ++c) {
    SCOPED_TRACE(std::string(1, static_cast<char>(c)));
    const std::uint8_t* rows = font8x8::glyph(static_cast<unsigned char>(c));
    ASSERT_NE(rows, nullptr);
    if (c != ' ') {
      EXPECT_GT(glyph_pixels(static_cast<unsigned char>(c)), 0);
    }
    for (int r = 0; r < 8; ++r) EXPECT_EQ(rows[r] & 0x01, 0) << "row " << r;
    EXPECT_TRUE(seen.insert(std::string(rows, rows + 8)).second) << "same as another glyph";
  }
  EXPECT_EQ(glyph_pixels(' '), 0);
  EXPECT_EQ(font8x8::glyph(31), nullptr);
  EXPECT_EQ(font8x8::glyph(127), nullptr);
}

TEST(Font8x8, the_whole_set_renders_to_a_sheet) {
  vga::Adapter adapter;
  Bgi bgi(adapter);
  ASSERT_GE(bgi.RegisterBGIdriver(EGAVGADRIVERPROC), 0);
  std::int16_t driver = VGA, mode = VGAHi;
  bgi.InitGraph(driver, mode, "");
  ASSERT_EQ(bgi.GraphResult(), grOk);

  // The set in a grid with gaps, so each glyph stands alone.
  int expected_lit = 0;
  for (int c = font8x8::FIRST_CHAR; c <= font8x8::LAST_CHAR; ++c) {
    const int i = c - font8x8::FIRST_CHAR;
    const auto x = static_cast<std::int16_t>(64 + 32 * (i % 16));
    const auto y = static_cast<std::int16_t>(40 + 24 * (i / 16));
    bgi.OutTextXY(x, y, std::string(1, static_cast<char>(c)));
    expected_lit += glyph_pixels(static_cast<unsigned char>(c));
  }
  int lit = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      lit += bgi.GetPixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)) == 15;
  EXPECT_EQ(lit, expected_lit);

  // Then as running text, the way the chart and the prompts use it.
  const char* samples[] = {
      " !\"#$%&'()*+,-./0123456789:;<=>?",
      "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_",
      "`abcdefghijklmnopqrstuvwxyz{|}~",
      "Vs 1.20E+01  Ke 5.00E+00  Rc 8.50E-01",
      "AMPS / 10   RPM * 100   IN*OZ   HP   90%",
      "Input data file name [Quenvali.Dat] : ",
      "The quick brown fox jumps over the lazy dog.",
      "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG!",
  };
  const std::uint16_t colors[] = {15, 15, 15, 11, 13, 15, 9, 14};
  for (int i = 0; i < 8; ++i) {
    bgi.SetColor(colors[i]);
    bgi.OutTextXY(64, static_cast<std::int16_t>(240 + 20 * i), samples[i]);
  }

  const std::string path = testing::build_path("font.png");
  const Status written = write_screenshot_png(adapter, path);
  EXPECT_TRUE(written.ok()) << written.error();
}

}  // namespace
}  // namespace pmdc
