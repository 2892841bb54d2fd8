// The graphics library against the real adapter model: mode set-up and its
// failures, text through the graphics controller, read-back and closing.
#include "pc/bgi/bgi.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace pmdc {
namespace {

// A display that can refuse to open and counts what happens to it.
class FakeDisplay final : public GraphicsModeListener {
 public:
  // Read when graphics mode is entered, so a test has to set it before calling open or InitGraph.
  bool refuse = false;
  int opens = 0;
  int closes = 0;
  // A refusal returns before the count is raised, so opens holds accepted openings only and stays
  // 0 in the failure cases.
  bool entering_graphics() override {
    if (refuse) return false;
    ++opens;
    return true;
  }
  void left_graphics() override { ++closes; }
};

// Member order matters: bgi is built from adapter and the address of screen, so both are declared,
// and therefore constructed, before it.
struct Graphics {
  vga::Adapter adapter;
  FakeDisplay screen;
  Bgi bgi{adapter, &screen};

  // Registers the driver, enters 640x480 and hands back the result code. Reading that code also
  // resets it, so callers must check the returned value instead of asking GraphResult again.
  // Calling it a second time on the same object is allowed.
  std::int16_t open() {
    EXPECT_GE(bgi.RegisterBGIdriver(EGAVGADRIVERPROC), 0);
    std::int16_t driver = VGA, mode = VGAHi;
    bgi.InitGraph(driver, mode, "");
    return bgi.GraphResult();
  }

  // Every pixel of the screen in colour c, written plane by plane.
  void fill(std::uint8_t c) {
    // The low byte selects the sequencer's map mask register and the high byte enables a single
    // plane: p = 2 gives 0x0402. A row takes 640 / 8 = 80 bytes, and 0xFF or 0x00 sets that
    // plane's bit of c for eight pixels at once.
    for (int p = 0; p < 4; ++p) {
      adapter.out16(vga::SEQ_INDEX, static_cast<std::uint16_t>((1 << p) << 8 | 0x02));
      for (unsigned o = 0; o < 80 * 480; ++o)
        adapter.write(static_cast<std::uint16_t>(o), (c >> p & 1) ? 0xFF : 0x00);
    }
    // Enables the four planes again; otherwise later writes would reach plane 3 only.
    adapter.out16(vga::SEQ_INDEX, 0x0F02);
  }

