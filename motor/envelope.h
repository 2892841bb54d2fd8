// The operating envelope: no-load, stall, maximum power and maximum
// efficiency points of a complete, checked parameter set. Fails (MotorFailure)
// on a stalled motor, and on any value a double cannot hold ("Operating
// envelope out of range: NAME : value."), so the chart only ever sees finite
// values with MAXAMPS and MAXRPM above zero.
#pragma once

#include "motor/motor_state.h"

namespace pmdc {

void compute_envelope(MotorState& motor);

}  // namespace pmdc
