// Operating points against closed forms worked out by hand, exactly in
// rationals, with 2 pi and the square root to 60 digits (python3, fractions
// and mpmath), from the model's relations at a current I:
//   n = 1000*(VS - I*RC)/KE, T = KT*I - (FS + FD*n/1000),
//   P = 2 pi*T*n/6336000 HP, efficiency = 745.7*P/(VS*I);
// at a torque T the current is (KE*(T + FS) + FD*VS)/(KE*KT + FD*RC), at a
// speed n it is (VS - KE*n/1000)/RC. Then the SI factors from their
// definitions, and the loads the envelope refuses.
#include "motor/operating_point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "motor/envelope.h"
#include "motor/units.h"
#include "tests/support/worked_motor.h"

namespace pmdc {
namespace {

struct Parameters {
  double VS, KE, KT, FS, FD, RC;
};

MotorState enveloped(const Parameters& p) {
  MotorState m = testing::motor_with_constants(p.VS, p.KE, p.KT, p.FS, p.FD, p.RC);
  compute_envelope(m);
  return m;
}

const Parameters EXAMPLE{12, 5, 6.762, 2, 0.5, 2};
const Parameters FRICTIONLESS{12, 5, 6.762, 0, 0, 2};
// KE = 2 / 1.3524: the static friction takes the whole stall torque.
const Parameters ZERO_STALL_TORQUE{1, 1.4788524105294292, 2, 2, 0.5, 1};

// Relative, with a floor for values that are zero up to rounding.
void expect_close(double actual, double expected, const char* what) {
  EXPECT_NEAR(actual, expected, 1e-13 * std::fabs(expected) + 1e-13) << what;
}

struct Expected {
  double AMPS, RPM, INOZ, HP, EFF;
};

const struct {
  const char* name;
  Parameters motor;
  Load load;
  double value;
  Expected point;
} point_cases[] = {
    {"example_at_3_A",
     EXAMPLE,
     Load::current,
     3,
     {3, 1200, 17.686, 0.021046290784617076976, 0.43595052883580428613}},
    // I = 116 / 34.81 = 11600 / 3481.
    {"example_at_20_inoz",
     EXAMPLE,
     Load::torque,
     20,
     {3.3323757540936512496, 1067.0496983625395001, 20, 0.021163102862316659857,
      0.39464651670416095733}},
    {"example_at_1000_rpm",
     EXAMPLE,
     Load::speed,
     1000,
     {3.5, 1000, 21.167, 0.020990559248274985315, 0.37268238170092039404}},
    {"example_no_load_by_torque",
     EXAMPLE,
     Load::torque,
     0,
     {0.45963803504740017236, 2216.1447859810399311, 0, 0, 0}},
    {"example_stall_by_speed", EXAMPLE, Load::speed, 0, {6, 0, 38.572, 0, 0}},
    {"example_stall_by_current", EXAMPLE, Load::current, 6, {6, 0, 38.572, 0, 0}},
    // With no friction the no-load point is at zero current, where the
    // efficiency is 0 by definition.
    {"frictionless_no_load", FRICTIONLESS, Load::torque, 0, {0, 2400, 0, 0, 0}},
    {"frictionless_half_stall",
     FRICTIONLESS,
     Load::current,
     3,
     {3, 1200, 20.286, 0.024140283549516115771, 0.50003915119094909807}},
    {"zero_stall_torque_only_point", ZERO_STALL_TORQUE, Load::torque, 0, {1, 0, 0, 0, 0}},
};

TEST(OperatingPoint, matches_the_closed_forms_at_each_kind_of_load) {
  for (const auto& c : point_cases) {
    SCOPED_TRACE(c.name);
    const MotorState m = enveloped(c.motor);
    const std::optional<OperatingPoint> p = operating_point_at(m, c.load, c.value);
    ASSERT_TRUE(p);
    expect_close(p->AMPS, c.point.AMPS, "current");
    expect_close(p->RPM, c.point.RPM, "speed");
    expect_close(p->INOZ, c.point.INOZ, "torque");
    expect_close(p->HP, c.point.HP, "power");
    expect_close(p->EFF, c.point.EFF, "efficiency");
    expect_close(p->INPUT_WATTS, c.motor.VS * c.point.AMPS, "input power");
    // Output watts over input watts is the efficiency, whatever the load.
    if (p->AMPS > 0) expect_close(watts_from_hp(p->HP) / p->INPUT_WATTS, p->EFF, "W / W");
  }
}

const struct {
  const char* name;
  Parameters motor;
  Load load;
  double value;
} outside_cases[] = {
    {"below_no_load_current", EXAMPLE, Load::current, 0.45},
    {"beyond_stall_current", EXAMPLE, Load::current, 6.000001},
    {"negative_torque", EXAMPLE, Load::torque, -0.001},
    {"beyond_stall_torque", EXAMPLE, Load::torque, 38.573},
    {"above_no_load_speed", EXAMPLE, Load::speed, 2216.15},
    {"negative_speed", EXAMPLE, Load::speed, -1},
    {"any_current_but_one", ZERO_STALL_TORQUE, Load::current, 0.999},
    {"any_torque_but_zero", ZERO_STALL_TORQUE, Load::torque, 1e-9},
};

TEST(OperatingPoint, loads_outside_the_envelope_give_no_point) {
  for (const auto& c : outside_cases) {
    EXPECT_FALSE(operating_point_at(enveloped(c.motor), c.load, c.value)) << c.name;
  }
}

TEST(Units, inch_ounce_is_ounce_force_times_inch_exactly) {
  // 0.028349523125 kg * 9.80665 m/s^2 * 0.0254 m, in units of 1e-21 N*m.
  const std::uint64_t product = 28349523125ULL * 980665ULL * 254ULL;
  EXPECT_EQ(product, 7061551814226043750ULL);
  // Both are exact in extended precision, so the quotient is the constant
  // rounded once.
  EXPECT_EQ(NM_PER_INOZ, static_cast<long double>(product) / 1e21L);
  expect_close(mnm_from_inoz(38.572), 272.37817657832695952, "stall torque mN*m");
}

TEST(Units, constants_in_si_match_their_definitions) {
  // 5 V per 1000 rev/min: 5 V per 1000 * 2 pi / 60 rad/s.
  expect_close(volt_seconds_per_radian(5), 0.047746482927568600731, "KE V*s/rad");
  expect_close(rpm_per_volt(5), 200, "KE rpm/V");
  expect_close(mnm_from_inoz(6.762), 47.750213367796507837, "KT mN*m/A");
  expect_close(mnm_per_radian_per_second(0.5), 0.033716426314008487715, "FD mN*m/(rad/s)");
  expect_close(watts_from_hp(0.021192148913325699227), 15.802985444666973914, "W");
}

}  // namespace
}  // namespace pmdc