  // Pixels of the screen that are not colour c, as "x,y" strings.
  std::vector<std::string> not_color(std::uint8_t c) const {
    // Reads through the adapter rather than GetPixel, so drawing is checked independently of the
    // library's own read-back. The list runs row by row, which is not string order, so callers
    // sort both sides before comparing.
    std::vector<std::string> out;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (adapter.pixel(x, y) != c) out.push_back(std::to_string(x) + "," + std::to_string(y));
    return out;
  }
};

std::vector<std::string> points(std::initializer_list<std::pair<int, int>> list) {
  std::vector<std::string> out;
  for (auto [x, y] : list) out.push_back(std::to_string(x) + "," + std::to_string(y));
  return out;
}

TEST(BgiDriver, only_the_linked_in_driver_registers) {
  Graphics g;
  const unsigned char other[] = "driver";
  EXPECT_EQ(g.bgi.RegisterBGIdriver(other), grInvalidDriver);
  EXPECT_EQ(g.bgi.RegisterBGIdriver(nullptr), grInvalidDriver);
  EXPECT_GE(g.bgi.RegisterBGIdriver(EGAVGADRIVERPROC), 0);
}

TEST(BgiInitGraph, opens_640x480x16_with_the_default_palette) {
  Graphics g;
  ASSERT_EQ(g.open(), grOk);
  EXPECT_TRUE(g.bgi.in_graphics());
  EXPECT_EQ(g.adapter.mode(), vga::MODE_640X480X16);
  EXPECT_EQ(g.screen.opens, 1);
  EXPECT_EQ(g.bgi.color(), 15);
  // Sixteen distinct colours from black to white, and a black border.
  for (int i = 0; i < 16; ++i)
    for (int j = i + 1; j < 16; ++j) {
      // Starting j at i + 1 compares each pair once, 120 pairs in total.
      const vga::Rgb8 a = g.adapter.shown_color(i), b = g.adapter.shown_color(j);
      EXPECT_FALSE(a.r == b.r && a.g == b.g && a.b == b.b) << i << " and " << j;
    }
  const vga::Rgb8 black = g.adapter.shown_color(0), white = g.adapter.shown_color(15);
  EXPECT_EQ(black.r + black.g + black.b, 0);
  EXPECT_EQ(white.r + white.g + white.b, 3 * 255);
  EXPECT_EQ(g.adapter.overscan(), 0);

  // Opening again resets the mode but keeps the one screen.
  ASSERT_EQ(g.open(), grOk);
  // The listener is not asked again while graphics mode is already active.
  EXPECT_EQ(g.screen.opens, 1);
}

TEST(BgiInitGraph, failures_are_reported_once_and_leave_text_mode) {
  struct Case {
    const char* name;
    bool registered;
    std::int16_t driver, mode;
    bool screen_refuses;
    std::int16_t expected;
  };
  const Case cases[] = {
      {"no registered driver", false, VGA, VGAHi, false, grFileNotFound},
      {"another driver", true, 3, VGAHi, false, grInvalidDriver},
      {"autodetect", true, 0, 0, false, grInvalidDriver},
      {"another mode", true, VGA, 1, false, grInvalidMode},
      {"screen cannot be shown", true, VGA, VGAHi, true, grNotDetected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Graphics g;
    g.screen.refuse = c.screen_refuses;
    if (c.registered) g.bgi.RegisterBGIdriver(EGAVGADRIVERPROC);
    // InitGraph writes back through its arguments, so it gets copies and the table stays const.
    std::int16_t driver = c.driver, mode = c.mode;
    g.bgi.InitGraph(driver, mode, "");
    // Guards the table itself: an expected code of grOk would make the checks below meaningless.
    EXPECT_LT(c.expected, 0);
    // Must be the first read after InitGraph, because reading clears the code.
    EXPECT_EQ(g.bgi.GraphResult(), c.expected);
    EXPECT_EQ(g.bgi.GraphResult(), grOk) << "reading the result resets it";
    EXPECT_EQ(driver, c.expected);
    EXPECT_FALSE(g.bgi.in_graphics());
    EXPECT_EQ(g.adapter.mode(), vga::MODE_TEXT_80X25);
    EXPECT_EQ(g.screen.opens, 0);
  }
}

TEST(BgiOutTextXY, writes_only_glyph_pixels_in_the_current_colour) {
  // 'L' is a stem in cell column 1, rows 0..6, and a foot on row 6, columns 1..5.
  auto l_at = [](int x, int y) {
    std::vector<std::pair<int, int>> p;
    for (int r = 0; r < 7; ++r) p.push_back({x + 1, y + r});
    // Starts at column 2 because the stem already covers column 1 of row 6. A duplicate point
    // would make the sorted lists differ.
    for (int c = 2; c <= 5; ++c) p.push_back({x + c, y + 6});
    return p;
  };
  struct Case {
    const char* name;
    int x, y;
  };
  // x = 21 leaves a remainder of 5, so the foot's columns 22 to 26 cross from byte 2 into byte 3
  // at x = 24. x = 632 is the last cell that fits, ending at 639.
  for (const Case& c : {Case{"byte aligned", 16, 10}, Case{"straddling two bytes", 21, 100},
                        Case{"last column inside", 632, 471}}) {
    SCOPED_TRACE(c.name);
    Graphics g;
    ASSERT_EQ(g.open(), grOk);
    // 3 is 0011 and 12 is 1100, so a glyph pixel comes out right only if two planes are cleared
    // and two are set.
    g.fill(3);
    g.bgi.SetColor(12);
    g.bgi.OutTextXY(static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y), "L");
    std::vector<std::string> expected;
    for (auto [x, y] : l_at(c.x, c.y)) {
      EXPECT_EQ(g.adapter.pixel(x, y), 12) << x << "," << y;
      expected.push_back(std::to_string(x) + "," + std::to_string(y));
    }
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> changed = g.not_color(3);
    std::sort(changed.begin(), changed.end());
    EXPECT_EQ(changed, expected);
  }
}

TEST(BgiOutTextXY, character_k_fills_the_cell_eight_pixels_further) {
  Graphics g;
  ASSERT_EQ(g.open(), grOk);
  g.bgi.SetColor(9);
  g.bgi.OutTextXY(100, 50, "-|-");
  // '-' is row 3, columns 1..5; '|' is column 3, rows 0..6.
  std::vector<std::string> expected;
  for (int c = 1; c <= 5; ++c) expected.push_back(std::to_string(100 + c) + ",53");
  // The second cell starts at 108, and column 3 of it is 111.
  for (int r = 0; r < 7; ++r) expected.push_back("111," + std::to_string(50 + r));
  for (int c = 1; c <= 5; ++c) expected.push_back(std::to_string(116 + c) + ",53");
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> lit = g.not_color(0);
  std::sort(lit.begin(), lit.end());
  EXPECT_EQ(lit, expected);
  EXPECT_EQ(g.bgi.GetPixel(111, 53), 9);
}

TEST(BgiOutTextXY, clips_at_the_screen_edges_without_wrapping) {
  struct Case {
    const char* name;
    int x, y;
    // The pixels that survive clipping. At x = -3 the stem falls on column -2 and is lost, while
    // the foot spans -2 to 2 and keeps 0 to 2. At y = 477 only three stem rows remain, as the foot
    // would be on row 483.
    std::vector<std::string> lit;
  };
  // 'L' again: stem in column x+1, foot on row y+6.
  const Case cases[] = {
      {"left edge", -3, 100, points({{0, 106}, {1, 106}, {2, 106}})},
      {"right edge", 636, 100,
       points({{637, 100},
               {637, 101},
               {637, 102},
               {637, 103},
               {637, 104},
               {637, 105},
               {637, 106},
               {638, 106},
               {639, 106}})},
      {"top edge", 200, -5, points({{201, 0}, {201, 1}, {202, 1}, {203, 1}, {204, 1}, {205, 1}})},
      {"bottom edge", 200, 477, points({{201, 477}, {201, 478}, {201, 479}})},
      {"wholly outside", 640, 480, {}},
      {"far left", -20000, -20000, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Graphics g;
    ASSERT_EQ(g.open(), grOk);
    g.bgi.SetColor(15);
    g.bgi.OutTextXY(static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y), "L");
    std::vector<std::string> expected = c.lit, lit = g.not_color(0);
    std::sort(expected.begin(), expected.end());
    std::sort(lit.begin(), lit.end());
    EXPECT_EQ(lit, expected);
  }
}

// One Bit Mask write per glyph byte, in the order of the glyph's rows and,
// within a row, the left byte first: what the drawn pixels give, grouped so.
TEST(BgiOutTextXY, each_glyph_byte_gets_its_bit_mask_row_by_row_left_byte_first) {
  struct Case {
    const char* name;
    int x, y;
  };
  for (const Case& c : {Case{"byte aligned", 16, 10}, Case{"straddling two bytes", 21, 100},
                        Case{"left edge", -3, 100}, Case{"bottom edge", 203, 477}}) {
    SCOPED_TRACE(c.name);
    Graphics g;
    ASSERT_EQ(g.open(), grOk);
    // Recording starts after open so that register writes from the mode set stay out of the log.
    g.adapter.record_ports(true);
    g.bgi.OutTextXY(static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y), "L");
    g.adapter.record_ports(false);
    // Rows or bytes without lit pixels get no entry, so a mask write for an empty glyph byte would
    // fail the comparison. For the cell at 21,100 the stem at x = 22 gives 0x02, and the foot
    // gives 0x03 in byte 2, then 0xE0 in byte 3.
    std::map<std::pair<int, int>, int> masks;  // (row, byte) in that order
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (g.adapter.pixel(x, y) != 0) masks[{y, x / 8}] |= 0x80 >> (x % 8);
    std::vector<int> expected, written;
    for (const auto& [at, mask] : masks) expected.push_back(mask);
    for (const auto& a : g.adapter.port_log())
      if (a.kind == vga::PortAccess::Kind::out16 && a.port == vga::GC_INDEX &&
          (a.value & 0xFF) == vga::GC_BIT_MASK)
        written.push_back(a.value >> 8);
    // Stops the test here if nothing was logged, since pop_back on an empty vector is undefined.
    ASSERT_FALSE(written.empty());
    written.pop_back();  // the default put back at the end
    EXPECT_EQ(written, expected);
  }
}

