// Palette loads, the bank-switched 256-colour transfers, nibble rasters on
// the planar screen and the buffer operations.
#include <algorithm>
#include <memory>
#include <numeric>
#include <string>

#include "tests/pc/raster_fixture.h"

namespace {

using pmdc::GRAPHICS::FUNCTIONXOR;
using pmdc::GRAPHICS::Raster;
using raster_test::points;
using raster_test::RasterTest;
using Kind = pmdc::vga::PortAccess::Kind;

// 7 is odd, so the sequence runs through all 256 byte values before it repeats, and a byte that
// lands one place off never matches its neighbour. With seed 3 it starts 3, 10, 17.
std::vector<std::uint8_t> numbered(std::size_t n, unsigned seed) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 7 + seed);
  return v;
}

TEST_F(RasterTest, write_palette_starts_at_a_retrace_and_sends_the_bytes_in_order) {
  const auto table = numbered(48, 3);
  vga.record_ports(true);
  raster.WRITEPALETTE(16, 0, table.data());
  const auto& log = vga.port_log();
  const auto index_write = std::find_if(
      log.begin(), log.end(), [](const auto& a) { return a.port == pmdc::vga::DAC_WRITE_INDEX; });
  ASSERT_NE(index_write, log.end());
  // The number of port accesses before the first index write. It must be at least 2, because the
  // checks below read entries polls - 2 and polls - 1, and the unsigned subtraction would wrap.
  const auto polls = static_cast<std::size_t>(index_write - log.begin());
  ASSERT_GE(polls, 2u);
  for (std::size_t i = 0; i < polls; ++i) {
    EXPECT_EQ(log[i].kind, Kind::in8);
    EXPECT_EQ(log[i].port, pmdc::vga::INPUT_STATUS_1);
  }
  // The last two polls must show bit 3 clear and then set, which is the start of a retrace.
  // Finding the bit set on the first poll is not enough, as that retrace may be nearly over.
  EXPECT_EQ(log[polls - 2].value & 0x08, 0);
  EXPECT_EQ(log[polls - 1].value & 0x08, 0x08);
  EXPECT_EQ(index_write->value, 0);
  ASSERT_EQ(log.size(), polls + 1 + 48);
  for (std::size_t i = 0; i < 48; ++i) {
    EXPECT_EQ(log[polls + 1 + i].port, pmdc::vga::DAC_DATA);
    EXPECT_EQ(log[polls + 1 + i].value, table[i]);
  }
  for (int e = 0; e < 16; ++e) {
    // The bytes go out on the port unmasked, but a DAC entry keeps six bits of each. Entry 3 takes
    // its red from table[9] = 9 * 7 + 3 = 66, which reads back as 2.
    EXPECT_EQ(vga.dac(e).r, table[3 * e] & 0x3F);
    EXPECT_EQ(vga.dac(e).b, table[3 * e + 2] & 0x3F);
  }
}

TEST(RasterRetrace, write_palette_waits_for_the_next_retrace_to_begin) {
  auto now = std::make_shared<std::uint64_t>(13);  // inside a retrace
  // Each reading of the clock moves it on by one tick, so the final value of now also counts the
  // polls: 16 readings from 13 to 28 leave it at 29.
  pmdc::vga::Adapter vga([now] { return (*now)++; });
  vga.bios_set_mode(pmdc::vga::MODE_640X480X16);
  Raster raster(vga);
  const std::uint8_t one[3] = {1, 2, 3};
  raster.WRITEPALETTE(1, 5, one);
  EXPECT_EQ(*now, 29u);  // the polls of ticks 13..28: the retrace starting at 28
  EXPECT_EQ(vga.dac(5).g, 2);
}

TEST_F(RasterTest, write_palette_uses_the_low_byte_of_start_and_may_send_nothing) {
  vga.record_ports(true);
  // 300 - 256 = 44 is the index sent. With a count of 0 the index is still written, but no data
  // byte follows it and the null table is not read.
  raster.WRITEPALETTE(0, 300, nullptr);
  const auto& log = vga.port_log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().port, pmdc::vga::DAC_WRITE_INDEX);
  EXPECT_EQ(log.back().value, 44);
}

