// The numbers behind the chart as a table a person reads: the parameters,
// given or solved, the operating envelope and operating points, each in the
// program's units and in SI. One line per string, no line ends.
#pragma once

#include <string>
#include <vector>

#include "motor/described_motor.h"
#include "motor/motor_state.h"
#include "motor/operating_point.h"
#include "motor/sized_point.h"
#include "motor/units.h"

namespace pmdc {

// A value and its unit's name.
struct ReportQuantity {
  double value;
  const char* unit;
};

// One row of the report: the name, what it is, where it came from (empty
// for the envelope), the value in the program's unit and in SI, if other.
struct ReportRow {
  const char* name;
  const char* what;
  const char* source;
  ReportQuantity value;
  std::vector<ReportQuantity> si;
};

std::vector<ReportRow> parameter_rows(const MotorState& motor);
std::vector<ReportRow> envelope_rows(const MotorState& motor);

// The six parameters with how each came to be.
std::vector<std::string> parameter_lines(const MotorState& motor);
// The nine values of the operating envelope.
std::vector<std::string> envelope_lines(const MotorState& motor);
// Both, under their headings, separated by an empty line: what --report
// prints. Before them what the options changed in the motor, after them
// its gear and its continuous limit, where it has them.
std::vector<std::string> report_lines(const MotorState& motor,
                                      const std::vector<std::string>& changes = {});
// The gear and the continuous limit under their headings, each after an
// empty line: none for a motor with neither.
std::vector<std::string> sizing_lines(const MotorState& motor);
// One operating point under the heading "Operating point at LOAD", with
// the output shaft and the winding's temperature where the motor has them.
std::vector<std::string> operating_point_lines(const SizedPoint& point, const std::string& load);

// One line: current, speed, torque, output power and efficiency.
std::string operating_point_summary(const OperatingPoint& point);

// A number as the report shows it: six significant digits.
std::string report_number(double value);
// Half a unit in the last of those six digits of value (0 for 0): a number
// closer to value than this is shown as value.
double report_half_unit(double value);

// The unit a report shows a quantity of that dimension in, and how many SI
// units one of it is.
struct ShownUnit {
  const char* text;  // "mN*m/A"
  long double factor;
};
ShownUnit shown_unit(Dimension dimension);
// "+2.3 %", "-96.7 %".
std::string deviation_text(double percent);
// A value of the check, given in SI, in the unit shown: divided in the
// model's precision, so the browser shows the native digits.
double shown_value(long double si, const ShownUnit& unit);
// One line for each deviation beyond WARN_PERCENT: "no-load speed: the
// description lists ..., the motor computes ... (+12.0 %): check ...".
std::vector<std::string> check_warnings(const std::vector<CheckRow>& check);

// The check of a described motor: each listed value, the value the model
// computes and the deviation, under a heading.
std::vector<std::string> check_lines(const std::vector<CheckRow>& check);
// What --report prints for a described motor: its name, the report, then
// the check.
std::vector<std::string> described_report_lines(const MotorState& motor, const std::string& name,
                                                const std::vector<CheckRow>& check,
                                                const std::vector<std::string>& changes = {});

}  // namespace pmdc
