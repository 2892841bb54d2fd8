// A gearbox between the motor and its load: the output shaft turns ratio
// times slower with ratio times the torque, less what the gears lose.
#pragma once

namespace pmdc {

struct OperatingPoint;

struct Gear {
  double ratio = 1;       // motor turns per output turn
  double efficiency = 1;  // a fraction, above 0 and at most 1
};

struct ShaftPoint {
  double RPM = 0;
  double INOZ = 0;
  double HP = 0;
};

ShaftPoint output_shaft(const Gear& gear, const OperatingPoint& point);

// The motor's torque and speed behind the gear for an output torque and speed.
double motor_torque_for_output(const Gear& gear, double output_INOZ);
double motor_speed_for_output(const Gear& gear, double output_RPM);

}  // namespace pmdc
