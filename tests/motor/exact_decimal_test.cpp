// The exact conversions against the C library's, which are exact too on
// this system: the same digits as printf, the same double as strtod, over
// aimed values (halves between neighbours, subnormals, the ends of the
// range, long digit strings) and random ones over every exponent.
#include "motor/exact_decimal.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace pmdc {
namespace {

// printf's %.*e of a positive double as digits and exponent.
DecimalDigits printed(double magnitude, int count) {
  std::vector<char> text(static_cast<std::size_t>(count) + 32);
  std::snprintf(text.data(), text.size(), "%.*e", count - 1, magnitude);
  DecimalDigits d;
  const char* p = text.data();
  for (; *p != 'e'; ++p) {
    if (*p != '.') d.digits.push_back(*p);
  }
  d.exponent = std::atoi(p + 1);
  return d;
}

std::vector<double> aimed_doubles() {
  std::vector<double> v = {DBL_MAX,
                           DBL_MIN,
                           std::nextafter(DBL_MIN, 0.0),
                           DBL_TRUE_MIN,
                           1,
                           0.1,
                           0.5,
                           2.5,
                           1e22,
                           1e23,
                           9007199254740993.0,
                           123456789012345678.0,
                           5e-324,
                           2.2250738585072014e-308,
                           1.7976931348623157e308,
                           0.3};
  for (double x = 1; x < 1e300; x *= 7.3) v.push_back(x), v.push_back(1 / x);
  return v;
}

std::vector<double> random_doubles(int count) {
  std::mt19937_64 random(20261226);
  std::vector<double> v;
  while (static_cast<int>(v.size()) < count) {
    const double x = std::bit_cast<double>(random() >> 1);  // positive, any exponent
    if (std::isfinite(x) && x > 0) v.push_back(x);
  }
  return v;
}

TEST(ExactDecimal, IsEveryDigitPrintfWrites) {
  std::vector<double> values = aimed_doubles();
  for (const double x : random_doubles(3000)) values.push_back(x);
  for (const double x : values) {
    const DecimalDigits exact = exact_decimal(x);
    ASSERT_NE(exact.digits.back(), '0') << x;
    // 780 digits hold every double's expansion in full.
    DecimalDigits full = printed(x, 780);
    full.digits.erase(full.digits.find_last_not_of('0') + 1);
    ASSERT_EQ(exact.digits, full.digits) << x;
    ASSERT_EQ(exact.exponent, full.exponent) << x;
    for (const int count : {1, 2, 6, 15, 16, 17, 21}) {
      const DecimalDigits rounded = rounded_to_even(exact, count);
      const DecimalDigits want = printed(x, count);
      ASSERT_EQ(rounded.digits, want.digits) << x << " to " << count;
      ASSERT_EQ(rounded.exponent, want.exponent) << x << " to " << count;
    }
  }
}

TEST(ExactDecimal, RoundsExactTiesToEven) {
  // 0.125 and 0.375 are exact: their third digit is a true half.
  EXPECT_EQ(rounded_to_even(exact_decimal(0.125), 2).digits, "12");
  EXPECT_EQ(rounded_to_even(exact_decimal(0.375), 2).digits, "38");
  const DecimalDigits carried = rounded_to_even(exact_decimal(9.96), 2);
  EXPECT_EQ(carried.digits, "10");
  EXPECT_EQ(carried.exponent, 1);
}

double read_by_library(const std::string& digits, long exponent) {
  return std::strtod((digits + "e" + std::to_string(exponent)).c_str(), nullptr);
}

TEST(DecimalToDouble, IsWhatStrtodReads) {
  std::vector<std::pair<std::string, long>> cases = {
      {"0", 0},
      {"000", 5},
      {"1", 0},
      {"17976931348623157", 292},
      {"17976931348623159", 292},
      {"1", 309},
      {"1", -324},
      {"2", -324},
      {"3", -324},
      {"24703282292062327", -340},
      {"24703282292062328", -340},
      {"1", -400},
      {"1", 400},
      {"9007199254740993", 0},
      {"123", -2},
      {std::string(300, '9'), -300},
      {std::string("1").append(200, '0').append("1"), -200}};
  // Halves between neighbouring doubles, and a hair to each side: the
  // cases where reading a digit too few or too many goes wrong.
  std::vector<double> values = aimed_doubles();
  for (const double x : random_doubles(2000)) values.push_back(x);
  for (const double x : values) {
    const double next = std::nextafter(x, INFINITY);
    if (!std::isfinite(next)) continue;
    const long double half = (static_cast<long double>(x) + next) / 2;  // exact in 64 bits
    char text[900];
    std::snprintf(text, sizeof text, "%.800Le", half);
    std::string digits;
    const char* p = text;
    for (; *p != 'e'; ++p) {
      if (*p != '.') digits.push_back(*p);
    }
    const long exponent = std::atol(p + 1) - 800;
    // The half to 18 and 19 digits: a hair off it, where what lies below
    // the first 64 bits decides.
    for (const int count : {18, 19}) {
      const DecimalDigits near = rounded_to_even({digits, std::atoi(p + 1)}, count);
      cases.emplace_back(near.digits, near.exponent - count + 1);
    }
    cases.emplace_back(digits, exponent);
    cases.emplace_back(digits + "1", exponent - 1);
    std::string below = digits;
    below.erase(below.find_last_not_of('0') + 1);
    below.back() = static_cast<char>(below.back() - 1);
    cases.emplace_back(below + "9", exponent + static_cast<long>(digits.size() - below.size()) - 1);
    if (const long whole = exponent + static_cast<long>(digits.size() - below.size()); whole >= 0) {
      // A half that is a whole number, and one either side of it, read
      // with no fraction at all.
      std::string plain =
          digits.substr(0, below.size()) + std::string(static_cast<std::size_t>(whole), '0');
      cases.emplace_back(plain.substr(0, below.size()), whole);
      std::string up = plain, down = plain;
      std::size_t i = up.size();
      while (up[i - 1] == '9') up[--i] = '0';
      ++up[i - 1];
      for (i = down.size(); down[i - 1] == '0';) down[--i] = '9';
      --down[i - 1];
      cases.emplace_back(up, 0);
      cases.emplace_back(down, 0);
    }
    const DecimalDigits shortest17 = rounded_to_even(exact_decimal(x), 17);
    cases.emplace_back(shortest17.digits, shortest17.exponent - 16);
  }
  // Short ones, the usual case: 15 to 17 digits of ordinary values and
  // their neighbours, and halves between large whole doubles.
  std::mt19937_64 random(5);
  for (int i = 0; i < 3000; ++i) {
    const double x =
        std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 120));
    for (const int count : {15, 16, 17}) {
      const DecimalDigits d = rounded_to_even(exact_decimal(x), count);
      cases.emplace_back(d.digits, d.exponent - count + 1);
      cases.emplace_back(d.digits + "1", d.exponent - count);
    }
    const auto half = std::to_string(((random() >> 10) | 1) << (random() % 10));  // odd: a half
    cases.emplace_back(half, 0);
    cases.emplace_back(half + "1", -1);
    if (half.back() != '0') {
      cases.emplace_back(half.substr(0, half.size() - 1) + static_cast<char>(half.back() - 1) + "9",
                         -1);
    }
  }
  for (const auto& [digits, exponent] : cases) {
    const double want = read_by_library(digits, exponent);
    const double got = decimal_to_double(digits, exponent);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(want))
        << digits.substr(0, 40) << "... e" << exponent;
  }
}

TEST(GeneralNumber, IsPrintfsG) {
  std::vector<double> values = aimed_doubles();
  for (const double x : random_doubles(1000)) values.push_back(x);
  for (const double x :
       {0.0, -0.0, 1e-5, 1e-4, 0.000123456789, 999999.5, 999995.0, 1e6, 123456.5, 100.0, 0.5, -2.5,
        double{NAN}, -double{NAN}, double{INFINITY}, 1e16, 12345678.0}) {
    values.push_back(x);
  }
  for (const double x : values) {
    for (const double v : {x, -x}) {
      for (const int precision : {1, 6, 17}) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*g", precision, v);
        ASSERT_EQ(general_number(v, precision), text) << precision << " " << text;
      }
    }
  }
}

}  // namespace
}  // namespace pmdc
