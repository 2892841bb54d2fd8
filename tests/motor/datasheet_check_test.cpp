// The datasheet check of a handful of datasheets against the model's closed
// forms, worked out here in SI and extended precision from the datasheet
// numbers. With KE and KT in SI, the damping FD and FS = KT*I0 - FD*w0:
//   no load: I0 and w0 = (VS - RC*I0)/KE; stall: VS/RC and KT*VS/RC - FS;
//   gradient RC/(KE*KT + FD*RC); max power at
//   (2*VS*FD*RC + VS*KE*KT + KE*FS*RC)/(2*RC*(FD*RC + KE*KT)); max
//   efficiency at sqrt((FD*VS + FS*KE)*VS/((FD*RC + KE*KT)*RC)), where the
//   program's efficiency counts 745.7 W to its horsepower of 550 ft*lbf/s.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "motor/described_motor.h"
#include "motor/solver.h"

namespace pmdc {
namespace {

using X = long double;

constexpr X PI = 3.141592653589793238462643383279502884L;
constexpr X RPM = 2 * PI / 60;
constexpr X HP_W = 550 * 0.3048L * 0.45359237L * 9.80665L;

// A datasheet: its six numbers in SI (what the model runs on) and what it
// lists beside them.
struct Sheet {
  const char* name;
  X VS, RC, KT, kn, I0, FD;  // kn: the speed constant in rad/(s*V); 0 when not given
  X listed_n0, listed_stall_torque, listed_stall_current, listed_max_eff, listed_gradient;
  std::vector<std::string> warned;  // the keys whose deviation is beyond 10 %
};

DescribedMotor described(const Sheet& s) {
  DescribedMotor d;
  d.voltage = s.VS;
  d.terminal_resistance = s.RC;
  d.torque_constant = s.KT;
  if (s.kn > 0) d.speed_constant = s.kn;
  d.no_load_current = s.I0;
  if (s.FD > 0) d.viscous_damping = s.FD;
  d.no_load_speed = s.listed_n0;
  d.stall_torque = s.listed_stall_torque;
  d.stall_current = s.listed_stall_current;
  d.max_efficiency = s.listed_max_eff;
  d.speed_torque_gradient = s.listed_gradient;
  return d;
}

struct Computed {
  X n0, stall_torque, stall_current, max_eff, gradient, KE;
};

Computed closed_forms(const Sheet& s) {
  const X KE = s.kn > 0 ? 1 / s.kn : s.KT;
  const X KT = s.KT, VS = s.VS, RC = s.RC, FD = s.FD;
  const X w0 = (VS - RC * s.I0) / KE;
  const X FS = KT * s.I0 - FD * w0;
  const X I = std::sqrt((FD * VS + FS * KE) * VS / ((FD * RC + KE * KT) * RC));
  const X w = (VS - RC * I) / KE;
  const X torque = KT * I - FS - FD * w;
  const X efficiency = 745.7L / HP_W * torque * w / (VS * I);
  return {w0, KT * VS / RC - FS, VS / RC, efficiency, RC / (KE * KT + FD * RC), KE};
}

const Sheet SHEETS[] = {
    {"24 V graphite brushes",
     24,
     0.316L,
     29.8e-3L,
     320 * RPM,
     0.142L,
     0,
     7620 * RPM,
     2.26L,
     75.9L,
     0.91L,
     3.39L * RPM / 1e-3L,
     {}},
    {"12 V coreless",
     12,
     2.15L,
     13.9e-3L,
     687 * RPM,
     0.068L,
     0,
     8140 * RPM,
     76.6e-3L,
     5.58L,
     0.79L,
     106 * RPM / 1e-3L,
     {}},
    // The stall torque copied in inch-ounces under mN*m.
    {"stall torque in the wrong unit",
     24,
     0.299L,
     30.2e-3L,
     317 * RPM,
     0.137L,
     0,
     7580 * RPM,
     0.3427L,
     80.3L,
     0.91L,
     3.14L * RPM / 1e-3L,
     {"stall_torque"}},
    // 4.27 in*oz/A typed as mN*m/A: the constants disagree, and so do the
    // torques and the efficiency the model computes from it.
    {"torque constant in the wrong unit",
     24,
     0.299L,
     4.27e-3L,
     317 * RPM,
     0.137L,
     0,
     7580 * RPM,
     2.42L,
     80.3L,
     0.91L,
     3.14L * RPM / 1e-3L,
     {"stall_torque", "max_efficiency", "speed_torque_gradient", "torque_constant"}},
    // A 48 V motor with damping and no speed constant; the efficiency written
    // as a fraction under %.
    {"48 V with damping",
     48,
     0.608L,
     61.5e-3L,
     0,
     0.21L,
     0.0012e-3L / RPM,
     7400 * RPM,
     4.8L,
     78.9L,
     0.0092L,
     1.56L * RPM / 1e-3L,
     {"max_efficiency"}},
};

X listed_of(const Sheet& s, const std::string& key) {
  if (key == "no_load_speed") return s.listed_n0;
  if (key == "no_load_current") return s.I0;
  if (key == "stall_torque") return s.listed_stall_torque;
  if (key == "stall_current") return s.listed_stall_current;
  if (key == "max_efficiency") return s.listed_max_eff;
  if (key == "speed_torque_gradient") return s.listed_gradient;
  return s.KT;  // torque_constant, against KE
}

X computed_of(const Computed& c, const Sheet& s, const std::string& key) {
  if (key == "no_load_speed") return c.n0;
  if (key == "no_load_current") return s.I0;
  if (key == "stall_torque") return c.stall_torque;
  if (key == "stall_current") return c.stall_current;
  if (key == "max_efficiency") return c.max_eff;
  if (key == "speed_torque_gradient") return c.gradient;
  return c.KE;
}

TEST(DatasheetCheck, each_listed_value_beside_the_model_and_its_deviation) {
  for (const Sheet& s : SHEETS) {
    const DescribedMotor d = described(s);
    Result<MotorState> motor = motor_from_description(d);
    ASSERT_TRUE(motor) << s.name << ": " << motor.error();
    GETMISSINGPARAMETERS(*motor);
    const std::vector<CheckRow> rows = datasheet_check(d, *motor);
    const Computed expected = closed_forms(s);
    std::vector<std::string> keys, warned;
    for (const CheckRow& row : rows) {
      keys.emplace_back(row.key);
      const X listed = listed_of(s, row.key), computed = computed_of(expected, s, row.key);
      EXPECT_EQ(row.listed, listed) << s.name << ": " << row.key;
      // The model rounds each step to a double: a few parts in 1e16.
      EXPECT_NEAR(static_cast<double>(row.computed / computed), 1.0, 1e-13)
          << s.name << ": " << row.key;
      EXPECT_NEAR(row.deviation_percent, static_cast<double>((computed - listed) / listed * 100),
                  1e-10)
          << s.name << ": " << row.key;
      if (row.warn()) warned.emplace_back(row.key);
    }
    const std::vector<std::string> all = {"no_load_speed",  "no_load_current",
                                          "stall_torque",   "stall_current",
                                          "max_efficiency", "speed_torque_gradient"};
    std::vector<std::string> want = all;
    if (s.kn > 0) want.emplace_back("torque_constant");
    EXPECT_EQ(keys, want) << s.name;
    EXPECT_EQ(warned, s.warned) << s.name;
  }
}

}  // namespace
}  // namespace pmdc
