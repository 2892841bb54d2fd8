// The four performance curves and their dotted marker lines, drawn in
// physical quantities scaled onto the plot area of the context.
#pragma once

#include <cstdint>

#include "chart/chart_context.h"
#include "motor/motor_state.h"
#include "pc/raster/GRAPHICS.h"

namespace pmdc {

inline constexpr std::uint16_t SOLID_PATTERN = 0xFFFF;
inline constexpr std::uint16_t DOTTED_PATTERN = 0xCCCC;

void VECTORCOLORPATTERN(GRAPHICS::Raster& raster, std::uint16_t COLOR, std::uint16_t PATTERN);
void SOLIDVECTORCOLOR(GRAPHICS::Raster& raster, std::uint16_t COLOR);
void DOTTEDVECTORCOLOR(GRAPHICS::Raster& raster, std::uint16_t COLOR);

// One line between two points given in the units of the two full scales.
void DRAWSCALEDVECTOR(const CHARTCONTEXT& context, GRAPHICS::Raster& raster, double H1, double V1,
                      double H2, double V2, double FULLSCALEX, double FULLSCALEY);

// The current at sampling step INDEX. With STEPS = 0 the range is taken as
// one step, so step 0 is MINAMPS and every later step MAXAMPS.
double CURRENT(const CHARTCONTEXT& context, const MotorState& motor, std::uint16_t INDEX);

void DRAWSCALEDRPM(const CHARTCONTEXT& context, GRAPHICS::Raster& raster, const MotorState& motor,
                   std::uint16_t COLOR);
void DRAWSCALEDINOZ(const CHARTCONTEXT& context, GRAPHICS::Raster& raster, const MotorState& motor,
                    std::uint16_t COLOR);
void DRAWSCALEDHP(const CHARTCONTEXT& context, GRAPHICS::Raster& raster, const MotorState& motor,
                  std::uint16_t COLOR);
void DRAWSCALEDEFF(const CHARTCONTEXT& context, GRAPHICS::Raster& raster, const MotorState& motor,
                   std::uint16_t COLOR);

}  // namespace pmdc