TEST(BgiOutTextXY, replaces_whatever_the_raster_module_left_and_restores_the_defaults) {
  Graphics g;
  ASSERT_EQ(g.open(), grOk);
  // Has to come before the register changes below, because fill relies on the default write state.
  g.fill(6);
  // A raster primitive mid-way: XOR function, narrow bit mask, write mode 2.
  g.adapter.out16(vga::GC_INDEX, 0x1803);
  g.adapter.out16(vga::GC_INDEX, 0x0F08);
  g.adapter.out16(vga::GC_INDEX, 0x0205);
  // Also turns on set/reset for planes 0 and 2, which would override the data written to them.
  g.adapter.out16(vga::GC_INDEX, 0x0501);
  g.bgi.SetColor(10);
  g.bgi.OutTextXY(0, 0, "-");
  for (int c = 1; c <= 5; ++c) EXPECT_EQ(g.adapter.pixel(c, 3), 10) << c;
  // Columns 0 and 6 share a byte with the dash, so they show that its neighbours keep the
  // background.
  EXPECT_EQ(g.adapter.pixel(0, 3), 6);
  EXPECT_EQ(g.adapter.pixel(6, 3), 6);
  EXPECT_EQ(g.adapter.gc_register(0x08), 0xFF);
  EXPECT_EQ(g.adapter.gc_register(0x05), 0x00);
  EXPECT_EQ(g.adapter.gc_register(0x03), 0x00);
  EXPECT_EQ(g.adapter.gc_register(0x01), 0x00);
  EXPECT_EQ(g.adapter.seq_register(0x02), 0x0F);
}

