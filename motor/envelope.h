// The operating envelope: no-load, stall, maximum power and maximum
// efficiency points of a complete, checked parameter set.
#pragma once

#include "motor/motor_state.h"
#include "platform/console/console.h"

namespace pmdc {

void compute_envelope(Console& console, MotorState& motor);

}  // namespace pmdc