// The three loads share one 64-byte table and overlap in it. Bytes 0 to 15 fill the attribute
// palette in reverse, byte 16 is both the border colour and the first DAC byte, and DAC entry n
// starts at byte 16 + 3n.
TEST_F(RasterTest, palette_loads_decide_what_each_colour_shows) {
  std::vector<std::uint8_t> palettes(64);
  for (int i = 0; i < 16; ++i) palettes[i] = static_cast<std::uint8_t>(15 - i);
  palettes[16] = 0x07;  // border colour, and red of DAC entry 0
  for (int i = 17; i < 64; ++i) palettes[i] = static_cast<std::uint8_t>(i);
  raster.SETBITPATTERN(0x1234);
  raster.EGAPALETTE(palettes.data());
  raster.WRITEPALETTE(16, 0, palettes.data() + 16);
  // Byte 40 is 16 + 3 * 8, the place where DAC entry 8 starts, so entries 16 to 23 must come out
  // as copies of entries 8 to 15.
  raster.WRITEPALETTE(8, 16, palettes.data() + 40);

  EXPECT_EQ(vga.overscan(), 0x07);
  EXPECT_EQ(vga.attribute_palette(2), 13);
  EXPECT_EQ(vga.dac(0).r, 7);
  EXPECT_EQ(vga.dac(13).r, 16 + 39);
  for (int e = 0; e < 8; ++e) {
    EXPECT_EQ(vga.dac(16 + e).r, vga.dac(8 + e).r);
    EXPECT_EQ(vga.dac(16 + e).b, vga.dac(8 + e).b);
  }
  // Colour 2 -> palette register 13 -> DAC entry 13 = (55, 56, 57) -> 8 bits.
  const auto shown = vga.shown_color(2);
  // Scaling from 0..63 to 0..255 rounds to the nearest value, as 31 is half of the divisor rounded
  // down. For blue, (57 * 255 + 31) / 63 gives 231.
  EXPECT_EQ(shown.r, (55 * 255 + 31) / 63);
  EXPECT_EQ(shown.g, (56 * 255 + 31) / 63);
  EXPECT_EQ(shown.b, 231);
  EXPECT_EQ(raster.bit_pattern(), 0x1234);
}

// Runs the shared fixture in the 256-colour mode, where each pixel is one byte at linear address
// 640 * y + x and a bank is a 65,536-byte slice of that range.
class BankedTest : public RasterTest {
 protected:
  BankedTest() { vga.bios_set_mode(pmdc::vga::MODE_640X480X256); }
  std::uint8_t at(int x, int y) const { return vga.linear_byte(640u * y + x); }
  // Counts bank selections by the write of EA06h that opens each one. Only accesses made since
  // recording began or the log was last cleared are seen.
  long selections() const {
    return std::count_if(vga.port_log().begin(), vga.port_log().end(), [](const auto& a) {
      return a.kind == Kind::out16 && a.port == pmdc::vga::SEQ_INDEX && a.value == 0xEA06;
    });
  }
};

