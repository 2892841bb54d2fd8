/*
 * Acquires and computes each motor file in turn, once for each supply voltage asked for, and
 * collects one result per run. A stop in one motor's dialogue becomes that result's failure text
 * and the next motor follows, while other stops pass through and end the comparison.
 */
#include "app/compare/comparison.h"

#include <algorithm>
#include <utility>

#include "app/acquisition.h"
#include "app/compare/motor_console.h"
#include "app/data_file_input.h"
#include "app/main_sequence.h"
#include "app/results.h"
#include "common/shown_text.h"
#include "formats/report.h"
#include "host/program_stop.h"
#include "host/signals/signals.h"

namespace pmdc {

std::string motor_heading(std::size_t number, std::size_t count, const std::string& file) {
  return "Motor " + std::to_string(number) + " of " + std::to_string(count) + ", " +
         printable(file) + ":";
}

ComparedMotor compare_one(Console& console, const std::string& file, const Options& options,
                          const std::string& heading) {
  ComparedMotor compared{file, file, std::nullopt, {}, {}};
  MotorConsole motor_console(console, heading);
  try {
    MotorState motor;
    MotorFile motor_file;
    acquire_motor(motor_console, motor, motor_file, file);
    if (!motor_file.NAME.empty()) compared.name = motor_file.NAME;
    run_what_if(motor_console, motor, options);
    for (const LoadRequest& load : options.at) {
      Result<SizedPoint> point = point_at_load(motor, load, options.winding_C.has_value());
      // A load the motor cannot meet still takes a place, because the points are matched to
      // options.at by index.
      compared.points.push_back(point ? std::optional(std::move(point).value()) : std::nullopt);
    }
    // Stored last, so a stop in any step above leaves the motor empty.
    compared.motor = motor;
  } catch (const ProgramStop& stop) {
    // Only the dialogue's own stop is one motor's failure.
    if (stop.code != 1 || arrived_signal() != 0) throw;
    // A stop without a reason of its own is explained by the last bell line the motor's console
    // saw.
    compared.failure = stop.reason.empty() ? motor_console.last_bell_line() : stop.reason;
    compared.points.clear();
  }
  return compared;
}

std::vector<ComparedMotor> compare_motors(Console& console, const Options& options) {
  std::vector<ComparedMotor> motors;
  // With no supply list each file still runs once. Three files at two supplies give 6 runs, and
  // the second file starts at number 3.
  const std::size_t supplies = std::max<std::size_t>(1, options.supplies.size());
  const std::size_t count = options.motor_files.size() * supplies;
  motors.reserve(count);
  Options as_run = options;
  for (const std::string& file : options.motor_files) {
    for (std::size_t s = 0; s < supplies; ++s) {
      const std::size_t number = motors.size() + 1;
      if (supplies > 1) as_run.supply_V = options.supplies[s];
      motors.push_back(compare_one(console, file, as_run, motor_heading(number, count, file)));
      if (supplies > 1)
        motors.back().name = file + " at " + report_number(options.supplies[s]) + " V";
    }
  }
  return motors;
}

}  // namespace pmdc
