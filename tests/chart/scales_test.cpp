// Axis scales, the sampling step count and the real-to-word conversion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "chart/chart_context.h"

namespace {

using pmdc::CHARTCONTEXT;

struct ScaleCase {
  const char* name;
  bool horizontal;
  double maximum;
  std::uint16_t mantissa;
  std::int16_t exponent;
  double full_scale;
};

const ScaleCase kScales[] = {
    {"amps_5", true, 5, 5, -1, 6.5},
    {"amps_9_5", true, 9.5, 10, -1, 13},
    {"amps_12", true, 12, 1, 0, 13},
    {"amps_12_9_stays_at_one", true, 12.9, 1, 0, 13},
    {"amps_13_is_above_the_extended_1_3", true, 13, 2, 0, 26},
    {"amps_1_3", true, 1.3, 2, -1, 2.6},
    {"amps_130", true, 130, 2, 1, 260},
    {"amps_exactly_10", true, 10, 1, 0, 13},
    {"amps_exactly_1", true, 1, 1, -1, 1.3},
    {"amps_worked_chart", true, 6, 6, -1, 7.8},
    {"torque_worked_chart", true, 38.572, 4, 0, 52},
    {"rpm_1000_reaches_the_top", false, 1000, 1, 2, 1000},
    {"rpm_3000", false, 3000, 3, 2, 3000},
    {"rpm_3001", false, 3001, 4, 2, 4000},
    {"rpm_a_hair_above_3000", false, 3000.0001, 3, 2, 3000},
    {"rpm_worked_chart", false, 2400, 3, 2, 3000},
    {"hp_0_5", false, 0.5, 5, -2, 0.5},
    {"hp_worked_chart", false, 0.0211921, 3, -3, 0.03},
    {"hp_9_99", false, 9.99, 10, -1, 10},
    {"tiny_current", true, 3.7e-300, 4, -301, 5.2e-300},
    {"huge_speed", false, 2.2e300, 3, 299, 3e300},
};

TEST(AxisScale, rounds_the_maximum_up_to_whole_divisions) {
  for (const ScaleCase& c : kScales) {
    std::uint16_t M = 0;
    std::int16_t E = 0;
    const double full =
        c.horizontal ? pmdc::SCALEHORZ(c.maximum, M, E) : pmdc::SCALEVERT(c.maximum, M, E);
    EXPECT_EQ(M, c.mantissa) << c.name;
    EXPECT_EQ(E, c.exponent) << c.name;
    EXPECT_NEAR(full, c.full_scale, c.full_scale * 1e-15) << c.name;
  }
}

TEST(AxisScale, normalisation_keeps_the_value_and_exponent_together) {
  const struct {
    const char* name;
    double input, n;
    std::int16_t e;
  } cases[] = {
      {"one", 1, 1, -1},      {"below_one", 0.05, 5, -3},         {"ten", 10, 1, 0},
      {"2400", 2400, 2.4, 2}, {"denormal", 4.9e-324, 4.94, -325}, {"largest", 1.7e308, 1.7, 307},
  };
  for (const auto& c : cases) {
    double N = c.input;
    std::int16_t E = 0;
    pmdc::SCALENUMBER(N, E);
    EXPECT_EQ(E, c.e) << c.name;
    EXPECT_NEAR(N, c.n, 0.01) << c.name;
    EXPECT_GE(N, 1) << c.name;
    EXPECT_LT(N, 10) << c.name;
  }
}

TEST(AxisScale, values_without_a_decimal_exponent_scale_as_one_or_the_largest_double) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A stall torque of exactly 0 gets the axis a value of 1 would get.
  for (double v : {0.0, -0.0, -3.0, nan}) {
    std::uint16_t M = 0;
    std::int16_t E = 0;
    EXPECT_DOUBLE_EQ(pmdc::SCALEHORZ(v, M, E), 1.3) << v;
    EXPECT_EQ(M, 1) << v;
    EXPECT_EQ(E, -1) << v;
    EXPECT_DOUBLE_EQ(pmdc::SCALEVERT(v, M, E), 1.0) << v;
  }
  double N = inf;
  std::int16_t E = 0;
  pmdc::SCALENUMBER(N, E);
  EXPECT_EQ(E, 307);
  EXPECT_TRUE(std::isfinite(N));
}

