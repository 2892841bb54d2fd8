// The powers of ten are, value for value, what x86's expl and
// logl give for the chart's scales: the numbers every chart drawn so far
// was scaled by. (Run natively, where long double is the 80-bit format.)
#include "chart/powers_of_ten.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pmdc {
namespace {

TEST(PowersOfTen, AreTheNativeFunctionsValues) {
  if (std::numeric_limits<long double>::digits != 64) GTEST_SKIP() << "not the x86 format";
  for (int E = LOWEST_POWER_OF_TEN; E <= HIGHEST_POWER_OF_TEN; ++E) {
    const long double native = ::expl(static_cast<long double>(E) * ::logl(10.0L));
    ASSERT_EQ(static_cast<long double>(power_of_ten(E)), native) << "10^" << E;
  }
}

TEST(PowersOfTen, AreWithinAUnitOfTheExactPower) {
  // An independent check of the values' scale: 10^E to 64 bits, as the
  // correctly rounded decimal reads, is at most a few units away.
  for (const int E : {-300, -20, -1, 0, 1, 3, 22, 300}) {
    const long double exact = std::stold("1e" + std::to_string(E));
    const long double got = power_of_ten(E);
    EXPECT_LE(std::fabs(got - exact) / exact, 1e-17L) << "10^" << E;
  }
}

}  // namespace
}  // namespace pmdc
