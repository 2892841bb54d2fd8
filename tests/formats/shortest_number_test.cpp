// The shortest number of the CSV and JSON against the standard library's
// own shortest form, std::to_chars, on the doubles that matter: powers of
// ten at the switch between the plain and the exponent form, the ends of
// the range, and random bit patterns and short decimals.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "formats/curve_data.h"

namespace pmdc {
namespace {

std::string standard_shortest(double value) {
  char text[64];
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end.ptr);
}

TEST(ShortestNumber, WritesWhatToCharsWrites) {
  std::vector<double> values = {0.0,
                                -0.0,
                                1.0,
                                -2.5,
                                0.1,
                                1.0 / 3,
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::denorm_min(),
                                9007199254740993.0,
                                123456789012345678.0};
  for (int e = -30; e <= 30; ++e) {
    values.push_back(std::pow(10.0, e));
    values.push_back(1.5 * std::pow(10.0, e));
    values.push_back(123.0 * std::pow(10.0, e));
  }
  std::mt19937_64 random(24);
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t bits = random();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    if (std::isfinite(value)) values.push_back(value);
    values.push_back(static_cast<double>(random() % 100000) /
                     std::pow(10.0, static_cast<double>(random() % 12)));
  }
  for (const double value : values) {
    ASSERT_EQ(shortest_number(value), standard_shortest(value)) << value;
  }
}

}  // namespace
}  // namespace pmdc
