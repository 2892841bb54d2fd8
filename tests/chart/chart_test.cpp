// The drawn chart: palette, the worked example pixel by pixel, the order of
// its layers, motors at the edges of what is accepted, and a golden picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "chart/chart_context.h"
#include "chart/curves.h"
#include "host/png/png_writer.h"
#include "tests/chart/chart_bench.h"
#include "tests/support/expect_stops.h"
#include "tests/support/paths.h"
#include "tests/support/png_decode.h"

namespace {

using pmdc::chart_test::ChartBench;
using pmdc::chart_test::motor_with;
using pmdc::chart_test::worked_motor;

constexpr std::uint8_t WHITE = 15, GREEN = 9, CYAN = 11, YELLOW = 13, RED = 8, BLACK = 0;

// Every pixel of the text's cells, as the library writes it alone on a
// black screen, must match the chart within the block [w x h] from (x, y);
// beyond it only the glyph pixels are checked. Gives the mismatches.
int text_mismatches(const pmdc::vga::Adapter& chart, int x, int y, std::string_view text,
                    std::uint8_t colour, int w = -1, int h = 8) {
  ChartBench reference;
  reference.open();
  reference.raster.SETPIXELCOLOR(0);
  reference.raster.ERASEDISPLAY();
  reference.bgi.SetColor(colour);
  reference.bgi.OutTextXY(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), text);
  if (w < 0) w = 8 * static_cast<int>(text.size());
  int mismatches = 0;
  for (int row = y; row < y + 8; ++row) {
    for (int col = x; col < x + 8 * static_cast<int>(text.size()); ++col) {
      const bool glyph = reference.adapter.pixel(col, row) != 0;
      const bool blank_block = col < x + w && row < y + h;
      if (glyph || blank_block) mismatches += chart.pixel(col, row) != (glyph ? colour : BLACK);
    }
  }
  return mismatches;
}

// A title: one character per cell, PITCH 10 apart across or down.
int title_mismatches(const pmdc::vga::Adapter& chart, int x, int y, std::string_view title,
                     std::uint8_t colour, bool across) {
  int mismatches = 0;
  for (std::size_t k = 0; k < title.size(); ++k) {
    const int step = 10 * static_cast<int>(k);
    mismatches += text_mismatches(chart, across ? x + step : x, across ? y : y + step,
                                  title.substr(k, 1), colour);
  }
  return mismatches;
}

class WorkedChart : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bench_ = new ChartBench;
    bench_->draw(worked_motor());
  }
  static void TearDownTestSuite() {
    delete bench_;
    bench_ = nullptr;
  }
  static int at(int x, int y) { return bench_->adapter.pixel(x, y); }
  static const pmdc::vga::Adapter& chart() { return bench_->adapter; }
  static ChartBench* bench_;
};
ChartBench* WorkedChart::bench_ = nullptr;

struct PixelCase {
  const char* name;
  int x, y, colour;
};

