#include "app/acquisition.h"

#include <string>

#include "app/stop.h"
#include "app/value_prompts.h"
#include "common/shown_text.h"
#include "formats/data_file.h"
#include "formats/field_rules.h"
#include "formats/motor_description.h"
#include "formats/numeric_syntax.h"
#include "motor/motor_failure.h"
#include "motor/solver.h"

namespace pmdc {
namespace {

// What each prompt calls the field it asks for.
std::string_view field_label(MotorField field) {
  switch (field) {
    case MotorField::VS:
      return "power supply voltage  (Volts)";
    case MotorField::KE:
      return "voltage constant (Volts/KRPM)";
    case MotorField::KT:
      return "torque constant   (In*Oz/Amp)";
    case MotorField::FS:
      return "static drag friction  (In*Oz)";
    case MotorField::FD:
      return "damping friction (In*Oz/KRPM)";
    case MotorField::RC:
      return "total motor resistance (Ohms)";
  }
  return {};
}

// One field from the data file's next line or the console. A blank answer
// to a field that is never solved is refused like any other bad answer, and
// the next line (or prompt) is read.
void read_field(Console& console, DataFile& file, MotorField field, double& value, bool& blank) {
  for (;;) {
    if (must_be_above_zero(field)) {
      GETABOVE(console, file, field_label(field), value, blank);
    } else {
      GETVALUE(console, file, field_label(field), value, blank);
    }
    if (!blank || can_be_solved(field)) return;
    bell_line(console, SUPPLY_NOT_SOLVED);
  }
}

bool is_separator(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

// One number at a data point prompt: empty lines and leading blanks are
// passed over without a new prompt, the number ends at a blank or control
// character, and the rest of its line is dropped. nullopt when the answer
// is not a number a double can hold.
std::optional<double> read_point_value(Console& console) {
  for (;;) {
    std::optional<std::string> line = console.read_line();
    if (!line) stop_at_input_end(console);
    std::size_t start = 0;
    while (start < line->size() && is_separator((*line)[start])) ++start;
    if (start == line->size()) continue;
    std::size_t end = start;
    while (end < line->size() && !is_separator((*line)[end])) ++end;
    const NumberReading reading = read_number(std::string_view(*line).substr(start, end - start));
    if (reading.error != 0) return std::nullopt;
    return reading.value;
  }
}

// The model's failures are the dialogue's to show: bell, the line, stop.
void solve(Console& console, MotorState& motor) {
  try {
    GETMISSINGPARAMETERS(motor);
  } catch (const MotorFailure& failure) {
    stop_with(console, failure.what());
  }
}

}  // namespace

std::optional<DescribedRun> acquire_motor(Console& console, MotorState& motor, MotorFile& file,
                                          const std::optional<std::string>& data_file) {
  if (data_file && is_description_file_name(*data_file)) {
    file.FILENAME = *data_file;
    DescribedRun described = read_described_motor(motor, file);
    file.NAME = described.described.name;
    solve(console, motor);
    check_described_motor(described, motor);
    return described;
  }
  std::vector<std::string> file_args;
  if (data_file) file_args.push_back(*data_file);
  GETMOTORPARAMETERS(console, motor, file, file_args);
  solve(console, motor);
  return std::nullopt;
}

void GETMOTORPARAMETERS(Console& console, MotorState& motor, MotorFile& file,
                        const std::vector<std::string>& args) {
  motor.DATAPOINTS = 0;
  const bool with_file = !args.empty();
  if (with_file) {
    file.FILENAME = args.front();
    if (!file.DATAFILE.open(file.FILENAME)) {
      stop_with(console, "Unable to find motor data file " + escaped(file.FILENAME) + ".");
    }
  }
  DataFileFields fields;
  while (const std::optional<MotorField> field = fields.next()) {
    double value = 0;
    bool blank = false;
    read_field(console, file.DATAFILE, *field, value, blank);
    fields.take(motor, value, blank);
  }
  if (with_file) file.DATAFILE.close();

  for (const bool find : {motor.FINDKE, motor.FINDFS, motor.FINDFD, motor.FINDRC}) {
    if (find) GETMOTORDATA(console, motor);
  }
}

void GETMOTORDATA(Console& console, MotorState& motor) {
  motor.DATAPOINTS = static_cast<std::uint16_t>(motor.DATAPOINTS + 1);
  const std::uint16_t n = motor.DATAPOINTS;
  for (;;) {
    console.write("Input Voltage ");
    const std::optional<double> volts = read_point_value(console);
    console.write("Input RPM ");
    const std::optional<double> rpm = read_point_value(console);
    // Both values are always asked, so answers typed in pairs stay paired.
    if (!volts || !rpm) {
      bell_line(console, POINT_NOT_NUMBERS);
      continue;
    }
    motor.VOLTS[n] = *volts;
    motor.RPM[n] = *rpm;
    const std::vector<PointRefusal> refusals = point_refusals(motor, n);
    for (const PointRefusal& refusal : refusals) bell_line(console, refusal.message);
    if (refusals.empty()) return;
  }
}

}  // namespace pmdc
