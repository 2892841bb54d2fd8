#include "formats/numeric_syntax.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "motor/exact_decimal.h"

namespace pmdc {
namespace {

constexpr long MAX_EXPONENT = 4999;  // the exponent's size must stay below this

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

NumberReading refuse_at(std::size_t index) {
  return {0, static_cast<int>(index) + 1};
}

}  // namespace

NumberReading read_number(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::size_t mantissa_start = i;
  std::string mantissa;
  bool digits = false;
  bool point = false;
  for (; i < text.size(); ++i) {
    if (is_digit(text[i])) {
      mantissa += text[i];
      digits = true;
    } else if (text[i] == '.' && !point) {
      mantissa += '.';
      point = true;
    } else {
      break;
    }
  }
  if (!digits && !point) return refuse_at(i);
  long exponent = 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool exponent_negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      exponent_negative = text[i] == '-';
      ++i;
    }
    if (i >= text.size() || !is_digit(text[i])) return refuse_at(i);
    for (; i < text.size() && is_digit(text[i]); ++i) {
      // Saturate: leading zeros are fine, the size limit is what counts.
      exponent = std::min(exponent * 10 + (text[i] - '0'), MAX_EXPONENT);
    }
    if (exponent >= MAX_EXPONENT) return refuse_at(i - 1);
    if (exponent_negative) exponent = -exponent;
  }
  if (i < text.size()) return refuse_at(i);
  if (!digits) return {0, 0};  // a lone point reads as zero

  // The text is now plain decimal: its digits and the point's place.
  const std::size_t at = mantissa.find('.');
  if (at != std::string::npos) {
    exponent -= static_cast<long>(mantissa.size() - at - 1);
    mantissa.erase(at, 1);
  }
  double value = decimal_to_double(mantissa, exponent);
  if (!std::isfinite(value)) return refuse_at(mantissa_start);
  if (negative) value = -value;
  if (value == 0) value = 0;  // -0 would print with a sign in the data file
  return {value, 0};
}

}  // namespace pmdc
