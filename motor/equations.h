// Output horsepower and efficiency of the motor at a given current.
#pragma once

#include "motor/motor_state.h"

namespace pmdc {

double HORSEPOWER(const MotorState& motor, double AMPS);
double EFFICIENCY(const MotorState& motor, double AMPS);

}  // namespace pmdc
