// The drawing step done straight on the planes must leave the adapter as the
// single port and memory accesses do: planes, latches, registers, index and
// picture version; and with a port log kept, the same log. Checked for the
// step itself over random registers, and for whole figures of lines and text.
#include "pc/vga/masked_fill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "pc/bgi/bgi.h"
#include "pc/raster/GRAPHICS.h"

namespace {

using pmdc::vga::Adapter;
using pmdc::vga::GC_BIT_MASK;
using pmdc::vga::GC_DATA;
using pmdc::vga::GC_INDEX;
using pmdc::vga::MaskedFill;

// Everything a program can observe of the adapter, and what tests may read.
void expect_same_state(Adapter& a, Adapter& b) {
  // Counting gives one failure with a total instead of up to 65,536 separate ones.
  int differing_words = 0;
  for (std::uint32_t off = 0; off < 65536; ++off)
    differing_words += a.plane_word(static_cast<std::uint16_t>(off)) !=
                       b.plane_word(static_cast<std::uint16_t>(off));
  EXPECT_EQ(differing_words, 0);
  // A sample of the linear memory. The step is odd, so successive samples fall on different
  // remainders modulo 4 and 8.
  for (std::uint32_t at = 0; at < pmdc::vga::LINEAR_BYTES; at += 97)
    ASSERT_EQ(a.linear_byte(at), b.linear_byte(at)) << at;
  for (int p = 0; p < 4; ++p) EXPECT_EQ(a.latch(p), b.latch(p)) << "latch " << p;
  for (std::uint8_t r = 0; r < pmdc::vga::GC_REGISTER_COUNT; ++r)
    EXPECT_EQ(a.gc_register(r), b.gc_register(r)) << "graphics register " << int{r};
  EXPECT_EQ(a.gc_index(), b.gc_index());
  for (std::uint8_t r = 0; r < 5; ++r) EXPECT_EQ(a.seq_register(r), b.seq_register(r));
  EXPECT_EQ(a.seq_index(), b.seq_index());
  EXPECT_EQ(a.picture_version(), b.picture_version());
}

// The sizes are asserted first, because the loop indexes both logs by the length of one. With
// recording off both are empty and nothing is compared.
void expect_same_log(const Adapter& a, const Adapter& b) {
  ASSERT_EQ(a.port_log().size(), b.port_log().size());
  for (std::size_t i = 0; i < a.port_log().size(); ++i) {
    const auto &x = a.port_log()[i], &y = b.port_log()[i];
    EXPECT_TRUE(x.kind == y.kind && x.port == y.port && x.value == y.value) << "access " << i;
  }
}

// One set-up of the random test; the flags narrow the registers or switch the port log on.
struct Round {
  std::uint8_t mode;
  bool direct_registers;  // write mode 0, every plane from Set/Reset, replace
  bool recording;
};

TEST(MaskedFill, steps_equal_the_single_accesses_over_random_registers) {
  const std::vector<Round> rounds = {
      {pmdc::vga::MODE_640X480X16, true, false},  {pmdc::vga::MODE_640X480X16, true, true},
      {pmdc::vga::MODE_640X480X16, false, false}, {pmdc::vga::MODE_640X480X16, false, true},
      {pmdc::vga::MODE_640X480X256, true, false},
  };
  std::mt19937 rng(2024);
  auto byte = [&rng] { return static_cast<std::uint8_t>(rng()); };
  auto fills = std::make_unique<Adapter>(), singles = std::make_unique<Adapter>();
  // Twenty rounds: as 4 and 5 share no factor, each of the five set-ups meets each value of n % 4,
  // and so both blank and noisy planes.
  for (std::size_t n = 0; n < 4 * rounds.size(); ++n) {
    const Round& r = rounds[n % rounds.size()];
    SCOPED_TRACE(testing::Message() << "round " << n);
    // The same noise (none in some rounds), registers and latches in both.
    std::vector<std::uint32_t> noise(n % 4 == 1 ? 0 : 65536);
    for (std::uint32_t& w : noise) w = static_cast<std::uint32_t>(rng());
    // Drawn once, before the loop over the adapters; drawing inside it would give the two
    // different values. For direct registers, & 0x07 keeps the rotate count and leaves the
    // function at replace, and & 0x08 keeps the read mode and leaves write mode 0.
    const std::uint8_t regs[][2] = {
        {0x08, byte()},
        {0x00, static_cast<std::uint8_t>(byte() | 1)},  // so that every round draws
        {0x01, r.direct_registers ? std::uint8_t{0x0F} : byte()},
        {0x03, static_cast<std::uint8_t>(r.direct_registers ? byte() & 0x07 : byte())},
        {0x05, static_cast<std::uint8_t>(r.direct_registers ? byte() & 0x08 : byte() & 0x0B)},
        {0x02, byte()},
        {0x07, byte()}};
    // Every third round may disable some planes, so that a step must leave those untouched.
    const std::uint8_t map_mask = n % 3 ? 0x0F : byte() & 0x0F;
    const auto latch_at = static_cast<std::uint16_t>(rng());
    const std::uint8_t cpu = byte();
    for (Adapter* a : {fills.get(), singles.get()}) {
      a->bios_set_mode(r.mode);
      // Each noise word supplies one byte to each plane, plane 0 from the low byte. An empty
      // vector leaves the planes as the mode set made them.
      for (std::uint32_t off = 0; off < noise.size(); ++off)
        for (int p = 0; p < 4; ++p)
          a->set_plane_byte(p, static_cast<std::uint16_t>(off),
                            static_cast<std::uint8_t>(noise[off] >> 8 * p));
      // The last pair selects register 7. In even rounds the index stays there, so a data port
      // write lands in register 7 until the first indexed step, and the fill has to match that
      // too.
      for (const auto& g : regs) a->out16(GC_INDEX, pmdc::vga::index_value(g[0], g[1]));
      // The data port at the Bit Mask from the start, or only once an indexed step set it.
      if (n % 2 == 1) a->out8(GC_INDEX, GC_BIT_MASK);
      a->out16(pmdc::vga::SEQ_INDEX, pmdc::vga::index_value(0x02, map_mask));
      // Fills the latches from a random offset, so a fill that assumed them zero would differ.
      a->read(latch_at);
      // Drops the set-up's accesses, so the logs compared hold just the steps.
      a->clear_port_log();
      a->record_ports(r.recording);
    }
    {
      // The inner block ends the fill's life before the states are compared, so whatever it leaves
      // at its end is part of the comparison.
      MaskedFill fill(*fills, cpu);
      for (int step = 0; step < 3000; ++step) {
        // Nearby offsets, so that steps land on bytes already stepped on.
        const auto off = static_cast<std::uint16_t>(rng() % 512 + 64 * step);
        const std::uint8_t mask = byte();
        switch (rng() % 4) {
          case 0:
            fill.plot(off, mask);
            singles->out8(GC_DATA, mask);
            break;
          case 1:
            fill.plot_indexed(off, mask);
            singles->out16(GC_INDEX, pmdc::vga::index_value(GC_BIT_MASK, mask));
            break;
          case 2:
            // A new mask touches no memory, hence the continue past the read and write; the next
            // update uses it.
            fill.set_mask(mask);
            singles->out8(GC_DATA, mask);
            continue;
          default:
            // Uses whatever mask stands from an earlier step.
            fill.update(off);
            break;
        }
        // The read has to come first: it loads the latches that the write then combines with.
        singles->read(off);
        singles->write(off, cpu);
      }
    }
    // Ends recording but keeps the log, which is compared below.
    fills->record_ports(false);
    singles->record_ports(false);
    expect_same_state(*fills, *singles);
    expect_same_log(*fills, *singles);
    // A mode set clears what was drawn, on planes that were blank before too.
    fills->bios_set_mode(pmdc::vga::MODE_640X480X16);
    singles->bios_set_mode(pmdc::vga::MODE_640X480X16);
    expect_same_state(*fills, *singles);
  }
}

// count bytes of random values at random offsets below span, in random
// planes: the screen a figure is drawn over.
void scatter_noise(Adapter& vga, std::mt19937& rng, int count, std::uint32_t span) {
  for (int k = 0; k < count; ++k)
    vga.set_plane_byte(static_cast<int>(rng() % 4), static_cast<std::uint16_t>(rng() % span),
                       static_cast<std::uint8_t>(rng()));
}

// A chart's kinds of figure on a screen of noise: lines in every direction,
// solid and patterned, in every pixel function, frames, rectangles, points
// and text at odd places.
void draw_figures(Adapter& vga, std::uint32_t seed) {
  std::mt19937 rng(seed);
  // 38,400 is 480 rows of 80 bytes, the visible part of each plane.
  auto noise = [&] { scatter_noise(vga, rng, 3000, 38400); };
  noise();
  pmdc::Bgi bgi(vga);
  bgi.RegisterBGIdriver(pmdc::EGAVGADRIVERPROC);
  std::int16_t driver = pmdc::VGA, mode = pmdc::VGAHi;
  pmdc::GRAPHICS::Raster raster(vga);
  auto x = [&rng] { return static_cast<std::uint16_t>(rng() % 640); };
  auto y = [&rng] { return static_cast<std::uint16_t>(rng() % 480); };
  // Pattern, function and figure follow k modulo 3, 4 and 7. These share no factor, so any 84
  // steps in a row meet each combination, and 400 steps go round more than four times.
  for (int k = 0; k < 400; ++k) {
    raster.SETPIXELCOLOR(static_cast<std::uint8_t>(rng() % 16));
    raster.SETBITPATTERN(k % 3 == 0 ? static_cast<std::uint16_t>(rng()) : 0xFFFF);
    // Mostly replace, as a chart draws; the other functions take the single accesses.
    raster.SETPIXELFUNCT(static_cast<std::uint8_t>(k % 4 == 0 ? rng() % 4 : 0));
    if (k == 200) {  // the library's mode set in the middle, as a chart starts
      // The noise is scattered again afterwards, since the mode set clears the screen. The raster
      // is the same object before and after.
      bgi.InitGraph(driver, mode, "");
      ASSERT_EQ(bgi.GraphResult(), pmdc::grOk);
      noise();
    }
    switch (k % 7) {
      case 0:
        raster.DRAWVECTOR(x(), y(), x(), y());
        break;
      case 1:
        raster.DRAWHORZLINE(x(), y(), x());
        break;
      case 2:
        raster.DRAWVERTLINE(x(), y(), y());
        break;
      case 3: {
        // d is below 100, and an end that would leave the screen goes the other way: x1 = 600 with
        // d = 50 gives 550, not 650. Both distances stay d.
        const std::uint16_t x1 = x(), y1 = y(), d = static_cast<std::uint16_t>(rng() % 100);
        raster.DRAWDIAGLINE(x1, y1, static_cast<std::uint16_t>(x1 + d < 640 ? x1 + d : x1 - d),
                            static_cast<std::uint16_t>(y1 + d < 480 ? y1 + d : y1 - d));
        break;
      }
      case 4:
        raster.DRAWFRAME(x(), y(), x(), y());
        raster.DRAWPIXEL(x(), y());
        break;
      case 5: {
        const std::uint16_t x1 = x(), y1 = y();
        // At most 20 rows, cut off at the last visible one.
        const auto y2 = static_cast<std::uint16_t>(std::min<unsigned>(y1 + rng() % 20, 479));
        raster.DRAWRECTANGLE(x1, y1, x(), y2);
        break;
      }
      default:
        bgi.SetColor(static_cast<std::uint16_t>(rng() % 16));
        // The cast to int comes before the subtraction, which in unsigned arithmetic would wrap. x
        // runs from -30 to 669 and y from -10 to 489, so text also crosses the edges.
        bgi.OutTextXY(static_cast<std::int16_t>(static_cast<int>(rng() % 700) - 30),
                      static_cast<std::int16_t>(static_cast<int>(rng() % 500) - 10),
                      "Amps 0.25 RPM ~{|}");
        break;
    }
  }
}

TEST(MaskedFill, figures_drawn_straight_on_the_planes_equal_those_drawn_access_by_access) {
  for (const std::uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    auto direct = std::make_unique<Adapter>(), logged = std::make_unique<Adapter>();
    direct->bios_set_mode(pmdc::vga::MODE_640X480X16);
    logged->bios_set_mode(pmdc::vga::MODE_640X480X16);
    // A port log kept makes every step the single accesses.
    logged->record_ports(true);
    // The same seed makes both calls draw the same figures; just the recording differs.
    draw_figures(*direct, seed);
    draw_figures(*logged, seed);
    logged->record_ports(false);
    // Shows that the second adapter really went through the ports; without a log the two drawings
    // could have taken the same path. The logs themselves are not compared, as the first adapter
    // keeps none.
    ASSERT_GT(logged->port_log().size(), 10000u);
    expect_same_state(*direct, *logged);
  }
}

struct TextCase {
  std::string name;
  int x, y;
  std::string text;
};

// Straight after the text, before anything else can set them: the latches
// and the Bit Mask that its last glyph row leaves.
TEST(MaskedFill, each_text_leaves_the_adapter_as_drawn_access_by_access) {
  // 80 is a multiple of 8 and 83 is three pixels past it, so the glyphs start on a byte or
  // straddle two. The last cases have little or nothing to draw, where leftover state matters
  // most.
  const std::vector<TextCase> cases = {
      {"aligned", 80, 40, "Vs 1.20E+01"},        {"between bytes", 83, 41, "RPM 4000"},
      {"off the left", -13, 100, "12345"},       {"off the right", 628, 100, "HP"},
      {"off the top", 200, -5, "Amps"},          {"off the bottom", 201, 476, "gjpqy"},
      {"blanks only", 300, 300, "   "},          {"ends in a blank", 301, 300, "5 "},
      {"nothing printable", 10, 10, "\x01\x7f"}, {"empty", 10, 10, ""},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto direct = std::make_unique<Adapter>(), logged = std::make_unique<Adapter>();
    for (Adapter* vga : {direct.get(), logged.get()}) {
      vga->record_ports(vga == logged.get());
      pmdc::Bgi bgi(*vga);
      bgi.RegisterBGIdriver(pmdc::EGAVGADRIVERPROC);
      std::int16_t driver = pmdc::VGA, mode = pmdc::VGAHi;
      // Comes before the noise, which the mode set would clear.
      bgi.InitGraph(driver, mode, "");
      std::mt19937 rng(4);
      scatter_noise(*vga, rng, 3000, 38400);
      // Loads the latches from a noisy plane offset, giving both adapters the same starting
      // latches before the text.
      vga->read(77);
      bgi.SetColor(0x0D);
      bgi.OutTextXY(static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y), c.text);
    }
    logged->record_ports(false);
    expect_same_state(*direct, *logged);
  }
}

