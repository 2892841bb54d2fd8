// Output power and efficiency, against values worked out independently with
// every operation rounded to a 64-bit significand and each stored step to a
// double. The currents are chosen so that evaluating any one step in double
// precision instead changes the result.
#include "motor/equations.h"

#include <gtest/gtest.h>

#include "tests/support/worked_motor.h"

namespace pmdc {
namespace {

struct PowerCase {
  const char* name;
  double amps;
  double horsepower;
  double efficiency;
};

const PowerCase power_cases[] = {
    {"one_amp", 1.0, 0.007461282552275758, 0.46365653326933604},
    {"speed_and_result_steps", 1.533, 0.01324100240163659, 0.5367370890900416},
    {"torque_and_result_steps", 0.567, 0.0016108268740460628, 0.17654226924987496},
};

TEST(Equations, match_extended_precision_evaluation) {
  const MotorState m = testing::worked_motor();
  for (const PowerCase& c : power_cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HORSEPOWER(m, c.amps), c.horsepower);
    EXPECT_EQ(EFFICIENCY(m, c.amps), c.efficiency);
  }
}

TEST(Equations, signs_follow_the_operating_region) {
  const MotorState m = testing::worked_motor();  // no-load current 0.4596 A, stall current 6 A
  EXPECT_LT(HORSEPOWER(m, 0), 0);                // friction only
  EXPECT_EQ(EFFICIENCY(m, 0), 0);
  EXPECT_LT(HORSEPOWER(m, 0.2), 0);
  EXPECT_LT(EFFICIENCY(m, 0.2), 0);
  EXPECT_GT(HORSEPOWER(m, 3), 0);
  EXPECT_LT(HORSEPOWER(m, 7), 0);  // driven backwards past stall
  EXPECT_LT(EFFICIENCY(m, 7), 0);
  EXPECT_NEAR(HORSEPOWER(m, 6), 0, 1e-15);
}

TEST(Equations, frictionless_efficiency_tends_just_above_one) {
  MotorState m = testing::worked_motor();
  m.FS = 0;
  m.FD = 0;
  // 745.7 * 2pi * 1000 * 1.3524 / 6336000 with the extended constants.
  EXPECT_EQ(EFFICIENCY(m, 1e-9), 1.0000783022152184);
  EXPECT_EQ(EFFICIENCY(m, 0), 0);
  EXPECT_EQ(HORSEPOWER(m, 0), 0);
}

}  // namespace
}  // namespace pmdc
