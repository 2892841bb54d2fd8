// A failed save is never reported as done.
#include "app/motor_save.h"

#include <cerrno>

#include "common/shown_text.h"
#include "formats/data_file.h"
#include "formats/motor_description.h"
#include "host/files/output_file.h"
#include "motor/described_motor.h"

namespace pmdc {

Status write_motor_data(const MotorState& motor, const std::string& name,
                        const std::string& motor_name) {
  OutputFile file;
  const std::string shown = escaped(name);
  if (Status created = file.create(name); !created) {
    // The name itself is at fault: the host's reason says how.
    if (file.error_number() == ENAMETOOLONG) {
      return Failure{"Unable to create motor data file " + shown + ": " + created.error() + "."};
    }
    return Failure{"Unable to create motor data file " + shown + "."};
  }
  file.write(is_description_file_name(name)
                 ? format_motor_description(description_of(motor, motor_name))
                 : format_data_file(motor));
  if (Status closed = file.close(); !closed) {
    return Failure{"Unable to write motor data file " + shown + ": " + closed.error() + "."};
  }
  return {};
}

}  // namespace pmdc