// Several vectors drawn under one pattern and function, with or without a port log.
struct ChainCase {
  std::string name;
  std::uint16_t pattern;
  std::uint8_t function;
  bool recording;
  std::vector<pmdc::GRAPHICS::Segment> segments;
};

// A curve's chain of short steps, with a jump now and then, and ends off
// the screen where the offsets wrap.
std::vector<pmdc::GRAPHICS::Segment> random_chain(std::uint32_t seed, int count, int reach) {
  std::mt19937 rng(seed);
  std::vector<pmdc::GRAPHICS::Segment> out;
  auto x = static_cast<std::uint16_t>(rng() % 640), y = static_cast<std::uint16_t>(rng() % 480);
  for (int k = 0; k < count; ++k) {
    // Each seventeenth step reaches twenty times as far: with reach 3 the steps run from -3 to 3,
    // the jumps from -60 to 60.
    const int jump = k % 17 == 16 ? 20 * reach : reach;
    // Below zero the cast wraps: from x = 1 a step of -3 gives 65,534.
    const auto x2 = static_cast<std::uint16_t>(x + static_cast<int>(rng() % (2 * jump + 1)) - jump);
    const auto y2 = static_cast<std::uint16_t>(y + static_cast<int>(rng() % (2 * jump + 1)) - jump);
    out.push_back({x, y, x2, y2});
    // The next segment starts where this one ended, so the shared point is drawn twice, which
    // shows under XOR.
    x = x2, y = y2;
  }
  return out;
}

