// The motor as the options run it: the gear named on the command line, the
// supply voltage and the winding's temperature changed before the envelope,
// so every result shows the motor as run. Each change is one line for the
// report.
#pragma once

#include <string>
#include <vector>

#include "app/options.h"
#include "common/result.h"
#include "motor/motor_state.h"

namespace pmdc {

// motor: solved, with its envelope. Changes it as the options ask and
// computes the envelope again (which throws MotorFailure where the changed
// motor cannot run); the lines say what was changed. A failure: the
// winding cannot be at the temperature asked, or the motor's thermal
// description cannot be used.
Result<std::vector<std::string>> run_as_asked(MotorState& motor, const Options& options);

}  // namespace pmdc
