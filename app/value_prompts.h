// The two prompts that read one motor parameter: from the next line of the
// data file while it lasts, otherwise from the console.
#pragma once

#include <string_view>

#include "app/data_file_input.h"
#include "host/console/console.h"

namespace pmdc {

// Accepts a number of zero or above. FIND is true when the answer was empty
// (the parameter is to be solved). The end of console input stops the run
// (exit code 1) with one line saying so.
void GETVALUE(Console& console, DataFile& DATAFILE, std::string_view MESSAGE, double& VALUE,
              bool& FIND);
// As GETVALUE, and refuses zero as well.
void GETABOVE(Console& console, DataFile& DATAFILE, std::string_view MESSAGE, double& VALUE,
              bool& FIND);

// Writes BELL and the line that the console input ended, then stops the
// run with exit code 1. For every prompt that must have an answer.
[[noreturn]] void stop_at_input_end(Console& console);

}  // namespace pmdc
