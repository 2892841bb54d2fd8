// The pure renderers: shrinking a frame, character cells, sixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/screen/capture.h"
#include "host/screen/cells.h"
#include "host/screen/frame.h"
#include "host/screen/sixel.h"
#include "pc/vga/adapter.h"
#include "pc/vga/ports.h"

namespace {

using pmdc::screen::CellColours;
using pmdc::screen::Frame;
using pmdc::vga::Rgb8;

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
  f.at(3, 3) = 0;                  // one black dot
  const Frame s = pmdc::screen::downsample(f, 2, 2);
  EXPECT_EQ(s.at(0, 0), 0);
  EXPECT_EQ(s.at(1, 1), 15);
  EXPECT_EQ(pmdc::screen::downsample(f, 8, 8).index, f.index);  // same size copies
}

// The rule pixel by pixel: the block of output (ox, oy) spans
// [o * size / n, max(that + 1, (o + 1) * size / n)) each way; its commonest
// index other than the frame's commonest (lowest index among equals), or
// that background when it holds nothing else.
Frame downsample_by_rule(const Frame& f, int w, int h) {
  std::array<long, 16> whole{};
  for (std::uint8_t i : f.index) ++whole[i & 15];
  int background = 0;
  for (int c = 1; c < 16; ++c)
    if (whole[c] > whole[background]) background = c;
  Frame out(w, h);
  for (int oy = 0; oy < h; ++oy)
    for (int ox = 0; ox < w; ++ox) {
      const int x0 = ox * f.width / w, x1 = std::max(x0 + 1, (ox + 1) * f.width / w);
      const int y0 = oy * f.height / h, y1 = std::max(y0 + 1, (oy + 1) * f.height / h);
      std::array<int, 16> count{};
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) ++count[f.at(x, y) & 15];
      int best = background;
      for (int c = 0; c < 16; ++c)
        if (c != background && count[c] > 0 && (best == background || count[c] > count[best]))
          best = c;
      out.at(ox, oy) = static_cast<std::uint8_t>(best);
    }
  return out;
}

// The frames' noise: the same numbers on every run.
struct Lcg {
  std::uint32_t seed;
  std::uint32_t operator()() {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 16;
  }
};

// Frames of a chart's kind (sparse lines and dots on a plain background,
// some blocks with ties) and of noise, shrunk to sizes that give blocks of
// one to many pixels, unequal ones among them.
TEST(Downsample, every_output_pixel_follows_the_rule) {
  Lcg next{12345u};
  std::vector<Frame> frames;
  Frame sparse = palette_frame(640, 480);
  for (auto& i : sparse.index) i = 1;
  for (int k = 0; k < 4000; ++k) sparse.at(next() % 640, next() % 480) = next() % 16;
  for (int x = 0; x < 640; ++x) sparse.at(x, 300) = 14;
  sparse.at(0, 0) = 1;
  frames.push_back(sparse);
  sparse.at(0, 0) = 9;  // the first pixel is not the background
  frames.push_back(sparse);
  Frame dotted = palette_frame(640, 480);  // the background in most pixels, but in no block alone
  for (std::size_t i = 0; i < dotted.index.size(); ++i)
    dotted.index[i] = static_cast<std::uint8_t>(i % 4 ? 1 : next() % 16);
  frames.push_back(dotted);
  Frame noise = palette_frame(97, 61);
  for (auto& i : noise.index) i = static_cast<std::uint8_t>(next() % 16 | (next() % 2) << 4);
  frames.push_back(noise);
  Frame two = palette_frame(50, 40);
  for (std::size_t i = 0; i < two.index.size(); ++i) two.index[i] = (i / 3) % 2 ? 7 : 0;
  frames.push_back(two);
  for (const Frame& f : frames)
    for (auto [w, h] : {std::pair{std::min(208, f.width - 1), std::min(78, f.height - 1)},
                        {3, 2},
                        {f.width - 1, f.height / 2},
                        {1, 1}}) {
      const Frame got = pmdc::screen::downsample(f, w, h);
      EXPECT_EQ(got.index, downsample_by_rule(f, w, h).index)
          << f.width << "x" << f.height << " to " << w << "x" << h;
    }
}

// The frame's indexes put straight into the planes of a 16-colour screen.
void show_on(const Frame& f, pmdc::vga::Adapter& adapter) {
  adapter.bios_set_mode(pmdc::vga::MODE_640X480X16);
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; x += 8)
      for (int plane = 0; plane < 4; ++plane) {
        std::uint8_t bits = 0;
        for (int i = 0; i < 8; ++i)
          if ((f.at(x + i, y) >> plane) & 1) bits |= static_cast<std::uint8_t>(0x80 >> i);
        adapter.set_plane_byte(plane, static_cast<std::uint16_t>(y * 80 + x / 8), bits);
      }
}

