// The motor description file, TOML, both ways. Every value with a dimension
// is a string of a number and its unit, as a datasheet prints it
// (torque_constant = "30.2 mN·m/A"); name is a plain string. A bare number
// for a value with a dimension, a unit of another dimension, or a TOML
// syntax error is refused with its line and column; an unknown key is a
// warning that names it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "motor/described_motor.h"
#include "motor/units.h"

namespace pmdc {

// Which values a key takes.
enum class Sign { positive, not_negative, any };

// One key of the file: its name, the dimension of its value and the member
// it fills. A key of a new kind is one more row of this table.
struct DescriptionKey {
  const char* name;
  Dimension dimension;
  DescribedMotor::Value DescribedMotor::*member;
  Sign sign = Sign::positive;
};

std::span<const DescriptionKey> description_keys();
const DescriptionKey* find_description_key(std::string_view name);

// A value as typed: a number and its unit ("30.2 mN·m/A", "100mNm"), in SI.
// A number of up to 17 significant digits reads as the data file reads it,
// to the nearest double; a longer one (pmdc's own saved files) keeps the
// extended precision. The failure does not name a key: the caller does.
Result<long double> read_quantity(std::string_view text, Dimension wanted);

// What follows the number of a value ("mN·m" of "4.14 mN·m"); empty when
// nothing does or the value starts with no number.
std::string_view unit_part(std::string_view text);

struct DescriptionReading {
  DescribedMotor motor;
  std::vector<std::string> warnings;  // one line each, "line 7: unknown key ..."
};

// text: the file's content. A failure is one line: "line L, column C: ...".
Result<DescriptionReading> read_motor_description(std::string_view text);

// A key of a description as its file gives it, for a form that shows the
// values as written: a quoted value's text as the reader takes it, and the
// key's line in TOML that reads back to the same value.
struct WrittenValue {
  std::string key;
  std::optional<std::string> text;  // a quoted value's text; none for a bare number
  std::string line;                 // key = value
};
// The name and the known keys of a description, in the reader's order;
// none for a file that does not parse.
std::vector<WrittenValue> written_values(std::string_view text);

// The description of a motor in SI, with the name where it has one: every
// value reads back to the same double.
std::string format_motor_description(const DescribedMotor& motor);

// A file named NAME.toml (any case) is a motor description, whatever it holds.
bool is_description_file_name(std::string_view name);

}  // namespace pmdc
