// The gear's losses come off the torque; the speed is the ratio's alone.
#include "motor/gear.h"

#include "motor/extended.h"
#include "motor/operating_point.h"

namespace pmdc {

using X = Extended;

ShaftPoint output_shaft(const Gear& gear, const OperatingPoint& point) {
  ShaftPoint shaft;
  shaft.RPM = static_cast<double>(X{point.RPM} / gear.ratio);
  shaft.INOZ = static_cast<double>(X{point.INOZ} * gear.ratio * gear.efficiency);
  shaft.HP = static_cast<double>(X{point.HP} * gear.efficiency);
  return shaft;
}

double motor_torque_for_output(const Gear& gear, double output_INOZ) {
  return static_cast<double>(X{output_INOZ} / (X{gear.ratio} * gear.efficiency));
}

double motor_speed_for_output(const Gear& gear, double output_RPM) {
  return static_cast<double>(X{output_RPM} * gear.ratio);
}

}  // namespace pmdc
