// Solves the parameters left blank from the no-load data points, checks the
// completed set and computes the operating envelope; every failure writes
// BELL and one line, then stops the run with exit code 1.
#pragma once

#include <string_view>

#include "motor/motor_state.h"
#include "platform/console/console.h"

namespace pmdc {

void GETMISSINGPARAMETERS(Console& console, MotorState& motor);
[[noreturn]] void DIVIDEBYZEROERROR(Console& console, std::string_view MESSAGE,
                                    std::string_view NAME);
[[noreturn]] void PARAMETERERROR(Console& console, std::string_view MESSAGE, double VALUE);

}  // namespace pmdc
