// Decimal scientific forms of a double, rounded half away from zero on the
// value's exact binary expansion (never on a pre-rounded printf string).
#include "motor/number_field.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace pmdc {
namespace {

// A double has at most 767 significant decimal digits, so this many digits
// after the point make glibc print the exact expansion, with nothing left to
// round.
constexpr int exact_fraction_digits = 780;

struct ExactDecimal {
  std::string digits;  // all significant digits, first one nonzero
  int exponent = 0;
};

ExactDecimal exact_decimal(double magnitude) {
  std::array<char, exact_fraction_digits + 32> text{};
  std::snprintf(text.data(), text.size(), "%.*e", exact_fraction_digits, magnitude);
  ExactDecimal result;
  const char* p = text.data();
  for (; *p != 'e'; ++p) {
    if (*p != '.') result.digits.push_back(*p);
  }
  result.exponent = std::atoi(p + 1);
  return result;
}

// Digits enough to round to count places exactly: the first count + 24
// significant digits as glibc rounds them (cheap), unless that tail reads as
// an exact half, where only the full expansion can tell a tie from a value
// just below it. A printed tail that is not 5000... lies on the same side of
// the half as the exact one, and one that carried into the leading digits
// reads 000..., which leaves them as they must be.
ExactDecimal decisive_decimal(double magnitude, int count) {
  constexpr int guard = 24;
  if (count > 64) return exact_decimal(magnitude);
  std::array<char, 128> text{};
  std::snprintf(text.data(), text.size(), "%.*e", count - 1 + guard, magnitude);
  ExactDecimal result;
  const char* p = text.data();
  for (; *p != 'e'; ++p) {
    if (*p != '.') result.digits.push_back(*p);
  }
  result.exponent = std::atoi(p + 1);
  const std::string tail = result.digits.substr(static_cast<std::size_t>(count));
  if (tail == "5" + std::string(guard - 1, '0')) return exact_decimal(magnitude);
  return result;
}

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
  ExactDecimal exact = decisive_decimal(std::fabs(value), significant_digits);
  result.exponent = exact.exponent;
  result.digits = exact.digits.substr(0, count);
  // The digits decide exactly, so a first dropped digit of 5 or more means
  // the rest is at least half a unit: round the magnitude up.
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
