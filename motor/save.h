// The S key: asks for a file name on the chart and writes the motor data.
#pragma once

#include "motor/motor_state.h"
#include "platform/machine.h"
#include "raster/GRAPHICS.h"

namespace pmdc {

void SAVEMOTORDATA(Machine& machine, GRAPHICS::Raster& raster, MotorState& motor);

}  // namespace pmdc
