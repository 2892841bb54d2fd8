// The curve table takes its currents from the chart's own context and
// sampling, so each row lies where the chart computed a curve point.
#include "chart/curve_table.h"

#include <cstdint>

#include "chart/curves.h"
#include "motor/extended.h"

namespace pmdc {

std::vector<SizedPoint> curve_table(const MotorState& motor) {
  const CHARTCONTEXT context = make_chart_context(motor);
  // With no step the chart still draws from MINAMPS to MAXAMPS.
  const std::uint32_t steps = context.STEPS == 0 ? 1 : context.STEPS;
  std::vector<SizedPoint> table;
  for (std::uint32_t INDEX = 0; INDEX <= steps; ++INDEX) {
    const double AMPS = CURRENT(context, motor, static_cast<std::uint16_t>(INDEX));
    if (!table.empty() && table.back().point.AMPS == AMPS) continue;
    table.push_back(sized_point(motor, operating_point(motor, AMPS)));
  }
  return table;
}

std::optional<double> current_under_column(const CHARTCONTEXT& context, const MotorState& motor,
                                           int x) {
  const Extended columns = context.MAXX - context.MINX;
  if (!(context.SCALEAMPS > 0)) return std::nullopt;
  // The inverse of the chart's MINX + AMPS * (MAXX - MINX) / SCALEAMPS.
  const Extended amps_per_column = context.SCALEAMPS / columns;
  const double AMPS = static_cast<Extended>(x - context.MINX) * amps_per_column;
  const Extended half = amps_per_column / 2;
  if (AMPS < motor.MINAMPS - half || AMPS > motor.MAXAMPS + half) return std::nullopt;
  if (AMPS < motor.MINAMPS) return motor.MINAMPS;
  if (AMPS > motor.MAXAMPS) return motor.MAXAMPS;
  return AMPS;
}

}  // namespace pmdc
