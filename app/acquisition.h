// Reading the six parameters (data file or console) and the data points.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/data_file_input.h"
#include "app/description_input.h"
#include "host/console/console.h"
#include "motor/motor_state.h"

namespace pmdc {

// args: the command-line arguments after the program name.
void GETMOTORPARAMETERS(Console& console, MotorState& motor, MotorFile& file,
                        const std::vector<std::string>& args);
void GETMOTORDATA(Console& console, MotorState& motor);

// One motor as every run acquires it: its parameters from the data file (or
// the console), the blanks solved, the envelope computed. A failure is the
// bell and its line, then the stop (ProgramStop). A file named *.toml is a
// motor description, whatever it holds: then what the run knows of it
// besides the parameters (its name also in file.NAME), its listed values
// checked and the large deviations warned about on standard error.
std::optional<DescribedRun> acquire_motor(Console& console, MotorState& motor, MotorFile& file,
                                          const std::optional<std::string>& data_file);

}  // namespace pmdc
