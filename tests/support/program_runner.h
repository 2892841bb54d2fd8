// Runs the built program as a user does: arguments, environment and console
// input in; exit code, standard output and standard error out. A plain
// start-type-finish over ProgramRun, so every run is launched one way.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/paths.h"
#include "tests/support/program_launch.h"  // PROGRAM_BOUND_SECONDS, the one bound of a run

namespace pmdc::testing {

struct ProgramRequest {
  std::vector<std::string> args;
  std::string input;  // fed through a pipe that closes after it
  // Set on top of PMDC_DISPLAY=none; every other PMDC_ setting of the
  // caller's environment is left out, so the user's own cannot leak in.
  std::map<std::string, std::string> env;
  std::string stdin_path;           // when set, read instead of the pipe
  std::filesystem::path cwd = ".";  // where the program runs (saves, prints)
  std::string program;              // empty: the built pmdc
  bool merge_err = false;           // standard error into out, in order with standard output
};

struct ProgramOutcome {
  int code = -1;  // exit code, or 128 + the signal that ended it
  std::string out;
  std::string err;
  bool timed_out = false;  // killed after the bound
};

ProgramOutcome run_program(const ProgramRequest& run);
// The common case: arguments, console input and settings, run in cwd.
ProgramOutcome run_program(const std::filesystem::path& cwd, const std::vector<std::string>& args,
                           const std::string& input,
                           const std::map<std::string, std::string>& env = {});

// The last line of a console transcript, without its line end.
std::string last_line(const std::string& out);

}  // namespace pmdc::testing
