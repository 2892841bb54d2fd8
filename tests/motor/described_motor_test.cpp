// Described motors against the six parameters worked out here from their
// datasheet numbers in extended precision: KE = 1000/kn V/KRPM or the
// back-EMF constant, KT = KE in SI, FS = KT*I0 - FD*w0 at w0 = (VS -
// RC*I0)/KE; each parameter must be that value rounded to the nearest double.
#include "motor/described_motor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "motor/solver.h"

namespace pmdc {
namespace {

using X = long double;

constexpr X PI = 3.141592653589793238462643383279502884L;
constexpr X INOZ = 0.45359237L / 16 * 9.80665L * 0.0254L;  // N*m
constexpr X RPM = 2 * PI / 60;                             // rad/s
constexpr X V_PER_KRPM = 1 / (1000 * RPM);                 // V*s/rad

// The nearest double to the exact value, allowing for the exact value's own
// few roundings in extended precision.
void expect_nearest(double actual, X exact, const char* what) {
  const X gap = X{std::nextafter(actual, INFINITY)} - X{actual};
  EXPECT_LE(std::fabs(X{actual} - exact), gap * 0.5000001L)
      << what << ": " << actual << " against " << static_cast<double>(exact);
}

struct Six {
  X VS, KE, KT, FS, FD, RC;  // the program's units
};

void expect_six(const MotorState& m, const Six& e) {
  expect_nearest(m.VS, e.VS, "VS");
  expect_nearest(m.KE, e.KE, "KE");
  expect_nearest(m.KT, e.KT, "KT");
  expect_nearest(m.FS, e.FS, "FS");
  expect_nearest(m.FD, e.FD, "FD");
  expect_nearest(m.RC, e.RC, "RC");
}

// The 24 V graphite-brush motor: 30.2 mN*m/A, 317 rpm/V, 0.299 ohm, 137 mA.
DescribedMotor graphite() {
  DescribedMotor d;
  d.voltage = 24;
  d.terminal_resistance = 0.299L;
  d.torque_constant = 30.2e-3L;
  d.speed_constant = 317 * RPM;
  d.no_load_current = 0.137L;
  return d;
}

TEST(DescribedMotor, constants_and_no_load_current_give_the_six_parameters) {
  const Result<MotorState> m = motor_from_description(graphite());
  ASSERT_TRUE(m) << m.error();
  expect_six(*m, {24, 1000.0L / 317, 30.2e-3L / INOZ, 30.2e-3L * 0.137L / INOZ, 0, 0.299L});
  EXPECT_EQ(m->sources.KE, Source::given);
  EXPECT_EQ(m->sources.KT, Source::given);
  EXPECT_EQ(m->sources.FS, Source::from_no_load);
}

TEST(DescribedMotor, one_constant_is_the_other_in_si) {
  // A 12 V coreless motor: 13.4 mN*m/A, 1.9 ohm, 75 mA, 0.01 mN*m/krpm.
  DescribedMotor d;
  d.voltage = 12;
  d.terminal_resistance = 1.9L;
  d.torque_constant = 13.4e-3L;
  d.no_load_current = 0.075L;
  const X FD = 0.01e-3L / (1000 * RPM);
  d.viscous_damping = FD;
  const X KE = 13.4e-3L, KT = 13.4e-3L;
  const X FS = KT * 0.075L - FD * ((12 - 1.9L * 0.075L) / KE);
  const Result<MotorState> m = motor_from_description(d);
  ASSERT_TRUE(m) << m.error();
  expect_six(*m, {12, KE / V_PER_KRPM, KT / INOZ, FS / INOZ, FD / (INOZ * V_PER_KRPM), 1.9L});
  EXPECT_EQ(m->sources.KE, Source::from_kt);

  // The back-EMF constant alone: KT from it by the same identity, not 1.3524.
  DescribedMotor e;
  e.voltage = 12;
  e.terminal_resistance = 2;
  e.back_emf_constant = 5 * V_PER_KRPM;
  e.friction_torque = 2 * INOZ;
  const Result<MotorState> n = motor_from_description(e);
  ASSERT_TRUE(n) << n.error();
  expect_six(*n, {12, 5, 5 * V_PER_KRPM / INOZ, 2, 0, 2});
  EXPECT_EQ(n->sources.KT, Source::from_ke);
}

TEST(DescribedMotor, no_load_speed_and_current_give_the_constant) {
  DescribedMotor d;
  d.voltage = 12;
  d.terminal_resistance = 2.5L;
  d.no_load_speed = 5000 * RPM;
  d.no_load_current = 0.1L;
  const X KE = (12 - 2.5L * 0.1L) / (5000 * RPM);
  const Result<MotorState> m = motor_from_description(d);
  ASSERT_TRUE(m) << m.error();
  expect_six(*m, {12, KE / V_PER_KRPM, KE / INOZ, KE * 0.1L / INOZ, 0, 2.5L});
  EXPECT_EQ(m->sources.KE, Source::from_no_load);
}

TEST(DescribedMotor, values_in_the_program_units_come_back_as_the_same_doubles) {
  // 12 V, 5 V/KRPM, 2 in*oz, 0.5 in*oz/KRPM, 2 ohm: the example data file.
  const double numbers[][5] = {
      {12, 5, 2, 0.5, 2}, {24, 3.15, 0.586, 0.013, 0.299}, {6.1, 0.7391, 0.0123, 0.0047, 17.3}};
  for (const auto& v : numbers) {
    DescribedMotor d;
    d.voltage = v[0];
    d.back_emf_constant = X{v[1]} * V_PER_KRPM;
    d.friction_torque = X{v[2]} * INOZ;
    d.viscous_damping = X{v[3]} * INOZ * V_PER_KRPM;
    d.terminal_resistance = v[4];
    const Result<MotorState> m = motor_from_description(d);
    ASSERT_TRUE(m) << m.error();
    EXPECT_EQ(m->VS, v[0]);
    EXPECT_EQ(m->KE, v[1]);
    EXPECT_EQ(m->FS, v[2]);
    EXPECT_EQ(m->FD, v[3]);
    EXPECT_EQ(m->RC, v[4]);
    // And back to SI and in again: the same six.
    const Result<MotorState> again = motor_from_description(description_of(*m, ""));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->KT, m->KT);
    EXPECT_EQ(again->KE, m->KE);
    EXPECT_EQ(again->FS, m->FS);
    EXPECT_EQ(again->FD, m->FD);
  }
}

TEST(DescribedMotor, too_little_names_what_is_missing_and_what_would_do) {
  DescribedMotor no_voltage = graphite();
  no_voltage.voltage.reset();
  DescribedMotor no_constant = graphite();
  no_constant.torque_constant.reset();
  no_constant.speed_constant.reset();
  DescribedMotor no_friction = graphite();
  no_friction.no_load_current.reset();
  // 0.3 ohm * 80 A: the whole 24 V.
  DescribedMotor no_speed_left;
  no_speed_left.voltage = 24;
  no_speed_left.terminal_resistance = 0.3L;
  no_speed_left.no_load_current = 80;
  no_speed_left.no_load_speed = 1000 * RPM;
  // 1 mA cannot drive 1 mN*m/krpm at some 7600 rpm.
  DescribedMotor damped = graphite();
  damped.no_load_current = 0.001L;
  damped.viscous_damping = 1e-3L / (1000 * RPM);
  const struct {
    DescribedMotor motor;
    const char* message;
  } cases[] = {
      {no_voltage, "The motor description lacks the supply voltage: voltage."},
      {no_constant,
       "The motor description lacks a motor constant: torque_constant, speed_constant or "
       "back_emf_constant (or no_load_speed with no_load_current)."},
      {no_friction,
       "The motor description lacks the friction: friction_torque or no_load_current (or "
       "no_load_speed)."},
      {no_speed_left,
       "The no-load speed and current give no motor constant: the current's drop across "
       "terminal_resistance takes the whole voltage."},
      {damped,
       "The friction from the no-load values is below zero: the damping alone takes more torque "
       "at the no-load speed than the no-load current drives. Check no_load_current, "
       "no_load_speed and viscous_damping."},
  };
  for (const auto& c : cases) {
    const Result<MotorState> m = motor_from_description(c.motor);
    ASSERT_FALSE(m);
    EXPECT_EQ(m.error(), c.message);
  }
}

}  // namespace
}  // namespace pmdc
