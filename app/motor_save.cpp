// A failed save is never reported as done.
#include "app/motor_save.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "common/result.h"
#include "common/shown_text.h"
#include "formats/data_file.h"
#include "formats/field_rules.h"
#include "formats/motor_description.h"
#include "host/files/output_file.h"
#include "motor/described_motor.h"
#include "motor/motor_failure.h"
#include "motor/solver.h"

namespace pmdc {
namespace {

// The file as a later run reads it: each line by the rules of a typed
// value, then the model. Rounded to the field's fifteen digits, a value
// near the largest double reads back as no number, and an extreme motor
// may no longer have an envelope.
Status reads_back_as_a_motor(const std::string& text) {
  MotorState again;
  DataFileFields fields;
  std::size_t start = 0;
  while (const std::optional<MotorField> field = fields.next()) {
    const std::size_t end = std::min(text.find("\r\n", start), text.size());
    const std::string line = text.substr(start, end - start);
    start = end + 2;
    const Result<TypedValue> typed = check_typed_value(*field, line);
    if (!typed) {
      return Failure{"its " + std::string(field_name(*field)) + ", saved as" + line +
                     ", would not read back as a number"};
    }
    fields.take(again, typed->value, typed->blank);
  }
  try {
    GETMISSINGPARAMETERS(again);
  } catch (const MotorFailure& failure) {
    std::string why = failure.what();
    if (!why.empty() && why.back() == '.') why.pop_back();
    return Failure{"its values, as saved, would not read back as a working motor (" + why + ")"};
  }
  return {};
}

}  // namespace

Status write_motor_data(const MotorState& motor, const std::string& name,
                        const std::string& motor_name) {
  const std::string shown = escaped(name);
  const bool description = is_description_file_name(name);
  const std::string text = description ? format_motor_description(description_of(motor, motor_name))
                                       : format_data_file(motor);
  if (!description) {
    if (const Status back = reads_back_as_a_motor(text); !back) {
      return Failure{"Unable to save motor data file " + shown + ": " + back.error() + "."};
    }
  }
  OutputFile file;
  if (Status created = file.create(name); !created) {
    // The name itself is at fault: the host's reason says how.
    if (file.error_number() == ENAMETOOLONG) {
      return Failure{"Unable to create motor data file " + shown + ": " + created.error() + "."};
    }
    return Failure{"Unable to create motor data file " + shown + "."};
  }
  file.write(text);
  if (Status closed = file.close(); !closed) {
    return Failure{"Unable to write motor data file " + shown + ": " + closed.error() + "."};
  }
  return {};
}

}  // namespace pmdc
