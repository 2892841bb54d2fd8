// An operating point with what sizing asks of it: the winding's steady
// temperature and the share of the continuous limit, where the motor has
// thermal data, and the output shaft, where it has a gear.
#pragma once

#include <optional>

#include "motor/gear.h"
#include "motor/motor_state.h"
#include "motor/operating_point.h"
#include "motor/thermal.h"

namespace pmdc {

struct PointHeat {
  std::optional<double> winding_C;  // nullopt: no steady temperature (thermal runaway)
  double resistance_ohm = 0;        // the winding's at winding_C
  double percent_of_limit = 0;      // the current as a share of the continuous limit
  bool continuous = false;          // steady, and within the limit
};

struct SizedPoint {
  OperatingPoint point;
  std::optional<PointHeat> heat;
  std::optional<ShaftPoint> shaft;
};

// The point with the steady temperature at its current in closed form.
SizedPoint sized_point(const MotorState& motor, const OperatingPoint& point);

// The same with the temperature the point was solved at (nullopt: runaway).
SizedPoint sized_point(const MotorState& motor, const OperatingPoint& point,
                       std::optional<double> winding_C);

}  // namespace pmdc
