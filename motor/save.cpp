// A failed save is never reported as done.
#include "motor/save.h"

#include "motor/data_file.h"
#include "platform/files/output_file.h"

namespace pmdc {

std::optional<std::string> write_motor_data(const MotorState& motor, const std::string& name) {
  OutputFile file;
  if (!file.create(name)) return "Unable to create motor data file " + name + ".";
  file.write(format_data_file(motor));
  if (!file.close()) return "Unable to write motor data file " + name + ": " + file.error() + ".";
  return std::nullopt;
}

}  // namespace pmdc
