// The page's motor descriptions, apart from the rest of its core: the
// description reader (toml++, and the C++ streams it parses numbers with)
// is most of the module's size, so the page loads it only when asked.
#include "formats/curve_data.h"
#include "formats/motor_description.h"
#include "formats/report.h"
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

namespace {

// Appended, not concatenated: g++ 12 warns falsely of an overlapping copy
// for "[" + a temporary.
std::string shown_json(long double si, const ShownUnit& unit) {
  std::string out(1, '[');
  out.append(json_string(report_number(shown_value(si, unit)))).append(1, ',');
  return out.append(json_string(unit.text)).append(1, ']');
}

}  // namespace

std::string check_json(const std::vector<CheckRow>& check) {
  std::string out = ",\"check\":[";
  for (const CheckRow& row : check) {
    if (out.back() != '[') out += ',';
    const ShownUnit unit = shown_unit(row.dimension);
    out += "{\"what\":" + json_string(row.what) + ",\"key\":" + json_string(row.key);
    out += ",\"listed\":" + shown_json(row.listed, unit);
    out += ",\"computed\":" + shown_json(row.computed, unit);
    out += ",\"deviation\":" + json_string(deviation_text(row.deviation_percent));
    out += row.warn() ? ",\"warn\":true}" : ",\"warn\":false}";
  }
  out += "],\"check_warnings\":[";
  for (const std::string& line : check_warnings(check)) {
    if (out.back() != '[') out += ',';
    out += json_string(line);
  }
  return out + "]";
}

std::string description_file(const PageState& state) {
  const std::string name = state.datasheet ? state.datasheet->name : "";
  return format_motor_description(description_of(*state.motor, name));
}

}  // namespace pmdc::web
