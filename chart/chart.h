// The performance chart: context, scales, curves, frame, panel and labels.
#pragma once

#include "motor/motor_state.h"
#include "pc/bgi/bgi.h"
#include "pc/raster/GRAPHICS.h"

namespace pmdc {

void DISPLAYMOTORGRAPHICS(Bgi& bgi, GRAPHICS::Raster& raster, const MotorState& motor);

}  // namespace pmdc