TEST_F(BankedTest, bank_selection_programs_the_extended_registers_in_order) {
  // Gives the registers known contents before recording starts, so that the values read back
  // during the selection can be checked as well.
  vga.out16(pmdc::vga::SEQ_INDEX, 0xEA06);
  vga.out16(pmdc::vga::SEQ_INDEX, 0xA2F6);  // the upper bits must survive
  vga.out16(pmdc::vga::SEQ_INDEX, 0xAE06);
  vga.out8(pmdc::vga::MISC_WRITE, 0xE3);
  vga.record_ports(true);
  // 5 * 65536 / 640 is 512, so the pixel is on row 513, below the 480 visible lines. The visible
  // screen ends in bank 4, so a row this far down is needed to reach bank 5.
  raster.PAINTPIXEL(0, 5 * 65536 / 640 + 1, 0x99);  // a pixel in bank 5
  // Bank 5 is 101 in binary. The low bit goes to register F9h as 1, the middle bit clears Misc bit
  // 5 (E3h becomes C3h), and the high bit shows in F6h, whose low nibble turns from 2 to 5 while
  // the upper A stays.
  const std::vector<pmdc::vga::PortAccess> expected = {
      {Kind::out16, pmdc::vga::SEQ_INDEX, 0xEA06}, {Kind::out16, pmdc::vga::SEQ_INDEX, 0x01F9},
      {Kind::out8, pmdc::vga::SEQ_INDEX, 0xF6},    {Kind::in8, pmdc::vga::SEQ_DATA, 0xA2},
      {Kind::out8, pmdc::vga::SEQ_DATA, 0xA5},     {Kind::in8, pmdc::vga::MISC_READ, 0xE3},
      {Kind::out8, pmdc::vga::MISC_WRITE, 0xC3},   {Kind::out16, pmdc::vga::SEQ_INDEX, 0xAE06},
  };
  const auto& log = vga.port_log();
  ASSERT_EQ(log.size(), expected.size());
  for (std::size_t i = 0; i < log.size(); ++i) {
    EXPECT_EQ(log[i].kind, expected[i].kind) << i;
    EXPECT_EQ(log[i].port, expected[i].port) << i;
    EXPECT_EQ(log[i].value, expected[i].value) << i;
  }
  EXPECT_EQ(vga.bank(), 5);
  EXPECT_EQ(raster.current_bank(), 5);
  EXPECT_EQ(at(0, 5 * 65536 / 640 + 1), 0x99);
}

TEST_F(BankedTest, pixels_select_a_bank_only_when_it_changes) {
  // FFh matches no bank used here, so the first pixel has to select one even if the adapter
  // already happens to be in the right place.
  EXPECT_EQ(raster.current_bank(), 0xFF);
  vga.record_ports(true);
  raster.PAINTPIXEL(639, 479, 0x42);
  EXPECT_EQ(selections(), 1);
  EXPECT_EQ(vga.bank(), 4);
  EXPECT_EQ(vga.linear_byte(307199), 0x42);
  vga.clear_port_log();
  // Address 479 * 640 + 600 = 307,160 is in bank 4 like the pixel before, so the remembered bank
  // is enough and no port is touched.
  raster.PAINTPIXEL(600, 479, 0x43);
  EXPECT_TRUE(vga.port_log().empty());
  EXPECT_EQ(at(600, 479), 0x43);
}

TEST_F(BankedTest, rasters_cross_one_bank_boundary_at_consecutive_addresses) {
  const auto r = numbered(700, 1);
  vga.record_ports(true);
  // Row 102 starts at 65,280 (FF00h), so 256 bytes go into bank 0 and the other 444 into bank 1.
  // The bytes just before and after the run must stay 0.
  raster.PAINTRASTER(0, 102, 700, r.data());
  EXPECT_EQ(selections(), 2);
  EXPECT_EQ(raster.current_bank(), 1);
  for (int i = 0; i < 700; ++i) ASSERT_EQ(vga.linear_byte(0xFF00 + i), r[i]) << i;
  EXPECT_EQ(vga.linear_byte(0xFEFF), 0);
  EXPECT_EQ(vga.linear_byte(0xFF00 + 700), 0);

  std::vector<std::uint8_t> back(700);
  raster.READRASTER(0, 102, 700, back.data());
  EXPECT_EQ(back, r);

  vga.clear_port_log();
  // Both empty transfers point into bank 0 while bank 1 is selected, so an empty log shows that a
  // count of 0 returns before any bank is chosen.
  raster.PAINTRASTER(0, 102, 0, r.data());
  raster.READRASTER(5, 5, 0, back.data());
  EXPECT_TRUE(vga.port_log().empty());
}

