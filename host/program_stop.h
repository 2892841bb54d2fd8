// The one way a routine ends the run early: it writes its message, then
// throws this; main catches it so destructors restore the terminal and
// close the window before the exit code goes back to the shell.
#pragma once

#include <string>

namespace pmdc {

struct ProgramStop {
  int code = 1;
  // The line that was written to say why, where one was: a comparison
  // keeps it as the reason one motor failed.
  std::string reason = {};
};

}  // namespace pmdc
