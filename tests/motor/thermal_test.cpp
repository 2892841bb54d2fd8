// The winding's heat against closed forms worked in the test in extended
// precision: a motor whose winding reaches its maximum at exactly 2 A
// (R 5 ohm at 25 C, copper 0.002 /K, 5 K/W: at 2 A and 150 C the resistance
// is 6.25 ohm and the losses 25 W, 125 K above 25 C), runaway where the
// feedback a * Rth * I^2 * R0 reaches 1 (I^2 = 20 A^2 here), and the loads
// whose current moves with the resistance.
#include "motor/thermal.h"

#include <gtest/gtest.h>

#include <cmath>

#include "motor/envelope.h"
#include "motor/gear.h"
#include "tests/support/worked_motor.h"

namespace pmdc {
namespace {

using X = long double;

MotorState hand_checked(double FD = 0.5, double magnet_per_K = 0) {
  MotorState m = testing::motor_with_constants(48, 5, 6.762, 2, FD, 5);
  m.winding.copper_per_K = 0.002;
  m.winding.magnet_per_K = magnet_per_K;
  m.thermal = ThermalLimit{150, 5, 25, std::nullopt};
  compute_envelope(m);
  return m;
}

void expect_close(double actual, long double expected, const char* what) {
  EXPECT_NEAR(actual, static_cast<double>(expected),
              1e-13 * std::fabs(static_cast<double>(expected)))
      << what;
}

TEST(ContinuousLimit, the_winding_reaches_its_maximum_at_the_chosen_current) {
  const std::optional<ContinuousLimit> limit = continuous_limit(hand_checked());
  ASSERT_TRUE(limit);
  expect_close(limit->thermal_AMPS, 2, "thermal current");
  expect_close(limit->AMPS, 2, "limit");
  expect_close(limit->winding_C, 150, "winding");
  expect_close(limit->resistance_ohm, 6.25, "hot resistance");
  // n = 1000 * (48 - 2 * 6.25) / 5, T = 6.762 * 2 - 2 - 0.5 * n / 1000.
  expect_close(limit->RPM, 7100, "speed");
  expect_close(limit->INOZ, 7.974L, "torque");
  EXPECT_FALSE(limit->beyond_stall);
  const std::optional<double> at_limit = steady_temperature_at_current(hand_checked(), 2);
  ASSERT_TRUE(at_limit);
  expect_close(*at_limit, 150, "steady at the limit");
}

TEST(ContinuousLimit, a_smaller_nominal_current_is_the_limit_with_its_own_temperature) {
  MotorState m = hand_checked();
  m.thermal->nominal_current_A = 1.5;
  const std::optional<ContinuousLimit> limit = continuous_limit(m);
  ASSERT_TRUE(limit);
  expect_close(limit->thermal_AMPS, 2, "thermal current");
  expect_close(limit->AMPS, 1.5, "limit");
  // Rise at 25 C: 5 * 2.25 * 5 = 56.25 K; fed back: / (1 - 0.002 * 56.25).
  const X T = 25 + 56.25L / (1 - 0.002L * 56.25L);
  expect_close(limit->winding_C, T, "winding");
  expect_close(limit->resistance_ohm, 5 * (1 + 0.002L * (T - 25)), "resistance");
  m.thermal->nominal_current_A = 3;  // above the thermal current: that one holds
  expect_close(continuous_limit(m)->AMPS, 2, "larger nominal current");
  EXPECT_FALSE(continuous_limit(testing::worked_motor()));
}

TEST(ContinuousLimit, a_limit_beyond_the_stall_current_is_the_stall_point) {
  MotorState m = hand_checked();
  m.VS = 10;  // hot stall current 10 / 6.25 = 1.6 A, below the limit of 2 A
  compute_envelope(m);
  const std::optional<ContinuousLimit> limit = continuous_limit(m);
  ASSERT_TRUE(limit);
  EXPECT_TRUE(limit->beyond_stall);
  EXPECT_EQ(limit->RPM, 0);
  expect_close(limit->INOZ, 6.762L * 1.6L - 2, "stall torque");
}

TEST(SteadyTemperature, closed_form_at_a_current_and_runaway_past_the_feedback) {
  const MotorState m = hand_checked();
  const struct {
    double AMPS;
    long double T;
  } cases[] = {{1, 25 + 25.0L / (1 - 0.002L * 25)}, {0, 25}, {4, 25 + 400.0L / (1 - 0.002L * 400)}};
  for (const auto& c : cases) {
    const std::optional<double> T = steady_temperature_at_current(m, c.AMPS);
    ASSERT_TRUE(T) << c.AMPS;
    expect_close(*T, c.T, "steady");
  }
  EXPECT_FALSE(steady_temperature_at_current(m, 4.5));  // 0.002 * 5 * 20.25 * 5 > 1
  EXPECT_FALSE(steady_temperature_at_current(m, std::sqrt(20.0)));
  const SteadyPoint runaway = steady_point_at(m, Load::current, 5);
  EXPECT_EQ(runaway.kind, SteadyPoint::Kind::runaway);
}

TEST(SteadyTemperature, a_motor_held_at_another_temperature_settles_the_same) {
  const MotorState cold = hand_checked(0.5, -0.0012);
  const MotorState hot = motor_at_temperature(cold, 100);
  expect_close(hot.RC, 5 * (1 + 0.002L * 75), "resistance at 100 C");
  expect_close(hot.KE, 5 * (1 - 0.0012L * 75), "KE at 100 C");
  expect_close(hot.KT, 6.762L * (1 - 0.0012L * 75), "KT at 100 C");
  expect_close(*steady_temperature_at_current(hot, 1.5), *steady_temperature_at_current(cold, 1.5),
               "steady");
  expect_close(continuous_limit(hot)->thermal_AMPS, 2, "limit");
}

TEST(SteadyPoint, at_a_torque_without_damping_the_current_stays_and_the_speed_falls) {
  const MotorState m = hand_checked(0);
  // I = (T + FS) / KT whatever the resistance.
  const X I = (8 + 2) / 6.762L;
  const X rise = 5 * I * I * 5;
  const X T = 25 + rise / (1 - 0.002L * rise);
  const SteadyPoint p = steady_point_at(m, Load::torque, 8);
  ASSERT_EQ(p.kind, SteadyPoint::Kind::steady);
  EXPECT_NEAR(p.winding_C, static_cast<double>(T), 1e-11);
  const X R = 5 * (1 + 0.002L * (T - 25));
  expect_close(p.resistance_ohm, R, "resistance");
  EXPECT_NEAR(p.point.AMPS, static_cast<double>(I), 1e-13);
  EXPECT_NEAR(p.point.RPM, static_cast<double>(1000 * (48 - I * R) / 5), 1e-9);
  EXPECT_NEAR(p.point.INOZ, 8, 1e-12);
}

TEST(SteadyPoint, at_a_speed_the_temperature_solves_its_quadratic) {
  const MotorState m = hand_checked(0.5);
  // (T - 25) * R(T) = Rth * (VS - KE * n / 1000)^2, u = T - 25:
  // 0.002 * u^2 + u - c = 0 with c = 5 * E^2 / 5.
  const X E = 48 - 5 * 6000 / 1000.0L;
  const X c = 5 * E * E / 5;
  const X u = (-1 + sqrtl(1 + 4 * 0.002L * c)) / (2 * 0.002L);
  const SteadyPoint p = steady_point_at(m, Load::speed, 6000);
  ASSERT_EQ(p.kind, SteadyPoint::Kind::steady);
  EXPECT_NEAR(p.winding_C, static_cast<double>(25 + u), 1e-11);
  const X R = 5 * (1 + 0.002L * u);
  EXPECT_NEAR(p.point.AMPS, static_cast<double>(E / R), 1e-12);
  EXPECT_NEAR(p.point.RPM, 6000, 1e-9);
}

TEST(SteadyPoint, damping_and_weakening_magnets_balance_heat_in_and_out) {
  const MotorState m = hand_checked(0.5, -0.0012);
  const SteadyPoint p = steady_point_at(m, Load::torque, 4);
  ASSERT_EQ(p.kind, SteadyPoint::Kind::steady);
  // The current at the torque in the motor at that temperature, worked here.
  const X T = p.winding_C;
  const X k = 1 - 0.0012L * (T - 25), R = 5 * (1 + 0.002L * (T - 25));
  const X I = (5 * k * (4 + 2) + 0.5L * 48) / (5 * k * 6.762L * k + 0.5L * R);
  EXPECT_NEAR(static_cast<double>(25 + 5 * I * I * R), p.winding_C, 1e-10);
  EXPECT_NEAR(p.point.AMPS, static_cast<double>(I), 1e-12);
  // Weak magnets need more current for the torque as the winding warms: at
  // 8 In*Oz the heat outruns its flow at every temperature, though the same
  // load settles with steady magnets.
  EXPECT_EQ(steady_point_at(m, Load::torque, 8).kind, SteadyPoint::Kind::runaway);
  EXPECT_EQ(steady_point_at(hand_checked(0.5), Load::torque, 8).kind, SteadyPoint::Kind::steady);
  EXPECT_EQ(steady_point_at(m, Load::torque, 1e6).kind, SteadyPoint::Kind::outside);
}

TEST(SteadyPoint, the_cold_stall_torque_lies_beyond_the_warm_motor) {
  // 0.001 K/W: at the cold stall current of 9.6 A the winding warms by
  // half a kelvin, enough to take the stall torque below the load.
  MotorState m = hand_checked();
  m.thermal->resistance_K_per_W = 0.001;
  EXPECT_EQ(steady_point_at(m, Load::torque, m.MAXINOZ).kind, SteadyPoint::Kind::outside);
  EXPECT_EQ(steady_point_at(m, Load::torque, 0.99 * m.MAXINOZ).kind, SteadyPoint::Kind::steady);
}

TEST(ThermalProblem, descriptions_the_model_cannot_use) {
  const struct {
    const char* name;
    double max_C, rth, ambient_C, copper;
    bool refused;
  } cases[] = {
      {"sound", 155, 6.58, 25, 0.0039, false},
      {"maximum_at_ambient", 25, 6.58, 25, 0.0039, true},
      {"no_thermal_resistance", 155, 0, 25, 0.0039, true},
      {"resistance_to_zero", 155, 6.58, 25, -0.01, true},
  };
  for (const auto& c : cases) {
    MotorState m = hand_checked();
    m.winding.copper_per_K = c.copper;
    m.thermal = ThermalLimit{c.max_C, c.rth, c.ambient_C, std::nullopt};
    EXPECT_EQ(thermal_problem(m).has_value(), c.refused) << c.name;
  }
  EXPECT_FALSE(thermal_problem(testing::worked_motor()));
}

TEST(Gear, output_shaft_and_the_motor_behind_it) {
  const Gear gear{43, 0.72L};
  OperatingPoint p;
  p.RPM = 4300;
  p.INOZ = 10;
  p.HP = 0.5;
  const ShaftPoint shaft = output_shaft(gear, p);
  expect_close(shaft.RPM, 100, "speed");
  expect_close(shaft.INOZ, 10 * 43 * 0.72L, "torque");
  expect_close(shaft.HP, 0.36L, "power");
  expect_close(motor_torque_for_output(gear, 309.6), 10, "motor torque");
  expect_close(motor_speed_for_output(gear, 100), 4300, "motor speed");
}

}  // namespace
}  // namespace pmdc
