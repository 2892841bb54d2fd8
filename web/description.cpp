// The page's motor descriptions, apart from the rest of its core: the
// description reader (toml++, and the C++ streams it parses numbers with)
// is most of the module's size, so the page loads it only when asked.
#include "formats/motor_description.h"
#include "motor/described_motor.h"
#include "motor/motor_failure.h"
#include "motor/solver.h"
#include "web/session.h"

namespace pmdc::web {

DescriptionState evaluate_description(const std::string& text) {
  DescriptionState out;
  PageState& state = out.state;
  const Result<DescriptionReading> reading = read_motor_description(text);
  if (!reading) {
    state.failure = reading.error();
    return out;
  }
  out.warnings = reading->warnings;
  out.values = written_values(text);
  Result<MotorState> derived = motor_from_description(reading->motor);
  if (!derived) {
    state.failure = derived.error();
    return out;
  }
  state.complete = true;
  try {
    GETMISSINGPARAMETERS(*derived);
    state.motor = *derived;
    state.datasheet =
        DatasheetResults{reading->motor.name, datasheet_check(reading->motor, *derived)};
  } catch (const MotorFailure& failure) {
    state.failure = failure.what();
  }
  return out;
}

std::string description_file(const MotorState& motor) {
  return format_motor_description(description_of(motor, ""));
}

}  // namespace pmdc::web
