// The one way a routine ends the run early: it writes its message, then
// throws this; main catches it so destructors restore the terminal and
// close the window before the exit code goes back to the shell.
#pragma once

namespace pmdc {

struct ProgramStop {
  int code = 1;
};

}  // namespace pmdc
