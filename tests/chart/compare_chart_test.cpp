// The comparison chart: its common scales, each motor's lines where the
// closed forms put them and ending at the stall torque, the torque marker
// with each motor's crossing, the legend, and at most seven motors.
#include "chart/compare_chart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "motor/envelope.h"
#include "tests/chart/chart_bench.h"
#include "tests/support/worked_motor.h"

namespace pmdc {
namespace {

using chart_test::ChartBench;
using chart_test::motor_with;

// a: the worked motor, stall 38.572 In*Oz, 2400 RPM at zero current.
// c: 12 V, KE 10, FS 2, FD 0.5, RC 1: stall 13.524 * 12 - 2 = 160.288 In*Oz,
// 1200 RPM. The largest torque is c's, the largest speed a's: torque
// 160.288 = 1.60288 * 10^(1 + 1), rounded up to 13 divisions of 2 * 10^1 =
// 260; speed 2400 = 2.4 * 10^(2 + 1), to 10 divisions of 3 * 10^2 = 3000.
const MotorState A = motor_with(12, 5, 2, 0.5, 2);
const MotorState C = motor_with(12, 10, 2, 0.5, 1);
constexpr double FULL_TORQUE = 260, FULL_SPEED = 3000;
constexpr int MINX = 60, MAXX = 580, MINY = 40, MAXY = 440;

int x_of(long double INOZ) {
  return MINX +
         static_cast<int>(std::lround(static_cast<double>(INOZ * (MAXX - MINX) / FULL_TORQUE)));
}
int y_of(long double value, long double full_scale) {
  return MAXY -
         static_cast<int>(std::lround(static_cast<double>(value * (MAXY - MINY) / full_scale)));
}

// The motor's point at a torque, by the model's relations solved by hand:
// I = (KE (T + FS) + FD VS) / (KE KT + FD RC), n = 1000 (VS - I RC) / KE,
// efficiency = 745.7 W/HP * 2 pi T n / 6336000 In*Oz/min/HP / (VS I).
struct Point {
  long double amps, rpm, efficiency;
};
Point point_at(const MotorState& m, long double T) {
  const long double I = (m.KE * (T + m.FS) + m.FD * m.VS) / (m.KE * m.KT + m.FD * m.RC);
  const long double n = 1000 * (m.VS - I * m.RC) / m.KE;
  const long double pi = 3.14159265358979323846L;
  return {I, n, 745.7L * 2 * pi * T * n / 6336000 / (m.VS * I)};
}

// Somewhere in the block around (x, y), 1 pixel each way.
bool near(const vga::Adapter& chart, int x, int y, std::uint8_t colour) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (chart.pixel(x + dx, y + dy) == colour) return true;
    }
  }
  return false;
}

// The text's glyphs, as the library writes them alone, somewhere with
// their top left corner in the region.
bool shows_text(const vga::Adapter& chart, const std::string& text, std::uint8_t colour, int x0,
                int y0, int x1, int y1) {
  ChartBench reference;
  reference.open();
  reference.bgi.SetColor(colour);
  reference.bgi.OutTextXY(0, 0, text);
  const int w = 8 * static_cast<int>(text.size());
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      bool all = true;
      for (int row = 0; row < 8 && all; ++row) {
        for (int col = 0; col < w && all; ++col) {
          if (reference.adapter.pixel(col, row) != 0) all = chart.pixel(x + col, y + row) == colour;
        }
      }
      if (all) return true;
    }
  }
  return false;
}

struct Drawn {
  explicit Drawn(const std::vector<ChartedMotor>& motors,
                 const std::vector<TorqueMarker>& markers = {}) {
    bench.open();
    draw_comparison_chart(bench.bgi, bench.raster, motors, markers);
  }
  ChartBench bench;
};

TEST(CompareChart, the_scales_are_the_single_chart_s_for_the_largest_torque_and_speed) {
  const CHARTCONTEXT c = comparison_context({{&A, "a"}, {&C, "c"}});
  EXPECT_EQ(c.SCALEINOZ, FULL_TORQUE);
  EXPECT_EQ(c.MAN3, 2);
  EXPECT_EQ(c.EXP3, 1);
  EXPECT_EQ(c.SCALERPM, FULL_SPEED);
  EXPECT_EQ(c.MAN2, 3);
  EXPECT_EQ(c.EXP2, 2);
  EXPECT_EQ(torque_under_column(c, MINX), 0.0);
  EXPECT_EQ(torque_under_column(c, MAXX), FULL_TORQUE);
  EXPECT_EQ(torque_under_column(c, MINX + 40), 20.0);
  EXPECT_EQ(torque_under_column(c, MINX - 1), std::nullopt);
  EXPECT_EQ(torque_under_column(c, MAXX + 1), std::nullopt);
}

