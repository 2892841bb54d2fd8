// The numbers behind the chart for other programs: the curve table at the
// currents the chart samples, as CSV (RFC 4180) and, with the parameters,
// the envelope and any operating points, as JSON. Numbers are written in
// the shortest form that reads back to the same double.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "motor/described_motor.h"
#include "motor/motor_state.h"
#include "motor/operating_point.h"
#include "motor/sized_point.h"

namespace pmdc {

// An operating point asked for, with the load as the user wrote it.
struct NamedPoint {
  std::string load;
  SizedPoint point;
};

// Header row and one record per point, each line ended by CR LF.
std::string curve_csv(const std::vector<SizedPoint>& table);

// What a described motor adds to the results: its name and its datasheet
// check.
struct DatasheetResults {
  std::string name;
  std::vector<CheckRow> check;
};

// changes: what the options changed in the motor (none: no "run_as_asked");
// datasheet: the name first, and the check (each listed value and the
// computed one in SI, the deviation) after the envelope.
std::string motor_json(const MotorState& motor, const std::vector<NamedPoint>& points,
                       const std::vector<SizedPoint>& table,
                       const std::vector<std::string>& changes = {},
                       const DatasheetResults* datasheet = nullptr);

// The shortest text that reads back to the same double.
std::string shortest_number(double value);

// A number of a table row (a CSV column, a JSON key) and its key.
struct TableField {
  const char* key;
  double value;
  const char* literal = nullptr;  // "true", "false" or "null" in place of the value
};
// The columns of the curve table, also the keys of a point in the JSON.
std::vector<TableField> point_fields(const OperatingPoint& point);
// The same with the output shaft and the winding's heat where the point has them.
std::vector<TableField> point_fields(const SizedPoint& point);

// JSON's forms: a string quoted and escaped, a number in its shortest form
// or null (JSON has no infinity or NaN).
std::string json_string(std::string_view text);
std::string json_number(double value);

}  // namespace pmdc
