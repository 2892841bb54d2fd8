#include "app/compare/compare_run.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/compare/catalogue.h"
#include "app/compare/comparison.h"
#include "app/compare/side_by_side.h"
#include "host/program_stop.h"

namespace pmdc {
namespace {

std::string text_of(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

}  // namespace

int run_comparison(Machine& machine, const Options& options, ResultOutputs& outputs,
                   const Settings& /*settings*/) {
  try {
    const std::vector<ComparedMotor> motors = compare_motors(machine.console, options);
    const std::string text = options.report ? text_of(side_by_side_lines(motors, options.at)) : "";
    int code = outputs.write(
        machine.console, text, [&] { return catalogue_csv(motors, options.at); },
        [&] { return catalogue_json(motors, options.at); });
    const bool any_failed = std::any_of(motors.begin(), motors.end(),
                                        [](const ComparedMotor& m) { return m.failed(); });
    if (any_failed) code = 1;
    return code;
  } catch (const ProgramStop& stop) {
    return stop.code;
  }
}

}  // namespace pmdc
