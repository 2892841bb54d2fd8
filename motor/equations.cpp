// Output power and efficiency at a given current. Each step is evaluated in
// extended precision and rounded to a double where its result is kept.
#include "motor/equations.h"

#include "motor/extended.h"
#include "motor/units.h"

namespace pmdc {
namespace {

// Inch-ounces per minute in one horsepower.
constexpr long double inoz_per_minute_per_hp = 6336000.0L;

}  // namespace

double motor_speed(const MotorState& motor, double AMPS) {
  using X = Extended;
  return (1000.0L * (X{motor.VS} - X{AMPS} * X{motor.RC})) / X{motor.KE};
}

double output_torque(const MotorState& motor, double AMPS, double RPM) {
  using X = Extended;
  return X{motor.KT} * X{AMPS} - ((X{motor.FD} * X{RPM}) / 1000.0L + X{motor.FS});
}

double HORSEPOWER(const MotorState& motor, double AMPS) {
  using X = Extended;
  const double RPM = motor_speed(motor, AMPS);
  const double TORQUE = output_torque(motor, AMPS, RPM);
  return ((TWO_PI * X{TORQUE}) * X{RPM}) / inoz_per_minute_per_hp;
}

double EFFICIENCY(const MotorState& motor, double AMPS) {
  using X = Extended;
  if (AMPS == 0) return 0;
  return (WH * X{HORSEPOWER(motor, AMPS)}) / (X{motor.VS} * X{AMPS});
}

}  // namespace pmdc
