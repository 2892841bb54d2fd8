// Speed lines between envelope points; horsepower and efficiency sampled
// once per pixel column of the current range.
#include "chart/curves.h"

#include <cmath>
#include <vector>

#include "motor/equations.h"
#include "motor/extended.h"

namespace pmdc {

void VECTORCOLORPATTERN(GRAPHICS::Raster& raster, std::uint16_t COLOR, std::uint16_t PATTERN) {
  raster.SETPIXELCOLOR(static_cast<std::uint8_t>(COLOR));
  raster.SETBITPATTERN(PATTERN);
}

void SOLIDVECTORCOLOR(GRAPHICS::Raster& raster, std::uint16_t COLOR) {
  VECTORCOLORPATTERN(raster, COLOR, SOLID_PATTERN);
}

void DOTTEDVECTORCOLOR(GRAPHICS::Raster& raster, std::uint16_t COLOR) {
  VECTORCOLORPATTERN(raster, COLOR, DOTTED_PATTERN);
}

namespace {

// Pixels per unit; a full scale that is not positive would make every
// point collapse onto the origin rather than divide by zero.
double pixels_per_unit(std::uint16_t pixels, double full_scale) {
  if (!(full_scale > 0)) return 0;
  return static_cast<double>(static_cast<Extended>(pixels) / full_scale);
}

// Where a point of the chart's units lands on the screen, for one pair of
// full scales.
class ScreenScale {
 public:
  ScreenScale(const CHARTCONTEXT& context, double FULLSCALEX, double FULLSCALEY)
      : context_(context),
        SCALEX(pixels_per_unit(context.MAXX - context.MINX, FULLSCALEX)),
        SCALEY(pixels_per_unit(context.MAXY - context.MINY, FULLSCALEY)) {}
  std::uint16_t across(double h) const {
    return static_cast<std::uint16_t>(context_.MINX + round_to_word(Extended{h} * SCALEX));
  }
  std::uint16_t down(double v) const {
    return static_cast<std::uint16_t>(context_.MAXY - round_to_word(Extended{v} * SCALEY));
  }

 private:
  const CHARTCONTEXT& context_;
  double SCALEX, SCALEY;
};

}  // namespace

void DRAWSCALEDVECTOR(const CHARTCONTEXT& context, GRAPHICS::Raster& raster, double H1, double V1,
                      double H2, double V2, double FULLSCALEX, double FULLSCALEY) {
  const ScreenScale scale(context, FULLSCALEX, FULLSCALEY);
  raster.DRAWVECTOR(scale.across(H1), scale.down(V1), scale.across(H2), scale.down(V2));
}

double CURRENT(const CHARTCONTEXT& context, const MotorState& motor, std::uint16_t INDEX) {
  if (context.STEPS == 0) return INDEX == 0 ? motor.MINAMPS : motor.MAXAMPS;
  return static_cast<double>(static_cast<Extended>(INDEX) *
                                 (Extended{motor.MAXAMPS} - motor.MINAMPS) / context.STEPS +
                             motor.MINAMPS);
}

void DRAWSCALEDRPM(const CHARTCONTEXT& context, GRAPHICS::Raster& raster, const MotorState& motor,
                   std::uint16_t COLOR) {
  const double FX = context.SCALEAMPS, FY = context.SCALERPM;
  SOLIDVECTORCOLOR(raster, COLOR);
  DRAWSCALEDVECTOR(context, raster, 0, motor.MAXRPM, motor.MAXAMPS, 0, FX, FY);
  DOTTEDVECTORCOLOR(raster, COLOR);
  DRAWSCALEDVECTOR(context, raster, 0, motor.MINRPM, motor.MINAMPS, motor.MINRPM, FX, FY);
  DRAWSCALEDVECTOR(context, raster, motor.MINAMPS, motor.MINRPM, motor.MINAMPS, 0, FX, FY);
}

void DRAWSCALEDINOZ(const CHARTCONTEXT& context, GRAPHICS::Raster& raster, const MotorState& motor,
                    std::uint16_t COLOR) {
  const double FX = context.SCALEINOZ, FY = context.SCALERPM;
  SOLIDVECTORCOLOR(raster, COLOR);
  DRAWSCALEDVECTOR(context, raster, 0, motor.MINRPM, motor.MAXINOZ, 0, FX, FY);
  DOTTEDVECTORCOLOR(raster, COLOR);
  DRAWSCALEDVECTOR(context, raster, motor.MAXINOZ, context.SCALERPM, motor.MAXINOZ, 0, FX, FY);
}

namespace {

using CurveFunction = double (*)(const MotorState&, double);

// A chain of segments, one per sampling step, through |f| at each current;
// then the marker up to the maximum and across to the right frame line.
void draw_sampled_curve(const CHARTCONTEXT& context, GRAPHICS::Raster& raster,
                        const MotorState& motor, std::uint16_t COLOR, CurveFunction f,
                        double full_scale, double at_current, double maximum) {
  const double FX = context.SCALEAMPS;
  SOLIDVECTORCOLOR(raster, COLOR);
  // Less than half a pixel column of range still gets its one segment.
  const std::uint32_t steps = context.STEPS == 0 ? 1 : context.STEPS;
  // Each segment starts where the last one ended: the point is carried on
  // as it lies on the screen, not computed and scaled again (the same
  // current gives the same value and the same pixel).
  const ScreenScale scale(context, FX, full_scale);
  const double I1 = CURRENT(context, motor, 0);
  std::uint16_t X1 = scale.across(I1), Y1 = scale.down(std::fabs(f(motor, I1)));
  std::vector<GRAPHICS::Segment> segments;
  segments.reserve(steps);
  for (std::uint32_t INDEX = 0; INDEX < steps; ++INDEX) {
    const double I2 = CURRENT(context, motor, static_cast<std::uint16_t>(INDEX + 1));
    const std::uint16_t X2 = scale.across(I2), Y2 = scale.down(std::fabs(f(motor, I2)));
    segments.push_back({X1, Y1, X2, Y2});
    X1 = X2;
    Y1 = Y2;
  }
  // The chain drawn as one: its lines are a few pixels each.
  raster.draw_vectors(segments);
  DOTTEDVECTORCOLOR(raster, COLOR);
  DRAWSCALEDVECTOR(context, raster, at_current, 0, at_current, maximum, FX, full_scale);
  DRAWSCALEDVECTOR(context, raster, at_current, maximum, context.SCALEAMPS, maximum, FX,
                   full_scale);
}

}  // namespace

void DRAWSCALEDHP(const CHARTCONTEXT& context, GRAPHICS::Raster& raster, const MotorState& motor,
                  std::uint16_t COLOR) {
  draw_sampled_curve(context, raster, motor, COLOR, HORSEPOWER, context.SCALEHP, motor.AMPHP,
                     motor.MAXHP);
}

void DRAWSCALEDEFF(const CHARTCONTEXT& context, GRAPHICS::Raster& raster, const MotorState& motor,
                   std::uint16_t COLOR) {
  draw_sampled_curve(context, raster, motor, COLOR, EFFICIENCY, 1.0, motor.AMPEFF, motor.MAXEFF);
}

}  // namespace pmdc
