// Solves the parameters left blank from the no-load data points, checks the
// completed set and computes the operating envelope; every failure throws
// MotorFailure with the one line to show. Points that admit no real Ke fail
// with "The data point(s) admit(s) no real solution for ..."; a parameter
// that is not finite (overflow, NaN) fails its check like an out-of-range
// one, and Kt, linked to Ke, is checked for that too.
#pragma once

#include <string_view>

#include "motor/motor_state.h"

namespace pmdc {

void GETMISSINGPARAMETERS(MotorState& motor);
[[noreturn]] void DIVIDEBYZEROERROR(std::string_view MESSAGE, std::string_view NAME);
[[noreturn]] void PARAMETERERROR(std::string_view MESSAGE, double VALUE);

}  // namespace pmdc
