// The rounding to a 64-bit significand that builds with a wider long double
// evaluate the formulas with, on quadruple-precision bit patterns worked
// out by hand: below, at and above half a unit, ties to even, the carry
// into the exponent, and the values left alone.
#include "motor/extended.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace pmdc {
namespace {

constexpr std::uint64_t ONE_HIGH = 0x3FFF000000000000u;  // 1.0: exponent 16383, fraction 0
constexpr std::uint64_t UNIT = std::uint64_t{1} << 49;   // the last of the 64 bits kept

struct Case {
  const char* name;
  std::uint64_t high, low, rounded_high, rounded_low;
};

TEST(ExtendedDigits, RoundsQuadruplesToSixtyFourBitsToNearestEven) {
  const Case cases[] = {
      {"below half: down", ONE_HIGH, UNIT / 2 - 1, ONE_HIGH, 0},
      {"tie after an even unit: down", ONE_HIGH, UNIT / 2, ONE_HIGH, 0},
      {"tie after an odd unit: up", ONE_HIGH, UNIT + UNIT / 2, ONE_HIGH, 2 * UNIT},
      {"above half: up", ONE_HIGH, UNIT / 2 + 1, ONE_HIGH, UNIT},
      {"carry into the high word", ONE_HIGH, ~std::uint64_t{0}, ONE_HIGH + 1, 0},
      {"carry into the exponent: 2 - tiny is 2", ONE_HIGH | 0xFFFFFFFFFFFFu, ~std::uint64_t{0},
       0x4000000000000000u, 0},
      {"sign kept", ONE_HIGH | (std::uint64_t{1} << 63), UNIT + UNIT / 2,
       ONE_HIGH | (std::uint64_t{1} << 63), 2 * UNIT},
      {"infinity stays", 0x7FFF000000000000u, 0, 0x7FFF000000000000u, 0},
      {"NaN keeps its payload", 0x7FFF800000000000u, 1, 0x7FFF800000000000u, 1},
      {"subnormal stays", 0, 12345, 0, 12345},
  };
  for (const Case& c : cases) {
    std::uint64_t word[2] = {c.low, c.high};
    round_quadruple_words(word);
    EXPECT_EQ(word[1], c.rounded_high) << c.name;
    EXPECT_EQ(word[0], c.rounded_low) << c.name;
  }
}

}  // namespace
}  // namespace pmdc