TEST(BgiOutTextXY, characters_without_a_glyph_leave_their_cell_blank) {
  Graphics g;
  ASSERT_EQ(g.open(), grOk);
  // A control character, a space, DEL and a byte above ASCII. The drawing colour is still the
  // initial 15, so a stray pixel would show on black.
  g.bgi.OutTextXY(0, 0, std::string("\x01 \x7f\xe9", 4));
  EXPECT_TRUE(g.not_color(0).empty());
}

TEST(BgiGetPixel, reads_the_planes_and_gives_0_off_screen) {
  Graphics g;
  ASSERT_EQ(g.open(), grOk);
  // A non-zero background keeps the off-screen result of 0 distinct from a real pixel.
  g.fill(13);
  EXPECT_EQ(g.bgi.GetPixel(0, 0), 13);
  EXPECT_EQ(g.bgi.GetPixel(639, 479), 13);
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {640, 0}, {0, 480}, {32767, 32767}})
    EXPECT_EQ(g.bgi.GetPixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)), 0)
        << x << "," << y;
}

TEST(BgiCloseGraph, restores_text_mode_and_closes_the_screen_once) {
  Graphics g;
  ASSERT_EQ(g.open(), grOk);
  g.bgi.CloseGraph();
  EXPECT_FALSE(g.bgi.in_graphics());
  EXPECT_EQ(g.adapter.mode(), vga::MODE_TEXT_80X25);
  EXPECT_EQ(g.screen.closes, 1);
  g.bgi.CloseGraph();
  // The second CloseGraph finds graphics mode already left and does not notify the listener again.
  EXPECT_EQ(g.screen.closes, 1);
  // Text after closing has no graphics screen to go to.
  g.adapter.bios_set_mode(vga::MODE_640X480X16);
  g.bgi.OutTextXY(0, 0, "W");
  EXPECT_TRUE(g.not_color(0).empty());
}

}  // namespace
}  // namespace pmdc
