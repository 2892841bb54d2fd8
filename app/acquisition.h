// Reading the six parameters (data file or console) and the data points.
#pragma once

#include <string>
#include <vector>

#include "motor/motor_state.h"
#include "platform/console/console.h"

namespace pmdc {

// args: the command-line arguments after the program name.
void GETMOTORPARAMETERS(Console& console, MotorState& motor, const std::vector<std::string>& args);
void GETMOTORDATA(Console& console, MotorState& motor);

}  // namespace pmdc
