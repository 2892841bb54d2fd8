// The frame of the plot area with its ticks, and the parameter panel.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "chart/chart_context.h"
#include "motor/motor_state.h"
#include "pc/bgi/bgi.h"
#include "pc/raster/GRAPHICS.h"

namespace pmdc {

// A panel number: sign position, d.dd, "E", exponent sign and two exponent
// digits (three when the exponent needs them), rounded half away from zero
// to three significant digits. Non-finite values read " INF", "-INF", " NAN".
std::string panel_value(double NUMBER);

// One panel line: its block blanked, then HEADER and the value in the
// library colour in force.
void FORMATTEXTXY(Bgi& bgi, GRAPHICS::Raster& raster, std::uint16_t X, std::uint16_t Y,
                  double NUMBER, std::string_view HEADER);

// The frame of the plot area and the ticks on its four edges.
void draw_frame_and_ticks(const CHARTCONTEXT& context, GRAPHICS::Raster& raster,
                          std::uint16_t COLOR);

void DISPLAYMOTORSCALES(const CHARTCONTEXT& context, Bgi& bgi, GRAPHICS::Raster& raster,
                        const MotorState& motor, std::uint16_t COLOR);

}  // namespace pmdc