TEST_F(BankedTest, read_raster_finds_bytes_placed_through_the_registers) {
  // Bytes put by hand in bank 2 (F9h 0, Misc bit 5 set, F6h 0).
  vga.out8(pmdc::vga::MISC_WRITE, 0xE3);
  // The 16-bit offset wraps from FFFFh to 0, which ends the loop after the last 16 bytes of the
  // window.
  for (std::uint16_t off = 0xFFF0; off != 0; ++off) vga.write(off, static_cast<std::uint8_t>(off));
  vga.out8(pmdc::vga::MISC_WRITE, 0xC3);
  vga.out16(pmdc::vga::SEQ_INDEX, 0xEA06);
  vga.out16(pmdc::vga::SEQ_INDEX, 0x01F9);  // bank 3
  vga.out16(pmdc::vga::SEQ_INDEX, 0xAE06);
  vga.out8(pmdc::vga::MISC_WRITE, 0xE3);
  for (std::uint16_t off = 0; off < 16; ++off)
    vga.write(off, static_cast<std::uint8_t>(0xA0 + off));

  // Linear 196,592 is column 112 of row 307. The raster has not selected a bank itself yet, so it
  // must find bank 2 and then bank 3 on its own.
  const std::uint32_t linear = 2 * 65536 + 0xFFF0;
  std::vector<std::uint8_t> back(32);
  raster.READRASTER(linear % 640, static_cast<std::uint16_t>(linear / 640), 32, back.data());
  for (int i = 0; i < 16; ++i) EXPECT_EQ(back[i], 0xF0 + i) << i;
  for (int i = 0; i < 16; ++i) EXPECT_EQ(back[16 + i], 0xA0 + i) << i;
}

TEST_F(BankedTest, whole_screen_rasters_go_out_and_come_back) {
  std::vector<std::uint8_t> screen(640 * 480);
  for (std::size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<std::uint8_t>(i * 31 / 7);
  vga.record_ports(true);
  for (int y = 0; y < 480; ++y) raster.PAINTRASTER(0, y, 640, screen.data() + 640 * y);
  // 307,200 bytes reach into banks 0 to 4, and going down the screen enters each bank once.
  EXPECT_EQ(selections(), 5);
  for (std::uint32_t i = 0; i < screen.size(); ++i) ASSERT_EQ(vga.linear_byte(i), screen[i]) << i;
  std::vector<std::uint8_t> back(screen.size());
  // One call reads 38,400 bytes, less than a bank, so it meets at most one boundary.
  for (int y = 0; y < 480; y += 60) raster.READRASTER(0, y, 60 * 640, back.data() + 640 * y);
  EXPECT_EQ(back, screen);
}

TEST_F(BankedTest, columns_move_to_the_next_bank_at_the_wrapped_offset) {
  const auto r = numbered(10, 9);
  vga.record_ports(true);
  // Rows 100 to 102 lie in bank 0, the last at FF03h. The next step of 640 passes the window's end
  // and wraps to offset 0183h of bank 1.
  raster.PAINTCOLUMN(3, 100, 10, r.data());
  EXPECT_EQ(selections(), 2);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(at(3, 100 + i), r[i]) << i;
  EXPECT_EQ(vga.linear_byte(0xFF03), r[2]);
  EXPECT_EQ(vga.linear_byte(0x10183), r[3]);
  EXPECT_EQ(at(3, 110), 0);
  EXPECT_EQ(at(4, 100), 0);

  std::vector<std::uint8_t> back(10);
  raster.READCOLUMN(3, 100, 10, back.data());
  EXPECT_EQ(back, r);

  // A step that lands exactly on the window's end starts the next bank at 0.
  raster.PAINTCOLUMN(256, 101, 2, r.data());  // 64,896 then 65,536
  EXPECT_EQ(vga.linear_byte(65536), r[1]);
  EXPECT_EQ(raster.current_bank(), 1);
  raster.READCOLUMN(256, 101, 2, back.data());
  EXPECT_EQ(back[1], r[1]);
  vga.clear_port_log();
  raster.PAINTCOLUMN(3, 100, 0, r.data());
  EXPECT_TRUE(vga.port_log().empty());
}

TEST_F(RasterTest, nibble_rasters_run_on_into_the_next_line) {
  const std::uint8_t r[10] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x11, 0x2A};
  raster.UPPERRASTER(636, 10, 10, r);
  const int upper[10] = {1, 3, 5, 7, 9, 0xB, 0xD, 0xF, 1, 2};
  const int xs[10] = {636, 637, 638, 639, 0, 1, 2, 3, 4, 5};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(colour_at(xs[i], i < 4 ? 10 : 11), upper[i]) << i;
  EXPECT_EQ(lit().size(), 10u);
  // The nibbles pass through the adapter's colour register and the last one, 2, remains there. The
  // raster's own pixel colour is still 15.
  EXPECT_EQ(vga.gc_register(0x00), 0x02);  // the last pixel's colour
  EXPECT_EQ(raster.pixel_color(), 15);

  clear();
  vga.record_ports(true);
  raster.LOWERRASTER(636, 10, 10, r);
  const int lower[10] = {2, 4, 6, 8, 0xA, 0xC, 0xE, 0, 1, 0xA};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(colour_at(xs[i], i < 4 ? 10 : 11), lower[i]) << i;
  // Begin, the first mask, two register loads per pixel, end.
  EXPECT_EQ(vga.port_log().size(), 4u + 1 + 2 * 10 + 4);
}

