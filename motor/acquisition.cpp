#include "motor/acquisition.h"

#include <string>

#include "app/numeric_syntax.h"
#include "app/value_prompts.h"
#include "platform/program_stop.h"

namespace pmdc {
namespace {

void bell_line(Console& console, const std::string& text) {
  console.write(std::string(1, BELL));
  console.write_line(text);
}

// The supply voltage is never solved, so a blank answer cannot stand: it is
// refused like any other answer and the next line (or prompt) is read.
void read_supply_voltage(Console& console, MotorState& motor) {
  for (;;) {
    bool blank = false;
    GETABOVE(console, motor.DATAFILE, "power supply voltage  (Volts)", motor.VS, blank);
    if (!blank) return;
    bell_line(console, "The power supply voltage cannot be solved: enter a value above zero.");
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

}  // namespace

void GETMOTORPARAMETERS(Console& console, MotorState& motor, const std::vector<std::string>& args) {
  motor.DATAPOINTS = 0;
  const bool with_file = !args.empty();
  if (with_file) {
    motor.FILENAME = args.front();
    if (!motor.DATAFILE.open(motor.FILENAME)) {
      bell_line(console, "Unable to find motor data file " + motor.FILENAME + ".");
      throw ProgramStop{1};
    }
  }
  read_supply_voltage(console, motor);
  GETABOVE(console, motor.DATAFILE, "voltage constant (Volts/KRPM)", motor.KE, motor.FINDKE);
  if (motor.FINDKE) {
    GETABOVE(console, motor.DATAFILE, "torque constant   (In*Oz/Amp)", motor.KT, motor.FINDKT);
    if (!motor.FINDKT) {
      motor.KE = static_cast<long double>(motor.KT) / TE;
      motor.FINDKE = false;
    }
  } else {
    motor.KT = TE * static_cast<long double>(motor.KE);
    motor.FINDKT = false;
  }
  GETVALUE(console, motor.DATAFILE, "static drag friction  (In*Oz)", motor.FS, motor.FINDFS);
  GETVALUE(console, motor.DATAFILE, "damping friction (In*Oz/KRPM)", motor.FD, motor.FINDFD);
  GETABOVE(console, motor.DATAFILE, "total motor resistance (Ohms)", motor.RC, motor.FINDRC);
  if (with_file) motor.DATAFILE.close();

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
      bell_line(console, "Motor Voltage and RPM must be numbers.");
      continue;
    }
    motor.VOLTS[n] = *volts;
    motor.RPM[n] = *rpm;
    bool VALIDDATA = motor.VOLTS[n] > 0 && motor.RPM[n] > 0;
    if (VALIDDATA && n > 1) {
      for (std::uint16_t INDEX = 1; INDEX <= n - 1; ++INDEX) {
        if (motor.VOLTS[INDEX] == motor.VOLTS[n]) {
          bell_line(console, "Same Voltage as motor data point " + std::to_string(INDEX) + ".");
          VALIDDATA = false;
        }
        if (motor.RPM[INDEX] == motor.RPM[n]) {
          bell_line(console, "Same RPM as motor data point " + std::to_string(INDEX) + ".");
          VALIDDATA = false;
        }
      }
    } else if (!VALIDDATA) {
      bell_line(console, "Motor Voltage and RPM must be above zero.");
    }
    if (VALIDDATA) return;
  }
}

}  // namespace pmdc
