// Line primitives on the planar screen: which pixels each routine writes,
// the pattern and its phase, the pixel functions, the whole-screen fill and
// the controller state every routine leaves behind.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>

#include "tests/pc/raster_fixture.h"

namespace {

using pmdc::GRAPHICS::FUNCTIONAND;
using pmdc::GRAPHICS::FUNCTIONOR;
using pmdc::GRAPHICS::FUNCTIONREP;
using pmdc::GRAPHICS::FUNCTIONXOR;
using raster_test::Point;
using raster_test::points;
using raster_test::Points;
using raster_test::RasterTest;
using Kind = pmdc::vga::PortAccess::Kind;

// n / d rounded to the nearest integer, an exact half going toward zero.
int round_half_toward_zero(int n, int d) {
  // Works on |n| and restores the sign last, so -9 / 6 and 9 / 6 round alike, to -1 and 1. d must
  // be positive.
  const int a = std::abs(n), q = a / d, r = a % d;
  // The strict > sends a half toward zero: 9 / 6 leaves r = 3, and 6 > 6 is false, so it stays 1;
  // 10 / 6 gives 2.
  const int m = 2 * r > d ? q + 1 : q;
  return n < 0 ? -m : m;
}

// The pixels of a line as the nearest-pixel rule gives them, in the order a
// walk from (x1, y1) visits them: one per column of an x-major line, in the
// row nearest the exact line (ties to the left end's row); one per row of a
// y-major line, in the nearest column (ties to the upper end's column).
std::vector<Point> ideal_line(int x1, int y1, int x2, int y2) {
  const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  std::vector<Point> out;
  // Exact diagonals and single points take the x-major branch. There dx is 0 just for a point, the
  // one case that must avoid the division.
  if (dx >= dy) {
    // Built from the left end whichever way the line was given, because a tie goes to that end's
    // row.
    const int xl = std::min(x1, x2), yl = x1 < x2 ? y1 : y2, yr = x1 < x2 ? y2 : y1;
    for (int x = xl; x <= xl + dx; ++x)
      out.push_back({x, dx == 0 ? yl : yl + round_half_toward_zero((x - xl) * (yr - yl), dx)});
  } else {
    // dy exceeds dx here, so it is at least 1 and the division needs no guard.
    const int yu = std::min(y1, y2), xu = y1 < y2 ? x1 : x2, xd = y1 < y2 ? x2 : x1;
    for (int y = yu; y <= yu + dy; ++y)
      out.push_back({xu + round_half_toward_zero((y - yu) * (xd - xu), dy), y});
  }
  const Point start{x1, y1};
  // Restores the order from (x1, y1). The patterned test needs it, as it pairs the k-th visited
  // pixel with a pattern bit.
  if (out.front() != start) std::reverse(out.begin(), out.end());
  return out;
}

// 0xCCCC by 6 gives 0x3333. p is promoted to int before the shift, so the mask drops what passed
// bit 15; the second % 16 makes n = 0 shift by 0, not 16.
std::uint16_t rotate_left(std::uint16_t p, unsigned n) {
  n %= 16;
  return static_cast<std::uint16_t>((p << n | p >> ((16 - n) % 16)) & 0xFFFF);
}

// expected is a set: it holds which pixels are lit but not their order, so both directions of a
// line can share one list.
struct LineCase {
  std::string name;
  int x1, y1, x2, y2;
  Points expected;
};

// In the downward tie case column 1 lies at exactly 0.5 and stays in row 0. Going up, the left end
// is in row 3, so column 1, at 2.5, stays in row 3.
TEST_F(RasterTest, vectors_write_the_pixels_worked_out_by_hand) {
  const std::vector<LineCase> cases = {
      {"x-major down right", 0, 0, 4, 1, points({{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}})},
      {"x-major up left", 4, 1, 0, 0, points({{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}})},
      {"y-major down", 0, 0, 1, 4, points({{0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}})},
      {"y-major up", 1, 4, 0, 0, points({{0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}})},
      {"ties to the left row, down", 0, 0, 6, 3,
       points({{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}})},
      {"ties to the left row, up", 0, 3, 6, 0,
       points({{0, 3}, {1, 3}, {2, 2}, {3, 2}, {4, 1}, {5, 1}, {6, 0}})},
      {"single point", 5, 5, 5, 5, points({{5, 5}})},
      {"diagonal left up", 12, 9, 9, 6, points({{9, 6}, {10, 7}, {11, 8}, {12, 9}})},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Sets the adapter's mode again without a call on the raster, so the fixture's colour,
    // function and solid pattern serve each case.
    clear();
    raster.DRAWVECTOR(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(lit(), c.expected);
  }
}

TEST_F(RasterTest, random_vectors_follow_the_nearest_pixel_rule_both_ways) {
  std::mt19937 rng(2024);
  std::uniform_int_distribution<int> coord(0, 120);
  for (int i = 0; i < 250; ++i) {
    const int x1 = coord(rng), y1 = coord(rng), x2 = coord(rng), y2 = coord(rng);
    const auto ideal = ideal_line(x1, y1, x2, y2);
    const Points expected(ideal.begin(), ideal.end());
    SCOPED_TRACE(testing::Message() << x1 << "," << y1 << " -> " << x2 << "," << y2);
    clear();
    raster.DRAWVECTOR(x1, y1, x2, y2);
    ASSERT_EQ(lit(), expected);
    clear();
    // Swapped ends must give the same set: ties are settled by the left or upper end, not by the
    // end drawn from.
    raster.DRAWVECTOR(x2, y2, x1, y1);
    ASSERT_EQ(lit(), expected);
  }
}

TEST_F(RasterTest, long_lines_across_the_screen_follow_the_same_rule) {
  // The last line changes row once in 640 columns: from its left end (0, 2), column x moves to row
  // 1 when 2x exceeds 639, so from column 320 on.
  const std::vector<std::array<int, 4>> lines = {
      {0, 0, 639, 479}, {639, 0, 0, 479}, {0, 479, 639, 0}, {3, 0, 17, 479}, {639, 1, 0, 2}};
  for (const auto& l : lines) {
    const auto ideal = ideal_line(l[0], l[1], l[2], l[3]);
    clear();
    raster.DRAWVECTOR(l[0], l[1], l[2], l[3]);
    EXPECT_EQ(lit(), Points(ideal.begin(), ideal.end())) << l[0] << "," << l[1];
  }
}

TEST_F(RasterTest, patterned_vectors_light_the_visited_pixels_whose_bit_is_set) {
  std::mt19937 rng(77);
  std::uniform_int_distribution<int> coord(0, 100);
  for (int i = 0; i < 200; ++i) {
    const int x1 = coord(rng), y1 = coord(rng), x2 = coord(rng), y2 = coord(rng);
    auto pattern = static_cast<std::uint16_t>(rng());
    // A pattern of all ones would be a solid line, which has its own tests above.
    if (pattern == 0xFFFF) pattern = 0x1234;
    const auto ideal = ideal_line(x1, y1, x2, y2);
    Points expected;
    // The first visited pixel takes bit 15, the sixteenth bit 0, and the seventeenth bit 15 again.
    for (std::size_t k = 0; k < ideal.size(); ++k)
      if (pattern >> (15 - k % 16) & 1) expected.insert(ideal[k]);
    SCOPED_TRACE(testing::Message()
                 << x1 << "," << y1 << " -> " << x2 << "," << y2 << " pattern " << pattern);
    clear();
    raster.SETBITPATTERN(pattern);
    raster.DRAWVECTOR(x1, y1, x2, y2);
    ASSERT_EQ(lit(), expected);
    // The pattern turns once for each visited pixel, lit or dark: 20 pixels leave it rotated by 20
    // % 16 = 4.
    ASSERT_EQ(raster.bit_pattern(), rotate_left(pattern, static_cast<unsigned>(ideal.size())));
  }
}

TEST_F(RasterTest, pattern_phase_runs_on_from_call_to_call) {
  raster.SETBITPATTERN(0xCCCC);
  // The top bits of 0xCCCC are 1, 1, 0, so column 2 stays dark; three rotations leave 0x6666.
  raster.DRAWHORZLINE(0, 0, 2);
  EXPECT_EQ(lit(), points({{0, 0}, {1, 0}}));
  // 0x6666 begins 0, 1, 1, so this run starts dark at column 10. Six pixels in all leave 0x3333.
  raster.DRAWHORZLINE(10, 0, 12);
  EXPECT_EQ(lit(), points({{0, 0}, {1, 0}, {11, 0}, {12, 0}}));
  EXPECT_EQ(raster.bit_pattern(), 0x3333);

  clear();
  // Bit 15 is clear, so the single point stays dark but still uses up its bit, giving 0xFFFE.
  raster.SETBITPATTERN(0x7FFF);
  raster.DRAWVECTOR(5, 5, 5, 5);
  EXPECT_TRUE(lit().empty());
  EXPECT_EQ(raster.bit_pattern(), 0xFFFE);

  // The order of the visit decides which pixels a dotted line lights.
  clear();
  raster.SETBITPATTERN(0xCCCC);
  // Seven pixels meet bits 1, 1, 0, 0, 1, 1, 0. The fifth visit is (4, 2) from this end and (2, 1)
  // from the other.
  raster.DRAWVECTOR(0, 0, 6, 3);
  EXPECT_EQ(lit(), points({{0, 0}, {1, 0}, {4, 2}, {5, 2}}));
  clear();
  raster.SETBITPATTERN(0xCCCC);
  raster.DRAWVECTOR(6, 3, 0, 0);
  EXPECT_EQ(lit(), points({{6, 3}, {5, 2}, {2, 1}, {1, 0}}));
}

TEST_F(RasterTest, pixels_ignore_and_keep_the_pattern) {
  raster.SETBITPATTERN(0x0000);
  raster.DRAWPIXEL(7, 9);
  EXPECT_EQ(lit(), points({{7, 9}}));
  EXPECT_EQ(raster.bit_pattern(), 0x0000);
}

// y2 normally gives just the direction: from (10, 10) toward (14, 100) there are 14 - 10 = 4
// steps, ending at (14, 14). With equal columns the length comes from the rows instead.
TEST_F(RasterTest, diagonal_lines_take_their_length_from_the_columns) {
  const std::vector<LineCase> cases = {
      {"steep target ends in its column", 10, 10, 14, 100,
       points({{10, 10}, {11, 11}, {12, 12}, {13, 13}, {14, 14}})},
      {"flat target goes up", 10, 10, 13, 0, points({{10, 10}, {11, 9}, {12, 8}, {13, 7}})},
      {"left and down", 10, 10, 8, 50, points({{10, 10}, {9, 11}, {8, 12}})},
      {"vertical when the columns agree", 10, 10, 10, 14,
       points({{10, 10}, {10, 11}, {10, 12}, {10, 13}, {10, 14}})},
      {"horizontal when the rows agree", 10, 10, 4, 10,
       points({{4, 10}, {5, 10}, {6, 10}, {7, 10}, {8, 10}, {9, 10}, {10, 10}})},
      {"a point", 3, 3, 3, 3, points({{3, 3}})},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    clear();
    raster.DRAWDIAGLINE(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(lit(), c.expected);
  }
}

// XOR shows that every pixel of a run is written exactly once.
TEST_F(RasterTest, solid_horizontal_runs_write_each_pixel_once) {
  // Chosen around byte edges: 3..5 lies inside a byte, 7..8 crosses an edge, 8..15 is exactly one
  // byte. The last row gives runs from right to left.
  const std::vector<std::array<int, 2>> runs = {{3, 5},  {5, 5},   {7, 8},  {1, 14},  {8, 15},
                                                {9, 30}, {0, 639}, {6, 17}, {16, 23}, {0, 7},
                                                {5, 3},  {8, 7},   {30, 9}, {15, 8},  {639, 0}};
  // Colour 15 over a cleared 0 gives 15; a second write would turn it back to 0 and drop the pixel
  // from lit().
  raster.SETPIXELFUNCT(FUNCTIONXOR);
  for (const auto& r : runs) {
    clear();
    raster.DRAWHORZLINE(r[0], 4, r[1]);
    Points expected;
    for (int x = std::min(r[0], r[1]); x <= std::max(r[0], r[1]); ++x) expected.insert({x, 4});
    EXPECT_EQ(lit(), expected) << r[0] << " to " << r[1];
  }
}

TEST_F(RasterTest, solid_runs_change_the_bit_mask_per_byte_and_columns_not_at_all) {
  // Counts byte writes to the data port; a word written to the index port, which also sets a
  // register, is not counted.
  auto data_port_writes = [this] {
    return std::count_if(vga.port_log().begin(), vga.port_log().end(), [](const auto& a) {
      return a.kind == Kind::out8 && a.port == pmdc::vga::GC_DATA;
    });
  };
  vga.record_ports(true);
  raster.DRAWHORZLINE(0, 0, 639);  // first byte's rest, then 79 whole bytes
  EXPECT_EQ(data_port_writes(), 2);
  vga.clear_port_log();
  raster.DRAWHORZLINE(637, 1, 2);  // 632..636 in the first byte, 78 whole bytes, then 2..7
  EXPECT_EQ(data_port_writes(), 3);
  vga.clear_port_log();
  // A column keeps the same bit in each of its rows, so one mask serves all 480.
  raster.DRAWVERTLINE(5, 0, 479);
  EXPECT_EQ(data_port_writes(), 0);
  vga.record_ports(false);
  for (int y = 0; y < 480; ++y) EXPECT_EQ(colour_at(5, y), 15) << y;
}

TEST_F(RasterTest, frames_visit_each_corner_twice) {
  raster.SETPIXELFUNCT(FUNCTIONXOR);
  // The sides share their corners, so XOR cancels these. The outline has 2 * 11 + 2 * 4 = 30
  // pixels, and 26 remain.
  raster.DRAWFRAME(10, 10, 20, 15);
  Points outline;
  for (int x = 10; x <= 20; ++x) outline.insert({x, 10}), outline.insert({x, 15});
  for (int y = 10; y <= 15; ++y) outline.insert({10, y}), outline.insert({20, y});
  Points expected = outline;
  for (Point corner : {Point{10, 10}, Point{20, 10}, Point{20, 15}, Point{10, 15}})
    expected.erase(corner);
  EXPECT_EQ(lit(), expected);
  EXPECT_EQ(expected.size(), 26u);

  clear();
  raster.SETPIXELFUNCT(FUNCTIONREP);
  raster.SETBITPATTERN(0xAAAA);
  // Each side visits four pixels and meets bits 1, 0, 1, 0, starting lit at its corner, clockwise.
  // The 16 visits bring the pattern back to where it began.
  raster.DRAWFRAME(0, 0, 3, 3);
  EXPECT_EQ(lit(), points({{0, 0}, {2, 0}, {3, 0}, {3, 2}, {3, 3}, {1, 3}, {0, 3}, {0, 1}}));
  EXPECT_EQ(raster.bit_pattern(), 0xAAAA);
}

TEST_F(RasterTest, rectangles_fill_rows_from_the_first_corner) {
  raster.DRAWRECTANGLE(3, 7, 5, 5);
  Points nine;
  for (int y = 5; y <= 7; ++y)
    for (int x = 3; x <= 5; ++x) nine.insert({x, y});
  EXPECT_EQ(lit(), nine);

  // Only the first three pixels visited are lit: they are row 7's.
  clear();
  raster.SETBITPATTERN(0xE000);
  // Rows go from y1 toward y2, here 7, 6, 5. The nine visits turn 0xE000 into 0x01C0.
  raster.DRAWRECTANGLE(3, 7, 5, 5);
  EXPECT_EQ(lit(), points({{3, 7}, {4, 7}, {5, 7}}));
  EXPECT_EQ(raster.bit_pattern(), rotate_left(0xE000, 9));

  clear();
  raster.SETBITPATTERN(0xFFFF);
  raster.DRAWRECTANGLE(2, 4, 2, 4);
  EXPECT_EQ(lit(), points({{2, 4}}));
}

struct FunctionCase {
  std::string name;
  std::uint8_t funct, colour;
  int expected;  // over an old pixel of colour 10
};

TEST_F(RasterTest, pixel_functions_combine_the_colour_with_the_old_pixel) {
  // 10 is 1010b and 6 is 0110b, hence 2, 14 and 12. The function counts by its low two bits, so 5
  // acts as 1 and FEh as 2; the colour drawn is its low four bits.
  const std::vector<FunctionCase> cases = {
      {"replace", FUNCTIONREP, 6, 6},
      {"and", FUNCTIONAND, 6, 2},
      {"or", FUNCTIONOR, 6, 14},
      {"xor", FUNCTIONXOR, 6, 12},
      {"funct 5 is and", 5, 6, 2},
      {"funct FEh is or", 0xFE, 6, 14},
      {"colour 1Fh is 15", FUNCTIONREP, 0x1F, 15},
      {"colour 16h is 6", FUNCTIONXOR, 0x16, 12},
  };
  for (const FunctionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The background must replace what is there; the previous case's function would otherwise
    // combine with its leftovers.
    raster.SETPIXELFUNCT(FUNCTIONREP);
    raster.SETPIXELCOLOR(10);
    raster.DRAWHORZLINE(20, 3, 22);
    raster.SETPIXELFUNCT(c.funct);
    raster.SETPIXELCOLOR(c.colour);
    raster.DRAWPIXEL(21, 3);
    EXPECT_EQ(colour_at(20, 3), 10);
    EXPECT_EQ(colour_at(21, 3), c.expected);
    EXPECT_EQ(colour_at(22, 3), 10);
    // The function is reported cut to two bits, but the colour as it was set: 1Fh stays 1Fh
    // although the pixel is 15.
    EXPECT_EQ(raster.pixel_function(), c.funct & 3);
    EXPECT_EQ(raster.pixel_color(), c.colour);
  }
}

TEST_F(RasterTest, addresses_wrap_past_the_right_edge_and_into_unshown_memory) {
  raster.DRAWPIXEL(0, 500);  // byte 40,000: memory that is not shown
  for (int p = 0; p < 4; ++p) EXPECT_EQ(vga.plane_byte(p, 40000), 0x80);
  EXPECT_TRUE(lit().empty());
  raster.DRAWPIXEL(640, 0);  // one past the right edge is the next line's start
  raster.DRAWPIXEL(0, 820);  // 820 * 80 = 65,600 wraps to byte 64
  // Byte 879 ends row 10 and byte 880 begins row 11, so columns 640 to 642 appear as 0 to 2 there.
  raster.DRAWHORZLINE(637, 10, 642);
  EXPECT_EQ(lit(),
            points({{0, 1}, {512, 0}, {637, 10}, {638, 10}, {639, 10}, {0, 11}, {1, 11}, {2, 11}}));
}

TEST_F(RasterTest, erase_fills_all_of_every_plane_without_reading) {
  raster.SETBITPATTERN(0xCCCC);
  raster.SETPIXELCOLOR(5);
  raster.ERASEDISPLAY();
  // Colour 5 fills planes 0 and 2, the first and third bytes of the word from the bottom. The loop
  // goes past the 38,400 visible bytes.
  for (std::uint32_t off = 0; off < 65536; ++off)
    ASSERT_EQ(vga.plane_word(static_cast<std::uint16_t>(off)), 0x00FF00FFu) << off;
  EXPECT_EQ(raster.bit_pattern(), 0xCCCC);

  // Under XOR nothing is read, so every byte combines with the last latches.
  const std::uint8_t latch_source[4] = {0x0F, 0xF0, 0x55, 0x00};
  for (int p = 0; p < 4; ++p) vga.set_plane_byte(p, 100, latch_source[p]);
  vga.read(100);
  raster.SETPIXELFUNCT(FUNCTIONXOR);
  raster.SETPIXELCOLOR(3);
  // Planes 0 and 1 of colour 3 invert their latches, 0Fh to F0h and F0h to 0Fh; planes 2 and 3
  // keep 55h and 00h.
  raster.ERASEDISPLAY();
  for (std::uint32_t off = 0; off < 65536; ++off)
    ASSERT_EQ(vga.plane_word(static_cast<std::uint16_t>(off)), 0x00550FF0u) << off;
  // A read during the fill would have loaded newly written bytes, such as F0h, in place of 0Fh.
  EXPECT_EQ(vga.latch(0), 0x0F);
  EXPECT_EQ(vga.latch(2), 0x55);

  raster.SETPIXELFUNCT(FUNCTIONREP);
  raster.PAINTDISPLAY(9);
  EXPECT_EQ(raster.pixel_color(), 9);
  EXPECT_EQ(vga.plane_word(0), 0xFF0000FFu);
  EXPECT_EQ(vga.plane_word(65535), 0xFF0000FFu);
}

struct Routine {
  std::string name;
  std::function<void(pmdc::GRAPHICS::Raster&)> run;
};

TEST_F(RasterTest, every_drawing_routine_programs_and_restores_the_controller) {
  const std::uint8_t row[3] = {0x12, 0x34, 0x56};
  const std::vector<Routine> routines = {
      {"ERASEDISPLAY", [](auto& r) { r.ERASEDISPLAY(); }},
      {"PAINTDISPLAY", [](auto& r) { r.PAINTDISPLAY(0x0B); }},
      {"DRAWPIXEL", [](auto& r) { r.DRAWPIXEL(1, 2); }},
      {"DRAWHORZLINE", [](auto& r) { r.DRAWHORZLINE(1, 2, 30); }},
      {"DRAWVERTLINE", [](auto& r) { r.DRAWVERTLINE(1, 2, 30); }},
      {"DRAWDIAGLINE", [](auto& r) { r.DRAWDIAGLINE(1, 2, 30, 40); }},
      {"DRAWVECTOR", [](auto& r) { r.DRAWVECTOR(1, 2, 30, 7); }},
      {"DRAWFRAME", [](auto& r) { r.DRAWFRAME(1, 2, 30, 7); }},
      {"DRAWRECTANGLE", [](auto& r) { r.DRAWRECTANGLE(1, 2, 30, 7); }},
      {"UPPERRASTER", [&row](auto& r) { r.UPPERRASTER(4, 4, 3, row); }},
      {"LOWERRASTER", [&row](auto& r) { r.LOWERRASTER(4, 4, 3, row); }},
  };
  for (const Routine& routine : routines) {
    SCOPED_TRACE(routine.name);
    raster.SETPIXELCOLOR(0x0B);
    raster.SETPIXELFUNCT(FUNCTIONOR);
    // Set before the log is cleared, so the value 3 can be checked afterwards without this write
    // counting as the routine's own.
    vga.out16(pmdc::vga::GC_INDEX, 0x0304);  // Read Map Select: not ours to touch
    vga.clear_port_log();
    vga.record_ports(true);
    routine.run(raster);
    vga.record_ports(false);

    const auto& log = vga.port_log();
    // Four words at the start and four at the end; this also keeps the tail index below from going
    // under zero.
    ASSERT_GE(log.size(), 8u);
    // Low byte is the register, high byte its value: colour 0Bh in Set/Reset, write mode 0, OR as
    // 2 << 3 = 10h in the function register, and Enable Set/Reset.
    const std::uint16_t begin[] = {0x0B00, 0x0005, 0x1003, 0xFF01};
    // Register 1 comes last, which is why the index is expected to be left at 1.
    const std::uint16_t end[] = {0xFF08, 0x0005, 0x0003, 0x0001};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(log[i].kind, Kind::out16);
      EXPECT_EQ(log[i].port, pmdc::vga::GC_INDEX);
      EXPECT_EQ(log[i].value, begin[i]) << i;
      const auto& tail = log[log.size() - 4 + i];
      EXPECT_EQ(tail.kind, Kind::out16);
      EXPECT_EQ(tail.value, end[i]) << i;
    }
    for (const auto& a : log) {
      EXPECT_NE(a.port, pmdc::vga::SEQ_INDEX);
      EXPECT_NE(a.port, pmdc::vga::SEQ_DATA);
      EXPECT_TRUE(a.kind != Kind::out16 || (a.value & 0xFF) != 0x04);
    }
    EXPECT_EQ(vga.gc_register(0x08), 0xFF);
    EXPECT_EQ(vga.gc_register(0x05), 0x00);
    EXPECT_EQ(vga.gc_register(0x03), 0x00);
    EXPECT_EQ(vga.gc_register(0x01), 0x00);
    EXPECT_EQ(vga.gc_register(0x04), 0x03);
    EXPECT_EQ(vga.gc_index(), 0x01);
    EXPECT_EQ(vga.seq_register(0x02), 0x0F);
  }
}

}  // namespace