TEST_F(WorkedChart, lines_and_markers_lie_where_the_envelope_puts_them) {
  const PixelCase cases[] = {
      {"frame_top_left", 60, 40, WHITE},
      {"frame_bottom_right", 580, 440, WHITE},
      {"frame_top_right", 580, 40, WHITE},
      {"frame_bottom_left", 60, 440, WHITE},
      // Speed against current, (60, 120) to (460, 440): both ends on the frame.
      {"speed_line_start_under_the_frame", 60, 120, WHITE},
      {"speed_line_end_under_the_frame", 460, 440, WHITE},
      {"speed_line_second_column", 61, 121, GREEN},
      {"speed_line_nearest_row", 62, 122, GREEN},
      {"speed_line_middle", 260, 280, GREEN},
      {"speed_line_near_the_end", 420, 408, GREEN},
      // No-load marker from (60, 145) across to (91, 145): two dots, two gaps.
      {"no_load_marker_dot", 64, 145, GREEN},
      {"no_load_marker_dot_second", 65, 145, GREEN},
      {"no_load_marker_gap", 66, 145, BLACK},
      {"no_load_marker_gap_second", 67, 145, BLACK},
      // ... and down from (91, 145): 32 pixels across leave the dots in phase.
      {"no_load_drop_dot", 91, 146, GREEN},
      {"no_load_drop_gap", 91, 147, BLACK},
      {"no_load_drop_gap_second", 91, 148, BLACK},
      {"no_load_drop_next_dot", 91, 149, GREEN},
      // Speed against torque, (60, 145) to (446, 440).
      {"torque_line_first_step", 61, 146, CYAN},
      {"torque_line_nearest_row", 100, 176, CYAN},
      {"torque_line_last_inner", 445, 439, CYAN},
      // Stall-torque marker in column 446 from the top frame line down.
      {"stall_marker_dot", 446, 41, CYAN},
      {"stall_marker_gap", 446, 42, BLACK},
      {"stall_marker_gap_second", 446, 43, BLACK},
      {"stall_marker_next_dot", 446, 44, CYAN},
      // Horsepower marker up column 275 from the bottom, then along row 157.
      {"hp_marker_rise_dot", 275, 400, YELLOW},
      {"hp_marker_rise_dot_second", 275, 399, YELLOW},
      {"hp_marker_rise_gap", 275, 398, BLACK},
      {"hp_marker_run_dot", 400, 157, YELLOW},
      {"hp_marker_run_gap", 401, 157, BLACK},
      {"hp_marker_run_gap_second", 402, 157, BLACK},
      {"hp_marker_run_next_dot", 403, 157, YELLOW},
      {"hp_marker_end_under_the_frame", 580, 157, WHITE},
      // Efficiency marker up column 171, then along row 225.
      {"eff_marker_rise_dot", 171, 400, RED},
      {"eff_marker_rise_gap", 171, 398, BLACK},
      {"eff_marker_run_dot", 500, 225, RED},
      {"eff_marker_run_gap", 501, 225, BLACK},
      {"eff_marker_run_next_dot", 503, 225, RED},
      // Ticks: outward on three edges, across the right one.
      {"left_major_tick_end", 54, 80, WHITE},
      {"left_major_tick_beyond", 53, 80, BLACK},
      {"left_minor_tick_end", 57, 48, WHITE},
      {"left_minor_tick_beyond", 56, 48, BLACK},
      {"right_major_tick_inside", 574, 80, WHITE},
      {"right_major_tick_outside", 586, 80, WHITE},
      {"right_major_tick_beyond", 587, 80, BLACK},
      {"right_minor_tick_outside", 583, 48, WHITE},
      {"right_minor_tick_beyond", 584, 48, BLACK},
      {"bottom_major_tick_end", 100, 446, WHITE},
      {"bottom_major_tick_beyond", 100, 447, BLACK},
      {"bottom_minor_tick_end", 68, 443, WHITE},
      {"bottom_minor_tick_beyond", 68, 444, BLACK},
      {"top_major_tick_end", 100, 34, WHITE},
      {"top_major_tick_beyond", 100, 33, BLACK},
      {"top_minor_tick_end", 68, 37, WHITE},
      {"top_minor_tick_beyond", 68, 36, BLACK},
      {"no_tick_between", 64, 443, BLACK},
  };
  for (const PixelCase& c : cases) EXPECT_EQ(at(c.x, c.y), c.colour) << c.name;
}

TEST_F(WorkedChart, panel_lists_the_six_parameters) {
  const struct {
    int y;
    const char* text;
  } lines[] = {{50, "Vs 1.20E+01"}, {65, "Ke 5.00E+00"},  {80, "Kt 6.76E+00"},
               {95, "Fs 2.00E+00"}, {110, "Fd 5.00E-01"}, {125, "Rc 2.00E+00"}};
  for (const auto& line : lines) {
    EXPECT_EQ(text_mismatches(chart(), 450, line.y, line.text, WHITE), 0) << line.text;
  }
}

TEST_F(WorkedChart, axis_numbers_stand_on_the_major_ticks) {
  for (int k = 0; k <= 13; ++k) {
    const int x = 60 + 40 * k;
    const std::string amps = std::to_string(6 * k);
    const std::string torque = std::to_string(4 * k);
    const int amps_x = x - (4 * static_cast<int>(amps.size()) - 1);
    const int torque_x = x - (4 * static_cast<int>(torque.size()) - 1);
    EXPECT_EQ(text_mismatches(chart(), amps_x, 452, amps, WHITE), 0) << "amps " << amps;
    EXPECT_EQ(text_mismatches(chart(), torque_x, 22, torque, CYAN), 0) << "torque " << torque;
  }
  for (int k = 0; k <= 10; ++k) {
    const int y = 40 + 40 * k;
    const std::string rpm = std::to_string(3 * (10 - k));
    const std::string hp = std::to_string(3 * (10 - k));
    // Right-aligned to end in column 47; left-aligned from column 594.
    EXPECT_EQ(text_mismatches(chart(), 48 - 8 * static_cast<int>(rpm.size()), y - 3, rpm, GREEN), 0)
        << "rpm " << rpm;
    EXPECT_EQ(text_mismatches(chart(), 594, y - 3, hp, YELLOW), 0) << "hp " << hp;
  }
}

