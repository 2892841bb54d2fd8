// The currents of the chart's current axis as numbers: the operating point
// at every sampling step of the power and efficiency curves, and the current
// a pixel column of the axis stands for.
#pragma once

#include <optional>
#include <vector>

#include "chart/chart_context.h"
#include "motor/motor_state.h"
#include "motor/operating_point.h"
#include "motor/sized_point.h"

namespace pmdc {

// One operating point per sampling step of the chart's power and
// efficiency curves, from no-load to stall current. A current range too
// narrow for a step (the stall torque is 0) is a single row. A motor
// with thermal data adds the winding's steady temperature at each current
// and whether it is within the continuous limit; one with a gear, the
// output shaft.
std::vector<SizedPoint> curve_table(const MotorState& motor);

// The current the column x stands for, or nullopt outside the current
// range. The end columns count in full: a current within half a column
// of no-load or stall reads as that end.
std::optional<double> current_under_column(const CHARTCONTEXT& context, const MotorState& motor,
                                           int x);

}  // namespace pmdc
