// The saved motor: the data file's written form (motor/data_file.h) put in
// place by the one file writer (platform/files/output_file.h).
#pragma once

#include <optional>
#include <string>

#include "motor/motor_state.h"

namespace pmdc {

// Writes the motor to the file name, as a description (SI units, both
// constants, the motor's name) when the name ends in .toml, else as the
// data file; an existing file is replaced whole or left alone. The message
// saying why, when it could not be saved.
std::optional<std::string> write_motor_data(const MotorState& motor, const std::string& name,
                                            const std::string& motor_name = {});

}  // namespace pmdc