// Shrunk from the planes where they lie, a screen gives what the rule
// gives: blocks of three or four pixels across (a terminal's cells), ones
// that span more than two plane bytes, the first pixel right and wrong
// about the background, crossing lines of equal counts, and noise.
TEST(Downsample, from_the_planes_every_output_pixel_follows_the_rule) {
  Lcg next{777u};
  std::vector<Frame> frames;
  Frame chart = palette_frame(640, 480);
  for (int x = 0; x < 640; ++x) chart.at(x, 200) = 12;
  for (int x = 0; x < 640; ++x) chart.at(x, 201) = 10;  // two colours, one row each
  for (int y = 0; y < 480; ++y) chart.at(333, y) = 14;
  for (int y = 0; y < 480; ++y) chart.at(639, y) = 9;  // the last column
  for (int k = 0; k < 3000; ++k) chart.at(next() % 640, next() % 480) = next() % 16;
  chart.at(0, 0) = 0;
  frames.push_back(chart);
  chart.at(0, 0) = 7;  // the first pixel is not the background
  frames.push_back(chart);
  Frame paper = palette_frame(640, 480);  // a background other than 0
  for (auto& i : paper.index) i = 15;
  for (int k = 0; k < 20000; ++k) paper.at(next() % 640, next() % 480) = next() % 16;
  frames.push_back(paper);
  Frame noise = palette_frame(640, 480);
  for (auto& i : noise.index) i = static_cast<std::uint8_t>(next() % 16);
  frames.push_back(noise);
  for (const Frame& f : frames) {
    pmdc::vga::Adapter adapter;
    show_on(f, adapter);
    for (auto [w, h] :
         {std::pair{208, 78}, {160, 46}, {64, 48}, {41, 7}, {30, 20}, {3, 2}, {639, 240}, {1, 1}}) {
      const Frame got = pmdc::screen::capture_shrunk(adapter, w, h);
      ASSERT_EQ(got.width, w);
      EXPECT_EQ(got.index, downsample_by_rule(f, w, h).index) << "to " << w << "x" << h;
    }
  }
}

// Rows wider than the frame, as a texture's may be: each row lands at its
// pitch and the padding between is left as it was.
TEST(WriteArgb, every_pixel_takes_its_palette_colour_opaque_at_its_row) {
  Frame f = palette_frame(2, 2);
  f.at(0, 0) = 1;
  f.at(1, 0) = 15;
  f.at(0, 1) = 15;
  f.at(1, 1) = 1;
  constexpr std::uint32_t PAD = 0x12345678u;
  std::vector<std::uint32_t> rows(6, PAD);
  pmdc::screen::write_argb(f, rows.data(), 3);
  EXPECT_EQ(rows, (std::vector<std::uint32_t>{0xFF10EF03u, 0xFFF00F2Du, PAD, 0xFFF00F2Du,
                                              0xFF10EF03u, PAD}));
}

// Reads back what a terminal would show from the renderer's output: the
// colour of each cell's four quadrants (upper left, upper right, lower
// left, lower right), by 1-based (row, column). Colours in 256 or 16
// colours are kept as their numbers in r.
struct Cell {
  std::array<Rgb8, 4> quadrant;
};
const char* const QUADRANT_CHARS[16] = {" ", "▘", "▝", "▀", "▖", "▌", "▞", "▛",
                                        "▗", "▚", "▐", "▜", "▄", "▙", "▟", "█"};
int pattern_of(const std::string& out, std::size_t at, std::size_t& length) {
  for (int p = 0; p < 16; ++p) {
    const std::string glyph = QUADRANT_CHARS[p];
    if (out.compare(at, glyph.size(), glyph) == 0) {
      length = glyph.size();
      return p;
    }
  }
  return -1;
}
Rgb8 sgr_colour(const std::string& body, bool& foreground) {
  int layer = 0, a = 0, r = 0, g = 0, b = 0;
  if (std::sscanf(body.c_str(), "%d;2;%d;%d;%d", &layer, &r, &g, &b) == 4) {
    foreground = layer == 38;
    return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
            static_cast<std::uint8_t>(b)};
  }
  if (std::sscanf(body.c_str(), "%d;5;%d", &layer, &a) == 2) {
    foreground = layer == 38;
    return {static_cast<std::uint8_t>(a), 0, 0};
  }
  EXPECT_EQ(std::sscanf(body.c_str(), "%d", &a), 1) << body;
  foreground = (a >= 30 && a <= 37) || (a >= 90 && a <= 97);
  const int base = a >= 90 ? a - (foreground ? 90 : 100) + 8 : a - (foreground ? 30 : 40);
  return {static_cast<std::uint8_t>(base), 0, 0};
}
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
        bool foreground = false;
        const Rgb8 c = sgr_colour(body, foreground);
        (foreground ? fg : bg) = c;
      }
      i = end + 1;
    } else {
      std::size_t length = 0;
      const int p = pattern_of(out, i, length);
      EXPECT_GE(p, 0) << "only quadrant blocks are drawn";
      if (p < 0) return cells;
      Cell& cell = cells[{row, col}];
      for (int q = 0; q < 4; ++q) cell.quadrant[q] = (p & (1 << q)) ? fg : bg;
      ++col;
      i += length;
    }
  }
  return cells;
}

