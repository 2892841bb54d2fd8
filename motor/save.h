// The motor data in the data file's written form: five lines, VS, KE, FS,
// FD and RC, each a number field and CR LF.
#pragma once

#include <optional>
#include <string>

#include "motor/motor_state.h"

namespace pmdc {

// Writes the motor to the file name; an existing file is replaced whole or
// left alone. The message saying why, when it could not be saved.
std::optional<std::string> write_motor_data(const MotorState& motor, const std::string& name);

}  // namespace pmdc
