// Decimal scientific forms of a double, rounded half away from zero on the
// value's exact binary expansion (never on a pre-rounded printf string).
#include "motor/number_field.h"

#include <cmath>
#include <cstdlib>

#include "motor/exact_decimal.h"

namespace pmdc {
namespace {

// Adds one unit in the last place of a digit string; true when it carries out
// of the first digit (all nines became zeros).
bool increment(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return false;
    }
    *it = '0';
  }
  return true;
}

}  // namespace

ScientificDigits round_scientific(double value, int significant_digits) {
  ScientificDigits result;
  const auto count = static_cast<std::size_t>(significant_digits);
  if (value == 0) {
    result.digits.assign(count, '0');
    return result;
  }
  result.negative = std::signbit(value);
  const DecimalDigits exact = exact_decimal(std::fabs(value));
  result.exponent = exact.exponent;
  result.digits = exact.digits.substr(0, count);
  result.digits.resize(count, '0');
  // The digits are exact, so a first dropped digit of 5 or more means the
  // rest is at least half a unit: round the magnitude up.
  if (exact.digits.size() > count && exact.digits[count] >= '5' && increment(result.digits)) {
    result.digits.assign(count, '0');
    result.digits[0] = '1';
    ++result.exponent;
  }
  return result;
}

std::string format_number_field(double value) {
  if (std::isnan(value)) return " NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : " Infinity";
  const ScientificDigits rounded = round_scientific(value, 15);
  std::string field;
  field.reserve(23);
  field += rounded.negative ? '-' : ' ';
  field += rounded.digits[0];
  field += '.';
  field.append(rounded.digits, 1, std::string::npos);
  field += 'E';
  field += rounded.exponent < 0 ? '-' : '+';
  // A double's decimal exponent lies within -324..308: four digits always suffice.
  int exponent = std::abs(rounded.exponent);
  for (int place = 1000; place > 0; place /= 10) {
    field += static_cast<char>('0' + exponent / place);
    exponent %= place;
  }
  return field;
}

}  // namespace pmdc