TEST(MaskedFill, vectors_drawn_together_equal_each_drawn_alone) {
  using pmdc::GRAPHICS::Segment;
  // All 49 pairs of dx and dy from -3 to 3, including the point. The starts 73, 82, 91 up to 127
  // each fall on a different bit of their byte.
  std::vector<Segment> every_direction;
  for (int dx = -3; dx <= 3; ++dx)
    for (int dy = -3; dy <= 3; ++dy)
      every_direction.push_back({static_cast<std::uint16_t>(100 + 9 * dx), 50,
                                 static_cast<std::uint16_t>(100 + 10 * dx),
                                 static_cast<std::uint16_t>(50 + dy)});
  // Runs inside a byte, over whole bytes and across edges, in both directions. The last two join
  // 65,530 and 4, which are ten columns apart once the coordinate wraps.
  const std::vector<Segment> runs = {{3, 9, 5, 9},       {5, 10, 3, 10},    {0, 11, 639, 11},
                                     {637, 12, 2, 12},   {9, 13, 30, 13},   {30, 14, 9, 14},
                                     {8, 15, 15, 15},    {15, 16, 8, 16},   {6, 17, 17, 17},
                                     {65530, 18, 4, 18}, {4, 19, 65530, 19}};
  const std::vector<Segment> wrapping = {
      {0, 0, 0, 65535}, {639, 479, 700, 65000}, {65535, 10, 3, 12}, {7, 0, 65530, 1}, {5, 5, 5, 5}};
  const std::vector<ChainCase> cases = {
      {"a solid curve", 0xFFFF, 0, false, random_chain(1, 600, 3)},
      {"ticks in every direction", 0xFFFF, 0, false, every_direction},
      {"ends off the screen", 0xFFFF, 0, false, wrapping},
      {"runs across", 0xFFFF, 0, false, runs},
      {"one line", 0xFFFF, 0, false, {{3, 4, 90, 7}}},
      {"long lines", 0xFFFF, 0, false, random_chain(2, 40, 300)},
      {"a dotted curve", 0xCCCC, 0, false, random_chain(3, 300, 4)},
      {"exclusive or over itself", 0xFFFF, 3, false, random_chain(4, 300, 2)},
      {"a port log kept", 0xFFFF, 0, true, random_chain(5, 100, 3)},
  };
  for (const ChainCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto together = std::make_unique<Adapter>(), alone = std::make_unique<Adapter>();
    pmdc::GRAPHICS::Raster a(*together), b(*alone);
    for (Adapter* vga : {together.get(), alone.get()}) {
      vga->bios_set_mode(pmdc::vga::MODE_640X480X16);
      std::mt19937 rng(9);
      // Noise over whole planes, not just the visible part, because wrapped offsets reach the rest
      // as well.
      scatter_noise(*vga, rng, 5000, pmdc::vga::PLANE_BYTES);
      // Recording starts after the set-up, so the log begins with the drawing.
      vga->record_ports(c.recording);
    }
    for (pmdc::GRAPHICS::Raster* r : {&a, &b}) {
      r->SETPIXELCOLOR(0x0B);
      r->SETPIXELFUNCT(c.function);
      r->SETBITPATTERN(c.pattern);
    }
    // One call for the whole list must match a call for each vector, including the pattern's
    // phase, which runs on from one to the next.
    a.draw_vectors(c.segments);
    for (const Segment& s : c.segments) b.DRAWVECTOR(s.x1, s.y1, s.x2, s.y2);
    EXPECT_EQ(a.bit_pattern(), b.bit_pattern());
    together->record_ports(false);
    alone->record_ports(false);
    // Each single vector programs and restores the controller, so with a log kept the joint call
    // has to make those accesses for each segment too.
    expect_same_log(*together, *alone);
    expect_same_state(*together, *alone);
  }
}

