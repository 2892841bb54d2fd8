// Every message of the original system that reports a fault starts with
// BELL, so the console sounds first; a fault that ends the run is one such
// line and exit code 1.
#pragma once

#include <string_view>

#include "host/console/console.h"

namespace pmdc {

// BELL and one line; the run goes on.
void bell_line(Console& console, std::string_view line);

// BELL, one line, then the run stops with exit code 1 (ProgramStop).
[[noreturn]] void stop_with(Console& console, std::string_view line);

}  // namespace pmdc