pmdc::MotorState envelope(double min_amps, double max_amps) {
  pmdc::MotorState m;
  m.MINAMPS = min_amps;
  m.MAXAMPS = max_amps;
  m.MAXRPM = 2400;
  m.MAXINOZ = 38.572;
  m.MAXHP = 0.0211921;
  return m;
}

TEST(ChartContext, steps_count_the_pixel_columns_of_the_current_range) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    double min_amps, max_amps;
    std::uint16_t steps;
  } cases[] = {
      {"half_to_five", 0.5, 5, 360},
      {"quarter_to_five", 0.25, 5, 380},
      {"worked_chart", 0.459638, 6, 369},
      // A 13 A axis: 1/40 A per column, so these ranges end on exact halves.
      {"two_and_a_half_columns_round_down_to_even", 9.9375, 10, 2},
      {"seven_and_a_half_columns_round_up_to_even", 9.8125, 10, 8},
      {"no_range", 1, 1, 0},
      {"whole_axis", 0, 10, 400},
      {"range_below_zero", 7, 6, 0},
      {"nan_range", nan, 6, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pmdc::make_chart_context(envelope(c.min_amps, c.max_amps)).STEPS, c.steps) << c.name;
  }
}

TEST(ChartContext, holds_the_fixed_geometry_and_the_four_worked_scales) {
  const CHARTCONTEXT c = pmdc::make_chart_context(envelope(0.459638, 6));
  EXPECT_EQ(c.RANGEX, 65);
  EXPECT_EQ(c.RANGEY, 50);
  EXPECT_EQ(c.MINX, 60);
  EXPECT_EQ(c.MAXX, 580);
  EXPECT_EQ(c.MINY, 40);
  EXPECT_EQ(c.MAXY, 440);
  EXPECT_EQ(c.MAXX - c.MINX, c.RANGEX * pmdc::STEP);
  EXPECT_EQ(c.MAXY - c.MINY, c.RANGEY * pmdc::STEP);
  EXPECT_EQ(c.MAN1, 6);
  EXPECT_EQ(c.EXP1, -1);
  EXPECT_EQ(c.MAN2, 3);
  EXPECT_EQ(c.EXP2, 2);
  EXPECT_EQ(c.MAN3, 4);
  EXPECT_EQ(c.EXP3, 0);
  EXPECT_EQ(c.MAN4, 3);
  EXPECT_EQ(c.EXP4, -3);
  EXPECT_DOUBLE_EQ(c.SCALEAMPS, 7.8);
  EXPECT_DOUBLE_EQ(c.SCALERPM, 3000);
  EXPECT_DOUBLE_EQ(c.SCALEINOZ, 52);
  EXPECT_DOUBLE_EQ(c.SCALEHP, 0.03);
}

TEST(RoundToWord, rounds_ties_to_even_and_wraps_like_a_word) {
  const struct {
    long double value;
    std::uint16_t word;
  } cases[] = {
      {0.5L, 0},
      {1.5L, 2},
      {2.5L, 2},
      {2.4999L, 2},
      {399.5L, 400},
      {-0.4L, 0},
      {-1.0L, 65535},
      {-2.5L, 65534},
      {65536.0L, 0},
      {65537.6L, 2},
      {1e30L, 0},
      {std::nanl(""), 0},
      {HUGE_VALL, 0},
      // Either side of 2^62, where the whole number stops fitting a 64-bit integer.
      {0x1p62L - 0.5L, 0},
      {0x1p62L - 1.5L, 65534},
      {-(0x1p62L - 1.5L), 2},
      {0x1p62L + 65537.0L, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(pmdc::round_to_word(c.value), c.word) << c.value;
}

}  // namespace
