#include "chart/limit_line.h"

#include <cstring>

#include "chart/curves.h"
#include "motor/extended.h"
#include "motor/thermal.h"

namespace pmdc {
namespace {

// Cells of the program's font, and the gap between the line and its label.
constexpr std::uint16_t CELL = 8;
constexpr std::uint16_t GAP = 3;

}  // namespace

std::optional<std::uint16_t> limit_column(const CHARTCONTEXT& context, const MotorState& motor) {
  const std::optional<ContinuousLimit> limit = continuous_limit(motor);
  if (!limit || !(limit->AMPS <= context.SCALEAMPS) || !(context.SCALEAMPS > 0)) {
    return std::nullopt;
  }
  // As DRAWSCALEDVECTOR places a current.
  const auto SCALEX =
      static_cast<double>(static_cast<Extended>(context.MAXX - context.MINX) / context.SCALEAMPS);
  return static_cast<std::uint16_t>(context.MINX + round_to_word(Extended{limit->AMPS} * SCALEX));
}

void DRAWLIMITLINE(const CHARTCONTEXT& context, GRAPHICS::Raster& raster, const MotorState& motor,
                   std::uint16_t COLOR) {
  if (!limit_column(context, motor)) return;
  const double AMPS = continuous_limit(motor)->AMPS;
  DOTTEDVECTORCOLOR(raster, COLOR);
  DRAWSCALEDVECTOR(context, raster, AMPS, 0, AMPS, context.SCALERPM, context.SCALEAMPS,
                   context.SCALERPM);
}

void LABELLIMITLINE(const CHARTCONTEXT& context, Bgi& bgi, const MotorState& motor,
                    std::uint16_t COLOR) {
  const std::optional<std::uint16_t> x = limit_column(context, motor);
  if (!x) return;
  const auto width = static_cast<std::uint16_t>(CELL * std::strlen(LIMIT_LABEL));
  const bool fits_right = *x + GAP + width < context.MAXX;
  const int left = fits_right ? *x + GAP : *x - GAP - width;
  bgi.SetColor(COLOR);
  bgi.OutTextXY(static_cast<std::int16_t>(left),
                static_cast<std::int16_t>(context.MAXY - GAP - CELL), LIMIT_LABEL);
}

}  // namespace pmdc
