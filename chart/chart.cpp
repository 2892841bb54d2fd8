// The whole performance chart, layer by layer: frame and panel, curves,
// labels, then frame and panel again on top.
#include "chart/chart.h"

#include "chart/chart_context.h"
#include "chart/curves.h"
#include "chart/frame.h"
#include "chart/labels.h"
#include "chart/limit_line.h"

namespace pmdc {

namespace {

constexpr std::uint16_t COLOR0 = 15;  // frame, ticks and panel: white
constexpr std::uint16_t COLOR1 = 15;  // current axis: white
constexpr std::uint16_t COLOR2 = 9;   // speed: green
constexpr std::uint16_t COLOR3 = 11;  // torque: cyan
constexpr std::uint16_t COLOR4 = 13;  // horsepower: yellow
constexpr std::uint16_t COLOR5 = 8;   // efficiency: red
constexpr std::uint16_t COLOR6 = 12;  // continuous limit: magenta, no curve's and far from red

}  // namespace

void DISPLAYMOTORGRAPHICS(Bgi& bgi, GRAPHICS::Raster& raster, const MotorState& motor) {
  const CHARTCONTEXT context = make_chart_context(motor);

  raster.SETBITPATTERN(SOLID_PATTERN);
  raster.SETPIXELCOLOR(0);
  raster.ERASEDISPLAY();

  DISPLAYMOTORSCALES(context, bgi, raster, motor, COLOR0);

  DRAWLIMITLINE(context, raster, motor, COLOR6);
  DRAWSCALEDRPM(context, raster, motor, COLOR2);
  DRAWSCALEDINOZ(context, raster, motor, COLOR3);
  DRAWSCALEDHP(context, raster, motor, COLOR4);
  DRAWSCALEDEFF(context, raster, motor, COLOR5);

  // The curves leave the dotted pattern behind; the black boxes under the
  // percent labels and the panel, and the second frame, must be solid to
  // cover what lies beneath them.
  raster.SETBITPATTERN(SOLID_PATTERN);

  LABELLIMITLINE(context, bgi, motor, COLOR6);
  LABELMANS(context, bgi, raster, context.MAN1, COLOR1, context.MAN2, COLOR2, context.MAN3, COLOR3,
            context.MAN4, COLOR4);
  LABELEXPS(bgi, context.EXP1, COLOR1, context.EXP2, COLOR2, context.EXP3, COLOR3, context.EXP4,
            COLOR4);

  DISPLAYMOTORSCALES(context, bgi, raster, motor, COLOR0);
}

}  // namespace pmdc
