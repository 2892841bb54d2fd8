#include "app/compare/comparison.h"

#include "app/acquisition.h"
#include "app/compare/motor_console.h"
#include "app/data_file_input.h"
#include "common/shown_text.h"
#include "host/program_stop.h"
#include "host/signals/signals.h"

namespace pmdc {

std::string motor_heading(std::size_t number, std::size_t count, const std::string& file) {
  return "Motor " + std::to_string(number) + " of " + std::to_string(count) + ", " +
         printable(file) + ":";
}

ComparedMotor compare_one(Console& console, const std::string& file,
                          const std::vector<LoadRequest>& loads, const std::string& heading) {
  ComparedMotor compared{file, file, std::nullopt, {}, {}};
  MotorConsole motor_console(console, heading);
  try {
    MotorState motor;
    MotorFile motor_file;
    acquire_motor(motor_console, motor, motor_file, file);
    for (const LoadRequest& load : loads) {
      compared.points.push_back(operating_point_at(motor, load.load, load.value));
    }
    compared.motor = motor;
  } catch (const ProgramStop& stop) {
    // Only the dialogue's own stop is one motor's failure.
    if (stop.code != 1 || arrived_signal() != 0) throw;
    compared.failure = motor_console.last_bell_line();
    compared.points.clear();
  }
  return compared;
}

std::vector<ComparedMotor> compare_motors(Console& console, const Options& options) {
  std::vector<ComparedMotor> motors;
  motors.reserve(options.motor_files.size());
  const std::size_t count = options.motor_files.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& file = options.motor_files[i];
    motors.push_back(compare_one(console, file, options.at, motor_heading(i + 1, count, file)));
  }
  return motors;
}

}  // namespace pmdc
