// The pure renderers: shrinking a frame, half blocks, sixel.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "platform/screen/frame.h"
#include "platform/screen/half_blocks.h"
#include "platform/screen/sixel.h"

namespace {

using pmdc::screen::Frame;
using pmdc::vga::Rgb8;

// Checks the functions that turn an indexed frame into something to show: a smaller frame, ARGB
// pixels, half-block text and sixel data. The tests start from palette_frame, whose 16 colours all
// differ, so a wrong index shows up as a wrong colour. To check terminal output, paint and
// decode_sixel play it back into cells or pixels, which are compared with the source frame.
Frame palette_frame(int w, int h) {
  Frame f(w, h);
  for (int i = 0; i < 16; ++i)
    f.palette[i] = {static_cast<std::uint8_t>(i * 16), static_cast<std::uint8_t>(255 - i * 16),
                    static_cast<std::uint8_t>(i * 3)};
  return f;
}

TEST(Downsample, thin_lines_survive_a_large_reduction) {
  Frame f = palette_frame(640, 480);
  for (int x = 0; x < 640; ++x) f.at(x, 241) = 9;   // one-pixel horizontal line
  for (int y = 0; y < 480; ++y) f.at(333, y) = 13;  // one-pixel vertical line
  const Frame s = pmdc::screen::downsample(f, 80, 60);
  ASSERT_EQ(s.width, 80);
  ASSERT_EQ(s.height, 60);
  // Each target pixel covers 8 x 8 source pixels, so the lines fall in row 30 and column 41. Both
  // colours meet in the block where they cross, and the loops leave that pixel's colour open.
  for (int x = 0; x < 80; ++x)
    if (x != 333 / 8) {
      EXPECT_EQ(s.at(x, 241 / 8), 9) << "column " << x;
    }
  for (int y = 0; y < 60; ++y)
    if (y != 241 / 8) {
      EXPECT_EQ(s.at(333 / 8, y), 13) << "row " << y;
    }
  EXPECT_EQ(s.at(0, 0), 0);  // pure background stays background
  EXPECT_EQ(s.at(79, 59), 0);
}

TEST(Downsample, background_is_the_commonest_colour_not_index_zero) {
  Frame f = palette_frame(8, 8);
  for (auto& i : f.index) i = 15;  // white paper
  // The dot lies in the top left 4 x 4 block, where the other 15 pixels are white, and must still
  // win there. Treating index 0 as background would lose it.
  f.at(3, 3) = 0;                  // one black dot
  const Frame s = pmdc::screen::downsample(f, 2, 2);
  EXPECT_EQ(s.at(0, 0), 0);
  EXPECT_EQ(s.at(1, 1), 15);
  EXPECT_EQ(pmdc::screen::downsample(f, 8, 8).index, f.index);  // same size copies
}

TEST(ToArgb, every_pixel_takes_its_palette_colour_opaque) {
  Frame f = palette_frame(2, 1);
  f.at(0, 0) = 1;
  f.at(1, 0) = 15;
  const auto argb = pmdc::screen::to_argb(f);
  ASSERT_EQ(argb.size(), 2u);
  EXPECT_EQ(argb[0], 0xFF10EF03u);
  EXPECT_EQ(argb[1], 0xFFF00F2Du);
}

// Reads back what a terminal would show from the renderer's output: the
// colour of each cell's upper and lower half, by 1-based (row, column).
struct Cell {
  Rgb8 upper, lower;
};
// Walks the output with a cursor and two current colours: a sequence ending in H moves the cursor,
// one ending in m sets a colour, and a block stores both colours and steps one column right.
// Colours stay in force across cells and moves, so the renderer need not repeat them.
std::map<std::pair<int, int>, Cell> paint(const std::string& out) {
  std::map<std::pair<int, int>, Cell> cells;
  Rgb8 fg{}, bg{};
  int row = 1, col = 1;
  std::size_t i = 0;
  while (i < out.size()) {
    if (out[i] == '\x1b') {
      const std::size_t end = out.find_first_of("Hm", i);
      const std::string body = out.substr(i + 2, end - i - 2);
      if (out[end] == 'H') {
        std::sscanf(body.c_str(), "%d;%d", &row, &col);
      } else if (body != "0") {
        int layer = 0, r = 0, g = 0, b = 0;
        EXPECT_EQ(std::sscanf(body.c_str(), "%d;2;%d;%d;%d", &layer, &r, &g, &b), 4) << body;
        const Rgb8 c{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                     static_cast<std::uint8_t>(b)};
        (layer == 38 ? fg : bg) = c;
      }
      i = end + 1;
    } else {
      // The block is three bytes in UTF-8, hence the step of 3 below. Its ink is the upper pixel;
      // the background shows through as the lower one.
      EXPECT_EQ(out.compare(i, 3, "\xE2\x96\x80"), 0) << "only upper-half blocks are drawn";
      cells[{row, col}] = {fg, bg};
      ++col;
      i += 3;
    }
  }
  return cells;
}

// Argument-dependent lookup from gtest's templates does not reach this unnamed namespace, so the
// tests write EXPECT_TRUE(a == b) for colours instead of EXPECT_EQ.
bool operator==(Rgb8 a, Rgb8 b) {
  return a.r == b.r && a.g == b.g && a.b == b.b;
}

TEST(HalfBlocks, each_cell_shows_the_upper_pixel_over_the_lower_in_true_colour) {
  Frame f = palette_frame(4, 4);
  const std::uint8_t rows[4][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 0}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) f.at(x, y) = rows[y][x];
  // 4 columns, 2 rows: exactly 1:1, so no colour is chosen by the shrinking.
  const auto cells = paint(pmdc::screen::render_half_blocks(f, 4, 2));
  ASSERT_EQ(cells.size(), 8u);
  for (int row = 1; row <= 2; ++row)
    for (int col = 1; col <= 4; ++col) {
      const Cell c = cells.at({row, col});
      EXPECT_TRUE(c.upper == f.palette[rows[2 * row - 2][col - 1]]) << row << "," << col;
      EXPECT_TRUE(c.lower == f.palette[rows[2 * row - 1][col - 1]]) << row << "," << col;
    }
}

