// Scaling by powers of two without the maths library gives what ldexp
// gives wherever the result is exact: normal, subnormal, past the largest.
#include "motor/power_of_two.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace pmdc {
namespace {

TEST(PowerOfTwo, exactly_scaled_is_ldexp_where_the_product_is_exact) {
  struct Case {
    double x;
    long e;
  };
  const Case cases[] = {{1.0, 0},
                        {3.0, 10},
                        {0x1.fffffffffffffp0, 1023},
                        {1.0, -1022},
                        {1.0, -1074},
                        {5.0, -1074},
                        {6.0, -1075},
                        {0x1.fffffffffffffp52, -1074},
                        {-7.0, 2000},
                        {1.0, 1024},
                        {0.0, 5000},
                        {-0.0, -5000},
                        {0x1p60, -1130}};
  for (const Case& c : cases) {
    const double want = std::ldexp(c.x, static_cast<int>(c.e));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(exactly_scaled(c.x, c.e)),
              std::bit_cast<std::uint64_t>(want))
        << c.x << " * 2^" << c.e;
  }
  EXPECT_EQ(normal_power_of_two(-1022), std::numeric_limits<double>::min());
  EXPECT_EQ(normal_power_of_two(0), 1.0);
}

}  // namespace
}  // namespace pmdc
