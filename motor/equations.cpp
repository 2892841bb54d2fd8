// Output power and efficiency at a given current. Each step is evaluated in
// extended precision and rounded to a double where its result is kept.
#include "motor/equations.h"

namespace pmdc {
namespace {

// 2 pi rounded to a 64-bit significand: radians per revolution.
constexpr long double two_pi = 6.283185307179586477L;
// Inch-ounces per minute in one horsepower.
constexpr long double inoz_per_minute_per_hp = 6336000.0L;

}  // namespace

double HORSEPOWER(const MotorState& motor, double AMPS) {
  using X = long double;
  const double RPM = (1000.0L * (X{motor.VS} - X{AMPS} * X{motor.RC})) / X{motor.KE};
  const double TORQUE = X{motor.KT} * X{AMPS} - ((X{motor.FD} * X{RPM}) / 1000.0L + X{motor.FS});
  return ((two_pi * X{TORQUE}) * X{RPM}) / inoz_per_minute_per_hp;
}

double EFFICIENCY(const MotorState& motor, double AMPS) {
  using X = long double;
  if (AMPS == 0) return 0;
  return (WH * X{HORSEPOWER(motor, AMPS)}) / (X{motor.VS} * X{AMPS});
}

}  // namespace pmdc
