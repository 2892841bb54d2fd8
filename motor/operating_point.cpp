// Operating points. The inverse relations follow from
//   n = 1000*(VS - I*RC)/KE  and  T = KT*I - (FS + FD*n/1000):
//   I = (KE*(T + FS) + FD*VS)/(KE*KT + FD*RC)  and  I = (VS - KE*n/1000)/RC.
#include "motor/operating_point.h"

#include <algorithm>

#include "motor/equations.h"
#include "motor/extended.h"

namespace pmdc {

OperatingPoint operating_point(const MotorState& motor, double AMPS) {
  OperatingPoint p;
  p.AMPS = AMPS;
  p.RPM = motor_speed(motor, AMPS);
  p.INOZ = output_torque(motor, AMPS, p.RPM);
  p.HP = HORSEPOWER(motor, AMPS);
  p.EFF = EFFICIENCY(motor, AMPS);
  p.INPUT_WATTS = Extended{motor.VS} * AMPS;
  return p;
}

double current_at_torque(const MotorState& motor, double INOZ) {
  using X = Extended;
  return (X{motor.KE} * (X{INOZ} + X{motor.FS}) + X{motor.FD} * X{motor.VS}) /
         (X{motor.KE} * X{motor.KT} + X{motor.FD} * X{motor.RC});
}

double current_at_speed(const MotorState& motor, double RPM) {
  using X = Extended;
  return (X{motor.VS} - X{motor.KE} * X{RPM} / 1000.0L) / X{motor.RC};
}

LoadRange load_range(const MotorState& motor, Load load) {
  switch (load) {
    case Load::current:
      return {motor.MINAMPS, motor.MAXAMPS};
    case Load::torque:
      return {0, motor.MAXINOZ};
    case Load::speed:
      return {0, motor.MINRPM};
  }
  return {};
}

std::optional<OperatingPoint> operating_point_at(const MotorState& motor, Load load, double value) {
  const LoadRange range = load_range(motor, load);
  if (!(value >= range.low && value <= range.high)) return std::nullopt;
  double AMPS = value;
  if (load == Load::torque) AMPS = current_at_torque(motor, value);
  if (load == Load::speed) AMPS = current_at_speed(motor, value);
  // Not std::clamp: rounding may leave MINAMPS a hair above MAXAMPS.
  return operating_point(motor, std::max(motor.MINAMPS, std::min(AMPS, motor.MAXAMPS)));
}

}  // namespace pmdc
