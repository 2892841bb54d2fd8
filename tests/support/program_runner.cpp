/*
 * Runs a program from start to end in one call: it launches the request, types the whole input,
 * then lets finish close the input and collect the outcome. The shorter overload fills a request
 * and passes it on.
 */
#include "tests/support/program_runner.h"

#include <string>

namespace pmdc::testing {

ProgramOutcome run_program(const ProgramRequest& run) {
  Launch launch;
  launch.args = run.args;
  launch.env = run.env;
  launch.stdin_path = run.stdin_path;
  launch.program = run.program;
  launch.merge_err = run.merge_err;
  ProgramRun started(run.cwd.string(), launch);
  started.type(run.input);
  const Ended ended = started.finish();
  return ProgramOutcome{ended.code, ended.out, ended.err, ended.timed_out};
}

ProgramOutcome run_program(const std::filesystem::path& cwd, const std::vector<std::string>& args,
                           const std::string& input,
                           const std::map<std::string, std::string>& env) {
  ProgramRequest run;
  run.args = args;
  run.input = input;
  run.env = env;
  run.cwd = cwd;
  return run_program(run);
}

std::string last_line(const std::string& out) {
  std::string text = out;
  // Drops one final newline only: "a\nb\n" gives "b", while "a\n\n" gives an empty line.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  const auto at = text.rfind('\n');
  return at == std::string::npos ? text : text.substr(at + 1);
}

}  // namespace pmdc::testing