bool operator==(Rgb8 a, Rgb8 b) {
  return a.r == b.r && a.g == b.g && a.b == b.b;
}

// A cell's pixels are half as wide as tall: frames here repeat each row
// twice, so the shrinking to cell pixels chooses no colour.
Frame doubled_rows(int w, int h, const std::vector<std::uint8_t>& rows) {
  Frame f = palette_frame(w, 2 * h);
  for (int y = 0; y < 2 * h; ++y)
    for (int x = 0; x < w; ++x) f.at(x, y) = rows.at(static_cast<std::size_t>(y / 2) * w + x);
  return f;
}

TEST(Cells, each_cell_shows_its_four_pixels_when_they_hold_two_colours) {
  // Each 2 x 2 block holds two colours, in eight of the sixteen patterns.
  std::vector<std::uint8_t> pixels(8 * 4);
  for (int cell = 0; cell < 8; ++cell) {
    const int pattern = cell * 2 + (cell % 2);  // 0, 3, 4, 7, ... and 15
    const int block_x = (cell % 4) * 2, block_y = (cell / 4) * 2;
    for (int q = 0; q < 4; ++q)
      pixels.at(static_cast<std::size_t>(block_y + q / 2) * 8 + block_x + q % 2) =
          static_cast<std::uint8_t>((pattern >> q) & 1 ? cell + 1 : 15 - cell);
  }
  const Frame f = doubled_rows(8, 4, pixels);
  const auto cells = paint(pmdc::screen::render_cells(f, 4, 2, CellColours::direct));
  ASSERT_EQ(cells.size(), 8u);
  for (int row = 1; row <= 2; ++row)
    for (int col = 1; col <= 4; ++col) {
      const Cell c = cells.at({row, col});
      for (int q = 0; q < 4; ++q) {
        const int x = (col - 1) * 2 + q % 2, y = (row - 1) * 2 + q / 2;
        EXPECT_TRUE(c.quadrant[q] == f.color_at(x, 2 * y))
            << row << "," << col << " quadrant " << q;
      }
    }
}

// Hundreds of different cells, more than a renderer could keep one a
// kind of without mixing some up: each still shows its own pixels.
TEST(Cells, each_of_many_different_cells_shows_its_own_pixels) {
  constexpr int COLUMNS = 32, ROWS = 16, WIDTH = 2 * COLUMNS;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(WIDTH) * 2 * ROWS);
  for (int cell = 0; cell < COLUMNS * ROWS; ++cell) {
    const int a = cell % 16, b = (a + 1 + cell / 16 % 15) % 16, pattern = 1 + cell % 14;
    for (int q = 0; q < 4; ++q) {
      const int x = cell % COLUMNS * 2 + q % 2, y = cell / COLUMNS * 2 + q / 2;
      pixels.at(static_cast<std::size_t>(y) * WIDTH + x) =
          static_cast<std::uint8_t>((pattern >> q) & 1 ? a : b);
    }
  }
  const Frame f = doubled_rows(WIDTH, 2 * ROWS, pixels);
  const auto cells = paint(pmdc::screen::render_cells(f, COLUMNS, ROWS, CellColours::direct));
  ASSERT_EQ(cells.size(), static_cast<std::size_t>(COLUMNS * ROWS));
  for (const auto& [at, c] : cells)
    for (int q = 0; q < 4; ++q) {
      const int x = (at.second - 1) * 2 + q % 2, y = (at.first - 1) * 2 + q / 2;
      EXPECT_TRUE(c.quadrant[q] == f.color_at(x, 2 * y))
          << at.first << "," << at.second << " quadrant " << q;
    }
}

