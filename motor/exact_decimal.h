// Decimal text and doubles converted exactly, on integers of any size: the
// digits printf writes and the double strtod reads, to the last digit and
// bit, with no C library number conversion (the browser build's pulls in
// quadruple arithmetic in software, more than all of this).
#pragma once

#include <string>
#include <string_view>

namespace pmdc {

// A positive number as significant digits d1 d2 d3 ... and the decimal
// exponent of the first: d1.d2d3... * 10^exponent.
struct DecimalDigits {
  std::string digits;  // the first one nonzero
  int exponent = 0;
};

// Every significant digit of a finite, positive double: its binary value
// written out in full, with no trailing zeros.
DecimalDigits exact_decimal(double magnitude);

// The digits rounded to count significant ones (count >= 1), to nearest,
// ties to even, as printf rounds; fewer digits are padded with zeros.
DecimalDigits rounded_to_even(const DecimalDigits& exact, int count);

// The whole number of the decimal digits times 10^exponent, as the nearest
// double (ties to even), as strtod reads it: infinity above the largest,
// zero or a subnormal below the smallest normal.
double decimal_to_double(std::string_view digits, long exponent);

// value as printf's "%.*g" writes it with that precision (1 to 17).
std::string general_number(double value, int precision);

}  // namespace pmdc
