// The S key: a file name asked for in a strip across the top of the chart,
// then the solved motor written to it.
#pragma once

#include "motor/motor_state.h"
#include "platform/machine.h"
#include "raster/GRAPHICS.h"

namespace pmdc {

void SAVEMOTORDATA(Machine& machine, GRAPHICS::Raster& raster, MotorState& motor);

}  // namespace pmdc
