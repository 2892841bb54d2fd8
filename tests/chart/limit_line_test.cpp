// The continuous limit on the chart of the worked motor (current axis 13
// divisions of 0.6 A, so 7.8 A across the 520 columns from x = 60). The
// winding (2 ohm at 25 C, copper 0.0039 /K, maximum 125 C in air at 25 C)
// is given the thermal resistance that puts the limit at a chosen current:
// Rth = 100 K / (I^2 * R(125 C)). The line must stand in the column the test
// works out, the label beside it, and every other pixel be the plain chart's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "tests/chart/chart_bench.h"

namespace {

using pmdc::chart_test::ChartBench;
using pmdc::chart_test::worked_motor;

constexpr std::uint8_t MAGENTA = 12;
constexpr int MINX = 60, MINY = 40, MAXY = 440;

pmdc::MotorState with_limit_at(double AMPS) {
  pmdc::MotorState m = worked_motor();
  const long double hot = 2 * (1 + 0.0039L * 100);
  m.thermal = pmdc::ThermalLimit{
      125, static_cast<double>(100 / (static_cast<long double>(AMPS) * AMPS * hot)), 25, {}};
  return m;
}

struct Drawn {
  ChartBench plain, limited;
};

TEST(LimitLine, stands_at_the_continuous_current_and_changes_nothing_else) {
  const struct {
    const char* name;
    double AMPS;
    int column;      // 60 + AMPS * 520 / 7.8, rounded
    int label_left;  // 3 right of the line, or 3 + 32 left where the frame ends
  } cases[] = {
      {"middle", 3, 260, 263},
      {"near_the_right_edge", 7.7, 573, 538},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(std::lround(MINX + c.AMPS * 520 / 7.8), c.column);
    const auto drawn = std::make_unique<Drawn>();
    drawn->plain.draw(worked_motor());
    drawn->limited.draw(with_limit_at(c.AMPS));
    const int label_top = MAXY - 11;
    // The label as the font writes it alone on a black screen.
    ChartBench text;
    text.open();
    text.raster.SETPIXELCOLOR(0);
    text.raster.ERASEDISPLAY();
    text.bgi.SetColor(MAGENTA);
    text.bgi.OutTextXY(static_cast<std::int16_t>(c.label_left),
                       static_cast<std::int16_t>(label_top), "CONT");
    int on_line = 0, elsewhere = 0, label_wrong = 0;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        const int before = drawn->plain.adapter.pixel(x, y);
        const int after = drawn->limited.adapter.pixel(x, y);
        const bool in_label =
            x >= c.label_left && x < c.label_left + 32 && y >= label_top && y < label_top + 8;
        if (in_label && text.adapter.pixel(x, y) == MAGENTA) {
          label_wrong += after != MAGENTA;
        } else if (after != before) {
          const bool line_pixel = x == c.column && y >= MINY && y <= MAXY && after == MAGENTA;
          (line_pixel ? on_line : elsewhere) += 1;
        }
        EXPECT_NE(before, MAGENTA) << "the plain chart uses the line's colour at " << x << "," << y;
      }
    }
    EXPECT_EQ(elsewhere, 0);
    EXPECT_EQ(label_wrong, 0);
    // A dotted line, two pixels on and two off, over the 401 rows of the
    // plot less what the curves and labels draw over it.
    EXPECT_GT(on_line, 150);
    EXPECT_LE(on_line, 201);
  }
}

TEST(LimitLine, a_limit_beyond_the_current_axis_draws_nothing) {
  const auto drawn = std::make_unique<Drawn>();
  drawn->plain.draw(worked_motor());
  drawn->limited.draw(with_limit_at(7.9));
  int differing = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      differing += drawn->plain.adapter.pixel(x, y) != drawn->limited.adapter.pixel(x, y);
    }
  }
  EXPECT_EQ(differing, 0);
}

}  // namespace