TEST_F(RasterTest, nibble_rasters_under_xor_undo_themselves) {
  raster.SETPIXELCOLOR(6);
  raster.DRAWRECTANGLE(0, 0, 20, 2);
  const std::uint8_t r[5] = {0x30, 0xF0, 0x90, 0x10, 0x00};
  raster.SETPIXELFUNCT(FUNCTIONXOR);
  raster.UPPERRASTER(3, 1, 5, r);
  EXPECT_EQ(colour_at(3, 1), 6 ^ 3);
  EXPECT_EQ(colour_at(4, 1), 6 ^ 15);
  raster.UPPERRASTER(3, 1, 5, r);
  for (int x = 0; x <= 20; ++x) EXPECT_EQ(colour_at(x, 1), 6) << x;
  vga.record_ports(true);
  raster.UPPERRASTER(3, 1, 0, r);
  EXPECT_TRUE(vga.port_log().empty());
}

// The vectors may be longer than pixels. The extra bytes at the end must come through unchanged.
struct BufferCase {
  std::string name;
  std::uint16_t pixels;
  std::vector<std::uint8_t> before, after;
};

TEST(RasterBuffers, reverse_and_invert_touch_only_the_first_pixels) {
  const std::vector<BufferCase> reverse = {
      {"odd count keeps the middle", 5, {1, 2, 3, 4, 5, 6}, {5, 4, 3, 2, 1, 6}},
      {"even count", 4, {1, 2, 3, 4, 5}, {4, 3, 2, 1, 5}},
      {"one", 1, {7, 8}, {7, 8}},
      {"none", 0, {7, 8}, {7, 8}},
  };
  // Each case is taken by value because the call changes c.before in place.
  for (BufferCase c : reverse) {
    Raster::REVERSEPIXELS(c.pixels, c.before.data());
    EXPECT_EQ(c.before, c.after) << c.name;
  }
  const std::vector<BufferCase> invert = {
      {"three of four", 3, {0x0F, 0xF0, 0x55, 0x77}, {0xF0, 0x0F, 0xAA, 0x77}},
      {"none", 0, {0x0F}, {0x0F}},
  };
  for (BufferCase c : invert) {
    Raster::INVERTPIXELS(c.pixels, c.before.data());
    EXPECT_EQ(c.before, c.after) << c.name;
  }
}

}  // namespace
