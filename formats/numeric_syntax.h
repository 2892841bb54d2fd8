// Reading a number the way the dialogue and the data file write them:
// leading blanks, an optional sign, digits with an optional point, an
// optional exponent below 4999 in size, and nothing after.
#pragma once

#include <string_view>

namespace pmdc {

struct NumberReading {
  double value = 0;  // 0 unless accepted
  int error = 0;     // 0 when accepted, else the position (from 1) of the first bad character
};

// A number beyond the range of a double is refused too (error at its first
// digit): it never turns into infinity. A number too small for a double
// reads as 0; a negative zero reads as plain 0.
NumberReading read_number(std::string_view text);

}  // namespace pmdc
