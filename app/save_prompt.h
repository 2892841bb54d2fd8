// The S key: a file name asked for in a strip across the top of the chart,
// then the solved motor written to it.
#pragma once

#include "app/data_file_input.h"
#include "app/machine.h"
#include "motor/motor_state.h"
#include "pc/raster/GRAPHICS.h"

namespace pmdc {

void SAVEMOTORDATA(Machine& machine, GRAPHICS::Raster& raster, const MotorState& motor,
                   MotorFile& file);

}  // namespace pmdc