TEST_F(WorkedChart, percent_labels_blank_their_block_inside_the_right_edge) {
  for (int k = 1; k <= 9; ++k) {
    const std::string label = std::to_string(10 * (10 - k)) + "%";
    EXPECT_EQ(text_mismatches(chart(), 546, 40 + 40 * k - 3, label, RED, 22, 7), 0) << label;
  }
  // None at the top or bottom division.
  for (int col = 546; col < 570; ++col) {
    for (int row : {37, 38, 39, 41, 42, 43, 44, 437, 438, 439, 441, 442, 443, 444}) {
      EXPECT_NE(at(col, row), RED) << col << "," << row;
    }
  }
}

TEST_F(WorkedChart, titles_carry_the_power_of_ten) {
  EXPECT_EQ(title_mismatches(chart(), 277, 470, "AMPS / 10", WHITE, true), 0);
  EXPECT_EQ(title_mismatches(chart(), 0, 197, "RPM * 100", GREEN, false), 0);
  EXPECT_EQ(title_mismatches(chart(), 297, 0, "IN*OZ", CYAN, true), 0);
  EXPECT_EQ(title_mismatches(chart(), 630, 197, "HP / 1000", YELLOW, false), 0);
}

TEST_F(WorkedChart, later_layers_cover_earlier_ones) {
  // The horsepower marker runs along row 157 into the block of "70%": the
  // block is blanked solid over it, while the dots show left of it.
  int dots_left = 0;
  for (int col = 520; col < 546; ++col) dots_left += at(col, 157) == YELLOW;
  EXPECT_GT(dots_left, 0);
  for (int col = 546; col <= 567; ++col) EXPECT_NE(at(col, 157), YELLOW) << col;

  // Inside the frame, away from the panel and the percent labels, every
  // pixel shows the last curve drawn over it: speed-current, speed-torque,
  // horsepower, efficiency.
  const pmdc::MotorState motor = worked_motor();
  const pmdc::CHARTCONTEXT context = pmdc::make_chart_context(motor);
  ChartBench alone[4];
  for (ChartBench& b : alone) {
    b.open();
    b.raster.SETPIXELCOLOR(0);
    b.raster.ERASEDISPLAY();
  }
  pmdc::DRAWSCALEDRPM(context, alone[0].raster, motor, GREEN);
  pmdc::DRAWSCALEDINOZ(context, alone[1].raster, motor, CYAN);
  pmdc::DRAWSCALEDHP(context, alone[2].raster, motor, YELLOW);
  pmdc::DRAWSCALEDEFF(context, alone[3].raster, motor, RED);
  int covered[4][4] = {};  // [lower][upper]: pixels two curves share
  int wrong = 0;
  for (int y = 41; y < 440; ++y) {
    for (int x = 61; x < 546; ++x) {
      if (x >= 450 && x <= 537 && y >= 50 && y <= 132) continue;
      int expected = BLACK;
      int last = -1;
      for (int k = 0; k < 4; ++k) {
        const int c = alone[k].adapter.pixel(x, y);
        if (c == BLACK) continue;
        if (last >= 0) ++covered[last][k];
        expected = c;
        last = k;
      }
      if (at(x, y) != expected && wrong++ < 5) {
        ADD_FAILURE() << x << "," << y << " shows " << at(x, y) << ", not " << expected;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  // The worked chart has crossings to show it: horsepower over both speed
  // lines, efficiency over horsepower and over both speed lines.
  EXPECT_GT(covered[0][2] + covered[1][2], 0);
  EXPECT_GT(covered[2][3], 0);
  EXPECT_GT(covered[0][3] + covered[1][3], 0);
}

TEST(ChartLayers, panel_is_blanked_and_rewritten_over_a_marker_under_it) {
  // Little friction: the efficiency marker runs along row 82, through the
  // "Kt" line of the panel (rows 80 to 86).
  ChartBench bench;
  bench.draw(motor_with(12, 5, 0.12, 0, 2));
  int dots = 0;
  for (int col = 100; col < 440; ++col) dots += bench.adapter.pixel(col, 82) == RED;
  EXPECT_GT(dots, 0) << "the marker does not run along row 82";
  EXPECT_EQ(text_mismatches(bench.adapter, 450, 80, "Kt 6.76E+00", WHITE, 87, 7), 0);
  for (int col = 450; col <= 536; ++col) EXPECT_NE(bench.adapter.pixel(col, 82), RED) << col;
}

TEST(ChartPalette, loads_the_chart_colours_into_the_adapter) {
  ChartBench bench;
  bench.open();
  const struct {
    int attribute;
    pmdc::vga::Rgb6 rgb;
  } colours[16] = {
      {0, {0, 0, 0}},    {1, {16, 0, 0}},   {2, {0, 16, 0}},   {3, {0, 0, 16}},
      {4, {0, 16, 16}},  {5, {16, 0, 16}},  {6, {16, 16, 0}},  {7, {16, 8, 0}},
      {16, {63, 0, 0}},  {17, {0, 63, 0}},  {18, {0, 0, 63}},  {19, {0, 63, 63}},
      {20, {63, 0, 63}}, {21, {63, 63, 0}}, {22, {63, 32, 0}}, {23, {63, 63, 63}},
  };
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(bench.adapter.attribute_palette(c), colours[c].attribute) << c;
    const pmdc::vga::Rgb6 shown = bench.adapter.dac(colours[c].attribute);
    EXPECT_EQ(shown.r, colours[c].rgb.r) << c;
    EXPECT_EQ(shown.g, colours[c].rgb.g) << c;
    EXPECT_EQ(shown.b, colours[c].rgb.b) << c;
    // DAC entries 0..15 take all sixteen triples.
    EXPECT_EQ(bench.adapter.dac(c).g, colours[c].rgb.g) << c;
  }
  EXPECT_EQ(bench.adapter.overscan(), 0);
  const pmdc::vga::Rgb8 red = bench.adapter.shown_color(8);
  EXPECT_EQ(red.r, 255);
  EXPECT_EQ(red.g, 0);
  EXPECT_EQ(red.b, 0);
  EXPECT_EQ(bench.raster.pixel_function(), pmdc::GRAPHICS::FUNCTIONREP);
  EXPECT_EQ(bench.raster.bit_pattern(), 0xFFFF);
  EXPECT_EQ(bench.raster.pixel_color(), 7);
}

class NoDisplay final : public pmdc::GraphicsModeListener {
 public:
  bool entering_graphics() override { return false; }
  void left_graphics() override {}
};

TEST(ChartPalette, a_mode_that_cannot_be_shown_is_refused_before_the_palette) {
  pmdc::vga::Adapter adapter;
  NoDisplay no_display;
  pmdc::Bgi bgi(adapter, &no_display);
  pmdc::GRAPHICS::Raster raster(adapter);
  EXPECT_FALSE(pmdc::RESETDISPLAYPARAMETERS(bgi, raster));
  EXPECT_NE(adapter.attribute_palette(8), 16) << "palette loaded after the failure";
}

TEST(SampledCurve, a_range_under_half_a_column_is_one_segment) {
  const pmdc::MotorState motor = worked_motor();
  pmdc::CHARTCONTEXT context = pmdc::make_chart_context(motor);
  context.STEPS = 0;
  EXPECT_EQ(pmdc::CURRENT(context, motor, 0), motor.MINAMPS);
  EXPECT_EQ(pmdc::CURRENT(context, motor, 1), motor.MAXAMPS);
  ChartBench bench;
  bench.open();
  bench.raster.SETPIXELCOLOR(0);
  bench.raster.ERASEDISPLAY();
  pmdc::DRAWSCALEDHP(context, bench.raster, motor, YELLOW);
  // No-load (column 91) to stall (column 460) current, both at zero power.
  EXPECT_EQ(bench.adapter.pixel(91, 440), YELLOW);
  EXPECT_EQ(bench.adapter.pixel(300, 440), YELLOW);
  EXPECT_EQ(bench.adapter.pixel(460, 440), YELLOW);
  EXPECT_EQ(bench.adapter.pixel(90, 440), BLACK);
  EXPECT_EQ(bench.adapter.pixel(300, 300), BLACK);
}

struct EdgeMotor {
  const char* name;
  double VS, KE, FS, FD, RC;
  int speed_top_y;       // where the speed-current line leaves the left edge
  int green_x, green_y;  // a pixel of that line near its start
  const char* panel_vs;
  std::string torque_title;
};

TEST(EdgeMotors, draw_a_readable_chart_and_return) {
  // The scaled motors are the worked one with currents and torques scaled by
  // 1e-20, 1e20 and 1e100: the same picture with other powers of ten.
  const EdgeMotor cases[] = {
      // FS = KT VS / RC exactly: no stall torque, the torque axis counts tenths.
      {"stall_torque_zero", 1, 2 / 1.3524, 2, 0.5, 1, 54, 62, 56, "Vs 1.00E+00", "IN*OZ / 10"},
      {"no_friction", 12, 5, 0, 0, 2, 120, 300, 312, "Vs 1.20E+01", "IN*OZ"},
      {"tiny", 12e-20, 5e-20, 2e-40, 5e-41, 2, 120, 62, 122, "Vs 1.20E-19",
       "IN*OZ / 1" + std::string(40, '0')},
      {"huge", 12e20, 5e20, 2e40, 5e40, 2, 120, 62, 122, "Vs 1.20E+21",
       "IN*OZ * 1" + std::string(40, '0')},
      // Far too many zeros for the screen: the power is written out.
      {"three_digit_exponents", 12e100, 5e100, 2e200, 5e199, 2, 120, 62, 122, "Vs 1.20E+101",
       "IN*OZ * 1E200"},
  };
  for (const EdgeMotor& c : cases) {
    SCOPED_TRACE(c.name);
    pmdc::MotorState motor;
    ChartBench bench;
    try {
      motor = motor_with(c.VS, c.KE, c.FS, c.FD, c.RC);
      bench.draw(motor);
    } catch (const pmdc::ProgramStop& stop) {
      ADD_FAILURE() << "stopped with code " << stop.code;
      continue;
    }
    const auto& a = bench.adapter;
    EXPECT_EQ(a.pixel(60, 40), WHITE);
    EXPECT_EQ(a.pixel(580, 440), WHITE);
    EXPECT_EQ(a.pixel(60, c.speed_top_y), WHITE);
    EXPECT_EQ(a.pixel(460, 440), WHITE);
    EXPECT_EQ(a.pixel(c.green_x, c.green_y), GREEN);
    EXPECT_EQ(text_mismatches(a, 450, 50, c.panel_vs, WHITE), 0);
    const int title_x = 322 - 5 * static_cast<int>(c.torque_title.size());
    EXPECT_EQ(title_mismatches(a, title_x, 0, c.torque_title, CYAN, true), 0);
  }
}

TEST(EdgeMotors, without_friction_the_power_peak_is_midway) {
  const pmdc::MotorState motor = motor_with(12, 5, 0, 0, 2);
  ChartBench bench;
  bench.draw(motor);
  // AMPHP 3 A at column 260, MAXHP 0.0241 of 0.03 HP on row 118; the rise
  // of 323 pixels leaves the dots three steps on.
  const PixelCase cases[] = {
      {"peak_marker_rise", 260, 300, YELLOW}, {"run_gap", 400, 118, BLACK},
      {"run_dot", 401, 118, YELLOW},          {"run_dot_second", 402, 118, YELLOW},
      {"run_gap_after", 403, 118, BLACK},     {"run_end_under_frame", 580, 118, WHITE},
  };
  for (const PixelCase& c : cases) EXPECT_EQ(bench.adapter.pixel(c.x, c.y), c.colour) << c.name;
}

TEST_F(WorkedChart, matches_the_golden_picture) {
  const std::string golden = pmdc::testing::source_path("tests/chart/golden/worked_chart.png");
  if (!std::filesystem::exists(golden)) {
    const pmdc::Status written = pmdc::write_screenshot_png(chart(), golden);
    FAIL() << (!written ? written.error()
                        : "no golden picture yet; wrote " + golden + ": look at it and commit it");
  }
  const pmdc::testing::RgbPng png = pmdc::testing::decode_rgb_png(golden);
  ASSERT_EQ(png.width, 640u);
  ASSERT_EQ(png.height, 480u);
  const std::vector<std::uint8_t>& rgb = png.rgb;
  int differing = 0;
  std::string first;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const pmdc::vga::Rgb8 c = chart().shown_color(chart().pixel(x, y));
      const std::uint8_t* g = &rgb[3 * (640 * y + x)];
      if (g[0] != c.r || g[1] != c.g || g[2] != c.b) {
        if (differing++ == 0) first = std::to_string(x) + "," + std::to_string(y);
      }
    }
  }
  EXPECT_EQ(differing, 0) << "first differing pixel at " << first;
}

}  // namespace
