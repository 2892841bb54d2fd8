// What a typed motor value and a no-load point must be, with the line that
// refuses each: the dialogue and the web page both hold answers to these.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "formats/data_file.h"

namespace pmdc {

inline constexpr std::string_view NOT_A_POSITIVE_NUMBER = "Enter a positive number.";
inline constexpr std::string_view NOT_ABOVE_ZERO = "Numeric value must be above zero.";
inline constexpr std::string_view SUPPLY_NOT_SOLVED =
    "The power supply voltage cannot be solved: enter a value above zero.";
inline constexpr std::string_view POINT_NOT_NUMBERS = "Motor Voltage and RPM must be numbers.";
inline constexpr std::string_view POINT_NOT_ABOVE_ZERO =
    "Motor Voltage and RPM must be above zero.";

// A value as typed: a number, or blank (to be solved).
struct TypedValue {
  double value = 0;
  bool blank = false;
};

// The answer for a field: empty is blank, anything else a number of zero
// or above (above zero where the field asks it), as many characters as a
// line keeps. The supply voltage may not be blank.
Result<TypedValue> check_typed_value(MotorField field, std::string_view text);

// Which value of a no-load point a refusal is about.
enum class PointPart { both, volts, rpm };

struct PointRefusal {
  PointPart part;
  std::string message;
};

// Point n (1 based) of motor.VOLTS and motor.RPM against the points before
// it, each refusal in the order the dialogue writes them; none when it stands.
std::vector<PointRefusal> point_refusals(const MotorState& motor, std::uint16_t n);

}  // namespace pmdc