TEST(CompareChart, each_speed_line_runs_from_its_no_load_speed_to_its_stall_torque_and_ends) {
  const Drawn drawn({{&A, "a"}, {&C, "c"}});
  const vga::Adapter& chart = drawn.bench.adapter;
  const struct {
    const MotorState& m;
    std::uint8_t colour;
  } cases[] = {{A, MOTOR_COLOURS[0]}, {C, MOTOR_COLOURS[1]}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.colour));
    const long double stall = c.m.KT * c.m.VS / c.m.RC - c.m.FS;
    const long double no_load =
        1000 * (c.m.KT * c.m.VS - c.m.RC * c.m.FS) / (c.m.RC * c.m.FD + c.m.KT * c.m.KE);
    for (const long double f : {0.1L, 0.5L, 0.9L}) {
      EXPECT_TRUE(near(chart, x_of(f * stall), y_of((1 - f) * no_load, FULL_SPEED), c.colour)) << f;
    }
    // Nothing of the motor's colour right of its stall torque, under the legend.
    int beyond = 0;
    for (int y = 150; y < MAXY; ++y) {
      for (int x = x_of(stall) + 2; x < MAXX; ++x) beyond += chart.pixel(x, y) == c.colour;
    }
    EXPECT_EQ(beyond, 0);
  }
}

TEST(CompareChart, a_torque_marker_crosses_each_motor_where_its_point_lies) {
  const Drawn drawn({{&A, "a"}, {&C, "c"}}, {{10, "torque=10"}, {100, "torque=100"}});
  const vga::Adapter& chart = drawn.bench.adapter;
  for (const double T : {10.0, 100.0}) {
    SCOPED_TRACE(T);
    const int x = x_of(T);
    // The dotted line up the column.
    int white = 0;
    for (int y = MINY + 1; y < MAXY; ++y) white += chart.pixel(x, y) == 15;
    EXPECT_GT(white, (MAXY - MINY) / 3);
    // A square around each crossing: a's at 10 only (it stalls at 38.572).
    const struct {
      const MotorState& m;
      std::uint8_t colour;
      bool crosses;
    } cases[] = {{A, MOTOR_COLOURS[0], T < 38.572}, {C, MOTOR_COLOURS[1], true}};
    for (const auto& c : cases) {
      const Point p = point_at(c.m, T);
      for (const int y : {y_of(p.rpm, FULL_SPEED), y_of(p.efficiency, 1)}) {
        EXPECT_EQ(chart.pixel(x - 2, y - 2) == c.colour && chart.pixel(x + 2, y + 2) == c.colour,
                  c.crosses)
            << y;
      }
    }
  }
  EXPECT_TRUE(shows_text(chart, "torque=10", 15, 0, 0, 640, MINY));
}

TEST(CompareChart, a_continuous_limit_is_a_bar_across_the_speed_line) {
  // The example motor at 48 V, RC 5, whose winding reaches its maximum at
  // 2 A and 7100 RPM: torque 6.762 * 2 - 2 - 0.5 * 7.1 = 7.974 In*Oz. Alone
  // on the chart: stall 6.762 * 48 / 5 - 2 = 62.9152 In*Oz, so 13 * 7 = 91
  // across; 9600 RPM at zero current, so 10 * 10 * 100 = 10000 down.
  MotorState m = testing::motor_with_constants(48, 5, 6.762, 2, 0.5, 5);
  compute_envelope(m);
  const long double T = 7.974L;
  const Drawn drawn({{&m, "hot", static_cast<double>(T)}});
  const vga::Adapter& chart = drawn.bench.adapter;
  const int x = MINX + static_cast<int>(std::lround(static_cast<double>(T * 520 / 91)));
  const long double speed = point_at(m, T).rpm;
  const int y = MAXY - static_cast<int>(std::lround(static_cast<double>(speed * 400 / 10000)));
  for (const int dy : {-5, -4, 4, 5}) {
    EXPECT_EQ(chart.pixel(x, y + dy), MOTOR_COLOURS[0]) << dy;
  }
  EXPECT_TRUE(shows_text(chart, "CONTINUOUS LIMIT", 15, 320, MINY, MAXX, 160));
  const Drawn without({{&m, "cold"}});
  EXPECT_NE(without.bench.adapter.pixel(x, y - 5), MOTOR_COLOURS[0]);
}

TEST(CompareChart, the_legend_names_seven_motors_in_their_colours_and_no_more) {
  std::vector<std::string> names;
  std::vector<ChartedMotor> motors;
  for (int i = 0; i < 8; ++i) names.push_back("motor-" + std::to_string(i + 1));
  for (int i = 0; i < 8; ++i) motors.push_back({&A, names[i]});
  const Drawn drawn(motors);
  const vga::Adapter& chart = drawn.bench.adapter;
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_TRUE(shows_text(chart, names[i], static_cast<std::uint8_t>(MOTOR_COLOURS[i]), 320, MINY,
                           MAXX, 160))
        << names[i];
  }
  EXPECT_FALSE(shows_text(chart, names[7], 15, 320, MINY, MAXX, 160));
  for (const std::uint8_t colour : MOTOR_COLOURS) {
    EXPECT_FALSE(shows_text(chart, names[7], colour, 320, MINY, MAXX, 160));
  }
}

}  // namespace
}  // namespace pmdc