TEST(Cells, a_third_colour_in_a_cell_shows_as_the_nearer_of_the_two) {
  Frame f = doubled_rows(2, 2, {1, 1, 2, 3});
  f.palette[1] = {0, 0, 0};
  f.palette[2] = {250, 250, 250};
  f.palette[3] = {240, 240, 240};  // near 2
  const auto cells = paint(pmdc::screen::render_cells(f, 1, 1, CellColours::direct));
  ASSERT_EQ(cells.size(), 1u);
  const Cell c = cells.begin()->second;
  EXPECT_TRUE(c.quadrant[0] == f.palette[1]);
  EXPECT_TRUE(c.quadrant[1] == f.palette[1]);
  EXPECT_TRUE(c.quadrant[2] == f.palette[2]);
  EXPECT_TRUE(c.quadrant[3] == f.palette[2]);
}

TEST(Cells, fewer_colours_take_the_nearest_the_terminal_has) {
  struct Case {
    const char* name;
    Rgb8 colour;
    int of_256, of_16;
  };
  // Cube levels 0, 95, 135, 175, 215, 255; greys 8 + 10 k.
  const Case cases[] = {
      {"black", {0, 0, 0}, 16, 0},
      {"white", {255, 255, 255}, 231, 15},
      {"bright yellow", {255, 255, 0}, 226, 11},
      {"bright cyan", {0, 255, 255}, 51, 14},
      {"dark red", {170, 0, 0}, 16 + 36 * 3, 1},
      {"mid grey is a grey", {128, 128, 128}, 232 + 12, 8},
      {"light grey is a grey, and dark grey of 16", {170, 170, 170}, 232 + 16, 8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pmdc::screen::nearest_256(c.colour), c.of_256) << c.name;
    EXPECT_EQ(pmdc::screen::nearest_16(c.colour), c.of_16) << c.name;
    Frame f = doubled_rows(2, 2, {0, 0, 0, 0});
    f.palette[0] = c.colour;
    for (const auto& [colours, want] :
         {std::pair{CellColours::palette256, c.of_256}, std::pair{CellColours::ansi16, c.of_16}}) {
      const auto cells = paint(pmdc::screen::render_cells(f, 1, 1, colours));
      ASSERT_EQ(cells.size(), 1u) << c.name;
      EXPECT_EQ(cells.begin()->second.quadrant[0].r, want) << c.name;
    }
  }
}

TEST(Cells, picture_is_fitted_and_centred_in_the_terminal) {
  struct Case {
    const char* name;
    int columns, rows;
    int width, height, left, top;
  };
  const Case cases[] = {
      {"classic 80x24 limited by height", 80, 24, 64, 48, 9, 1},
      {"wide terminal", 200, 30, 80, 60, 61, 1},
      {"tall terminal limited by width", 40, 50, 40, 30, 1, 18},
      {"huge terminal never enlarges: two pixels a cell", 700, 300, 320, 240, 191, 91},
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
  const auto cells = paint(pmdc::screen::render_cells(f, 80, 24, CellColours::direct));
  EXPECT_EQ(cells.size(), 64u * 24u);
  EXPECT_EQ(cells.begin()->first, std::make_pair(1, 9));
  EXPECT_EQ(cells.rbegin()->first, std::make_pair(24, 72));
  EXPECT_TRUE(pmdc::screen::render_cells(f, 0, 0, CellColours::direct).empty());
}

TEST(Cells, thin_lines_keep_twice_the_detail_across) {
  // A one-pixel vertical line every 16 pixels: 40 lines over 640 pixels.
  // Half blocks at 64 cells would have merged pairs of them; quadrants at
  // 128 half cells across keep every one apart.
  Frame f = palette_frame(640, 480);
  for (int x = 0; x < 640; x += 16)
    for (int y = 0; y < 480; ++y) f.at(x, y) = 9;
  const auto cells = paint(pmdc::screen::render_cells(f, 80, 24, CellColours::direct));
  int lit_in_row_12 = 0;
  for (int col = 9; col <= 72; ++col)
    for (int q : {0, 1})
      if (cells.at({12, col}).quadrant[q] == f.palette[9]) ++lit_in_row_12;
  EXPECT_EQ(lit_in_row_12, 40);
}

// An independent reader of the sixel subset: colour registers in percent,
// '!' repeats, '$' back to the left edge, '-' to the next band of six rows.
struct Decoded {
  int width = 0, height = 0;
  std::map<int, Rgb8> registers;
  std::map<std::pair<int, int>, int> pixels;  // (x, y) -> register
};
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
      if (s[i] == ';') {
        ++i;
        EXPECT_EQ(number(), 2);  // RGB
        int p[3];
        for (int& v : p) ++i, v = number();
        auto to8 = [](int percent) {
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
  const std::string s = pmdc::screen::encode_sixel(f);
  EXPECT_NE(s.find("#8;2;100;0;0"), std::string::npos);
  EXPECT_NE(s.find("#7;2;25;13;0"), std::string::npos);
}

}  // namespace