TEST(HalfBlocks, picture_is_fitted_and_centred_in_the_terminal) {
  struct Case {
    const char* name;
    int columns, rows;
    int width, height, left, top;
  };
  // A cell row holds two pixel rows. 80 x 24 cells give 80 x 48 pixels; 4:3 at height 48 is 64
  // wide, and the 16 spare columns leave 8 on each side, so left is 9, counted from 1. At 40 x 50
  // the width decides: 40 x 30 pixels take 15 rows, and half of the 35 spare rows, rounded down,
  // puts top at 18.
  const Case cases[] = {
      {"classic 80x24 limited by height", 80, 24, 64, 48, 9, 1},
      {"wide terminal", 200, 30, 80, 60, 61, 1},
      {"tall terminal limited by width", 40, 50, 40, 30, 1, 18},
      {"huge terminal never enlarges", 700, 300, 640, 480, 31, 31},
      {"no room", 0, 24, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const auto fit = pmdc::screen::fit_cells(640, 480, c.columns, c.rows);
    EXPECT_EQ(fit.width, c.width) << c.name;
    EXPECT_EQ(fit.height, c.height) << c.name;
    EXPECT_EQ(fit.left, c.left) << c.name;
    EXPECT_EQ(fit.top, c.top) << c.name;
  }
  Frame f = palette_frame(640, 480);
  const auto cells = paint(pmdc::screen::render_half_blocks(f, 80, 24));
  EXPECT_EQ(cells.size(), 64u * 24u);
  // The map is ordered by row, then column, so its ends are the top left and bottom right cells;
  // the last column is 9 + 64 - 1 = 72.
  EXPECT_EQ(cells.begin()->first, std::make_pair(1, 9));
  EXPECT_EQ(cells.rbegin()->first, std::make_pair(24, 72));
  EXPECT_TRUE(pmdc::screen::render_half_blocks(f, 0, 0).empty());
}

// An independent reader of the sixel subset: colour registers in percent,
// '!' repeats, '$' back to the left edge, '-' to the next band of six rows.
struct Decoded {
  int width = 0, height = 0;
  std::map<int, Rgb8> registers;
  std::map<std::pair<int, int>, int> pixels;  // (x, y) -> register
};
// All parsing shares the index i, which number() moves past the digits it reads; separators are
// stepped over by hand. The expectations in here record a failure but do not stop the decoding.
Decoded decode_sixel(const std::string& s) {
  Decoded d;
  EXPECT_EQ(s.rfind("\x1bP", 0), 0u);
  EXPECT_EQ(s.substr(s.size() - 2), "\x1b\\");
  std::size_t i = s.find('q') + 1;
  int color = 0, x = 0, band = 0;
  auto number = [&] {
    int v = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
      v = v * 10 + (s[i++] - '0');
    return v;
  };
  while (i < s.size() - 2) {
    const char c = s[i];
    if (c == '"') {
      ++i;
      number(), ++i, number(), ++i;
      d.width = number();
      ++i;
      d.height = number();
    } else if (c == '#') {
      ++i;
      color = number();
      // With values behind it the command defines the register, without them it only selects it;
      // either way it is the colour of the sixels that follow.
      if (s[i] == ';') {
        ++i;
        EXPECT_EQ(number(), 2);  // RGB
        int p[3];
        for (int& v : p) ++i, v = number();
        auto to8 = [](int percent) {
          // Adding 50 rounds to the nearest level: 25 percent gives 6425 / 100 = 64.
          return static_cast<std::uint8_t>((percent * 255 + 50) / 100);
        };
        d.registers[color] = {to8(p[0]), to8(p[1]), to8(p[2])};
      }
    } else if (c == '$') {
      x = 0, ++i;
    } else if (c == '-') {
      x = 0, ++band, ++i;
    } else {
      int repeat = 1;
      if (c == '!') ++i, repeat = number();
      // The lowest bit is the top row of the band: 'A' - '?' is 2, which paints only the second
      // row.
      const int bits = s[i++] - '?';
      EXPECT_GE(bits, 0);
      EXPECT_LT(bits, 64);
      for (int r = 0; r < repeat; ++r, ++x)
        for (int b = 0; b < 6; ++b)
          if (bits & (1 << b)) {
            const auto at = std::make_pair(x, band * 6 + b);
            EXPECT_EQ(d.pixels.count(at), 0u) << "pixel painted twice";
            d.pixels[at] = color;
          }
    }
  }
  return d;
}

TEST(Sixel, decodes_back_to_the_same_pixels_and_colours) {
  // 13 rows make two full bands and a third with a single row, whose other five rows must stay
  // blank or the pixel count below goes over 299.
  Frame f = palette_frame(23, 13);  // neither side a multiple of six
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x)
      f.at(x, y) = static_cast<std::uint8_t>(x < 12 ? 4 : (x * y) % 16);
  const Decoded d = decode_sixel(pmdc::screen::encode_sixel(f));
  EXPECT_EQ(d.width, 23);
  EXPECT_EQ(d.height, 13);
  ASSERT_EQ(d.pixels.size(), 23u * 13u) << "every pixel painted once, nothing outside";
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) {
      // Percent steps lose up to 1.3 of 255 levels per channel.
      const Rgb8 shown = d.registers.at(d.pixels.at({x, y}));
      const Rgb8 want = f.color_at(x, y);
      EXPECT_NEAR(shown.r, want.r, 1.3) << x << "," << y;
      EXPECT_NEAR(shown.g, want.g, 1.3) << x << "," << y;
      EXPECT_NEAR(shown.b, want.b, 1.3) << x << "," << y;
    }
}

TEST(Sixel, registers_carry_the_palette_in_percent) {
  Frame f = palette_frame(1, 1);
  f.palette[8] = {255, 0, 0};
  f.palette[7] = {65, 32, 0};  // dark orange: 16, 8 of 63
  // 65 of 255 is 25.49 percent and 32 is 12.55, so the 13 shows rounding to the nearest where
  // cutting off would give 12. No pixel is set to 7 or 8, yet both registers must be defined.
  const std::string s = pmdc::screen::encode_sixel(f);
  EXPECT_NE(s.find("#8;2;100;0;0"), std::string::npos);
  EXPECT_NE(s.find("#7;2;25;13;0"), std::string::npos);
}

}  // namespace