// The default mask enables all four planes; the last case below sets 05h, planes 0 and 2.
struct RectangleCase {
  std::string name;
  std::uint16_t pattern;
  std::uint8_t function;
  std::uint16_t x1, y1, x2, y2;
  std::uint8_t map_mask = 0x0F;
};

// Straight after the rectangle: the latches and the Bit Mask of its last row.
TEST(MaskedFill, rectangles_drawn_straight_on_the_planes_equal_those_drawn_access_by_access) {
  // In the planes' end case row 819 starts at byte 65,520, so it wraps to byte 0 after 16 bytes,
  // at column 128. The case within a byte covers columns 9 to 13 of byte 1, so no whole byte is
  // filled.
  const std::vector<RectangleCase> cases = {
      {"text's block", 0xFFFF, 0, 474, 70, 560, 76},
      {"upwards", 0xFFFF, 0, 5, 30, 90, 20},
      {"right to left", 0xFFFF, 0, 90, 20, 5, 30},
      {"one column", 0xFFFF, 0, 7, 3, 7, 40},
      {"one row", 0xFFFF, 0, 3, 9, 300, 9},
      {"within a byte", 0xFFFF, 0, 9, 1, 13, 8},
      {"off the screen", 0xFFFF, 0, 600, 470, 700, 490},
      {"dotted", 0xCCCC, 0, 5, 5, 60, 12},
      {"exclusive or", 0xFFFF, 3, 5, 5, 60, 12},
      {"screen-wide rows", 0xFFFF, 0, 0, 100, 639, 140},
      {"rows across the planes' end", 0xFFFF, 0, 0, 817, 639, 820},
      {"two planes enabled", 0xFFFF, 0, 3, 100, 639, 104, 0x05},
  };
  for (const RectangleCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto direct = std::make_unique<Adapter>(), logged = std::make_unique<Adapter>();
    for (Adapter* vga : {direct.get(), logged.get()}) {
      vga->bios_set_mode(pmdc::vga::MODE_640X480X16);
      std::mt19937 rng(6);
      scatter_noise(*vga, rng, 5000, pmdc::vga::PLANE_BYTES);
      // Comes after the mode set, which leaves all planes enabled.
      vga->out16(pmdc::vga::SEQ_INDEX, pmdc::vga::index_value(0x02, c.map_mask));
      vga->record_ports(vga == logged.get());
      pmdc::GRAPHICS::Raster raster(*vga);
      raster.SETPIXELCOLOR(0x06);
      raster.SETPIXELFUNCT(c.function);
      raster.SETBITPATTERN(c.pattern);
      raster.DRAWRECTANGLE(c.x1, c.y1, c.x2, c.y2);
    }
    logged->record_ports(false);
    // Just the states are compared, since one adapter of the pair keeps no log.
    expect_same_state(*direct, *logged);
  }
}

}  // namespace
