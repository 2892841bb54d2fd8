// Speed, output torque, output horsepower and efficiency of the motor at a
// given current.
#pragma once

#include "motor/motor_state.h"

namespace pmdc {

// Speed in RPM at the current AMPS: the back-EMF balances the supply less
// the resistive drop.
double motor_speed(const MotorState& motor, double AMPS);
// Output torque in inch-ounces at the current AMPS and the speed RPM there.
double output_torque(const MotorState& motor, double AMPS, double RPM);

double HORSEPOWER(const MotorState& motor, double AMPS);
double EFFICIENCY(const MotorState& motor, double AMPS);

}  // namespace pmdc
