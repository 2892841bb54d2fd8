// The program's calls into the maths library go through
// app/maths_on_first_call.cpp (linked into this test as into the program):
// each function gives the bits the library's own gives this test, for
// ordinary, edge and non-finite arguments.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

extern "C" {
// NOLINTBEGIN(bugprone-reserved-identifier)
long double __wrap_fmodl(long double x, long double y);
double __wrap_ldexp(double x, int e);
long __wrap_lround(double x);
double __wrap_pow(double x, double y);
long double __wrap_powl(long double x, long double y);
long double __wrap_sqrtl(long double x);
// NOLINTEND(bugprone-reserved-identifier)
}

namespace {

constexpr long double INF = std::numeric_limits<long double>::infinity();
constexpr long double NOT_A_NUMBER = std::numeric_limits<long double>::quiet_NaN();
constexpr long double LARGEST = std::numeric_limits<long double>::max();

// The 80 bits of an extended value (the rest of its 16 bytes is padding).
bool same_bits(long double a, long double b) {
  return std::memcmp(&a, &b, 10) == 0;
}

bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

const std::vector<long double> ARGUMENTS = {
    0.0L,       -0.0L,    1.0L,      -1.0L,   0.5L, 2.5L,  -2.5L, 10.0L, 1e-300L,
    3.3e-4940L, 11356.5L, -11400.0L, LARGEST, 0.1L, 7.25L, INF,   -INF,  NOT_A_NUMBER};

TEST(MathsOnFirstCall, EachFunctionGivesTheLibrarysBits) {
  for (const long double x : ARGUMENTS) {
    EXPECT_TRUE(same_bits(__wrap_sqrtl(x), sqrtl(x))) << "sqrtl " << x;
    const auto dx = static_cast<double>(x);
    for (const int e : {-1100, -70, 0, 3, 1100})
      EXPECT_TRUE(same_bits(__wrap_ldexp(dx, e), ldexp(dx, e))) << "ldexp " << dx << " " << e;
    for (const long double y : {-3.0L, -0.5L, 0.0L, 0.75L, 2.0L, 1e10L, INF, NOT_A_NUMBER}) {
      EXPECT_TRUE(same_bits(__wrap_fmodl(x, y), fmodl(x, y))) << "fmodl " << x << " " << y;
      EXPECT_TRUE(same_bits(__wrap_powl(x, y), powl(x, y))) << "powl " << x << " " << y;
      const auto dy = static_cast<double>(y);
      EXPECT_TRUE(same_bits(__wrap_pow(dx, dy), pow(dx, dy))) << "pow " << dx << " " << dy;
    }
  }
}

TEST(MathsOnFirstCall, LroundRoundsHalvesAwayFromZeroAsTheLibraryDoes) {
  for (const double x : {0.5, -0.5, 1.5, 2.5, -2.5, 0.49999999999999994, 3779.527559055118,
                         4503599627370495.5, -4503599627370495.5, 9.0e18}) {
    EXPECT_EQ(__wrap_lround(x), lround(x)) << x;
  }
}

}  // namespace
