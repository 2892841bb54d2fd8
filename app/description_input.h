// A motor description named on the command line: read, its six parameters
// derived, and after the envelope its listed values checked. Its messages
// are the additions' own: on standard error.
#pragma once

#include <string>
#include <vector>

#include "app/data_file_input.h"
#include "motor/described_motor.h"
#include "motor/motor_state.h"

namespace pmdc {

// What the run knows of a described motor besides its parameters.
struct DescribedRun {
  DescribedMotor described;
  std::vector<CheckRow> check;  // filled once the envelope stands
};

// Reads the file named in file.FILENAME into motor (nothing left to solve);
// unknown keys are warned about. A file that cannot be read, does not parse
// or does not determine the motor stops the run: one line, exit code 1.
DescribedRun read_described_motor(MotorState& motor, MotorFile& file);

// The check of the listed values against the envelope; each deviation
// beyond WARN_PERCENT is a warning line on standard error.
void check_described_motor(DescribedRun& run, const MotorState& motor);

}  // namespace pmdc
