// The continuous limit on the chart: a dotted vertical line at the
// continuous current, under the curves, and its short label beside it.
// Only a motor with thermal data has one; every other chart stays as it was.
#pragma once

#include <cstdint>
#include <optional>

#include "chart/chart_context.h"
#include "motor/motor_state.h"
#include "pc/bgi/bgi.h"
#include "pc/raster/GRAPHICS.h"

namespace pmdc {

inline constexpr const char* LIMIT_LABEL = "CONT";

// The pixel column of the continuous current, or nullopt: no limit, or
// one beyond the current axis.
std::optional<std::uint16_t> limit_column(const CHARTCONTEXT& context, const MotorState& motor);

// Drawn before the curves, so that they keep every pixel of theirs.
void DRAWLIMITLINE(const CHARTCONTEXT& context, GRAPHICS::Raster& raster, const MotorState& motor,
                   std::uint16_t COLOR);
// Just above the current axis, right of the line, or left of it where the
// frame leaves no room.
void LABELLIMITLINE(const CHARTCONTEXT& context, Bgi& bgi, const MotorState& motor,
                    std::uint16_t COLOR);

}  // namespace pmdc
