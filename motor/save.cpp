// A failed save is never reported as done.
#include "motor/save.h"

#include <array>

#include "motor/number_field.h"
#include "platform/files/output_file.h"

namespace pmdc {

std::optional<std::string> write_motor_data(const MotorState& motor, const std::string& name) {
  OutputFile file;
  if (!file.create(name)) return "Unable to create motor data file " + name + ".";
  for (const double value : std::array{motor.VS, motor.KE, motor.FS, motor.FD, motor.RC}) {
    file.write(format_number_field(value));
    file.write("\r\n");
  }
  if (!file.close()) return "Unable to write motor data file " + name + ": " + file.error() + ".";
  return std::nullopt;
}

}  // namespace pmdc
