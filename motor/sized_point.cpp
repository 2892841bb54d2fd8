#include "motor/sized_point.h"

#include "motor/extended.h"

namespace pmdc {

SizedPoint sized_point(const MotorState& motor, const OperatingPoint& point) {
  if (!motor.thermal) return sized_point(motor, point, std::nullopt);
  return sized_point(motor, point, steady_temperature_at_current(motor, point.AMPS));
}

SizedPoint sized_point(const MotorState& motor, const OperatingPoint& point,
                       std::optional<double> winding_C) {
  SizedPoint sized{point, std::nullopt, std::nullopt};
  if (motor.gear) sized.shaft = output_shaft(*motor.gear, point);
  const std::optional<ContinuousLimit> limit = continuous_limit(motor);
  if (!limit) return sized;
  PointHeat heat;
  heat.winding_C = winding_C;
  if (winding_C) heat.resistance_ohm = static_cast<double>(resistance_at(motor, *winding_C));
  heat.percent_of_limit = static_cast<double>(Extended{100.0L} * point.AMPS / limit->AMPS);
  heat.continuous = winding_C.has_value() && point.AMPS <= limit->AMPS;
  sized.heat = heat;
  return sized;
}

}  // namespace pmdc
