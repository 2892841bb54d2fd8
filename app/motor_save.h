// The saved motor: the data file's written form (formats/data_file.h) put in
// place by the one file writer (host/files/output_file.h).
#pragma once

#include <string>

#include "common/result.h"
#include "motor/motor_state.h"

namespace pmdc {

// Writes the motor to the file name, as a description (SI units, both
// constants, the motor's name) when the name ends in .toml, else as the
// data file; an existing file is replaced whole or left alone. A failure is
// the message saying why it could not be saved.
Status write_motor_data(const MotorState& motor, const std::string& name,
                        const std::string& motor_name = {});

}  // namespace pmdc
