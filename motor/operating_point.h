// The motor at one load inside its envelope: every quantity the chart draws,
// at one current, from the same relations as the chart.
#pragma once

#include <optional>

#include "motor/motor_state.h"

namespace pmdc {

struct OperatingPoint {
  double AMPS = 0;         // current
  double RPM = 0;          // speed
  double INOZ = 0;         // output torque, inch-ounces
  double HP = 0;           // output power, horsepower
  double EFF = 0;          // efficiency, a fraction
  double INPUT_WATTS = 0;  // VS * AMPS
};

// What a load is given by.
enum class Load { current, torque, speed };

// Where a load lies in the envelope: current from no-load to stall, torque
// from 0 to the stall torque, speed from the no-load speed down to 0.
struct LoadRange {
  double low = 0;
  double high = 0;
};

OperatingPoint operating_point(const MotorState& motor, double AMPS);

// The current at which the output torque is INOZ, or the speed RPM: the
// speed and torque relations solved for the current.
double current_at_torque(const MotorState& motor, double INOZ);
double current_at_speed(const MotorState& motor, double RPM);

LoadRange load_range(const MotorState& motor, Load load);

// The point at that load; nullopt when the value lies outside its range.
// The current found is held within no-load and stall, so rounding at an
// end of the range cannot step outside the envelope.
std::optional<OperatingPoint> operating_point_at(const MotorState& motor, Load load, double value);

}  // namespace pmdc
