// Scientific notation rounded half away from zero on the exact binary value
// of a double: the 23-character number field of the data file and of the
// solver's messages, and the 3-digit form of the chart panel.
#pragma once

#include <string>

namespace pmdc {

struct ScientificDigits {
  bool negative = false;
  std::string digits;  // exactly the requested count of significant digits, "000..." for zero
  int exponent = 0;    // decimal exponent of the first digit (0 for zero)
};

// significant_digits >= 1. Precondition: value is finite.
ScientificDigits round_scientific(double value, int significant_digits);

// sign position, d.dddddddddddddd, 'E', exponent sign, 4 exponent digits: 23 characters.
// A value that is not finite has no digits to show: it gives the sign position
// followed by "Infinity", or " NaN", so a message can still name it.
std::string format_number_field(double value);

}  // namespace pmdc
