// The program's own definitions of libm's functions (app/maths_on_demand.cpp,
// linked into this test as into the program) against libm's, looked up
// directly: the same bits for every argument, in the ranges done here and
// in those passed on.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace {

void* libm() {
  static void* const handle = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
  return handle;
}

template <typename Function>
Function real(const char* name) {
  return reinterpret_cast<Function>(dlsym(libm(), name));
}

// The significand and the sign and exponent of an extended value; the
// padding after its ten bytes is not part of it.
struct ExtendedBits {
  std::uint64_t significand = 0;
  std::uint16_t sign_exponent = 0;
};

ExtendedBits bits_of(long double v) {
  ExtendedBits b;
  std::memcpy(&b.significand, &v, sizeof b.significand);
  std::memcpy(&b.sign_exponent, reinterpret_cast<const unsigned char*>(&v) + 8,
              sizeof b.sign_exponent);
  return b;
}

bool same_bits(long double a, long double b) {
  const ExtendedBits x = bits_of(a), y = bits_of(b);
  return x.significand == y.significand && x.sign_exponent == y.sign_exponent;
}

bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

TEST(MathsOnDemand, ldexpl_gives_libms_bits_normal_subnormal_overflowing_or_not_finite) {
  const auto reference = real<long double (*)(long double, int)>("ldexpl");
  ASSERT_NE(reference, nullptr);
  const long double special[] = {0.0L,
                                 -0.0L,
                                 1.0L,
                                 -1.5L,
                                 LDBL_MIN,
                                 LDBL_MAX,
                                 LDBL_TRUE_MIN,
                                 std::numeric_limits<long double>::infinity(),
                                 -std::numeric_limits<long double>::infinity(),
                                 std::numeric_limits<long double>::quiet_NaN()};
  const int exponents[] = {0,      1,      -1,     63,    -63,    16383,  16384,  -16382,
                           -16383, -16445, -16446, 32768, -32768, 100000, -100000};
  for (const long double x : special)
    for (const int e : exponents)
      EXPECT_TRUE(same_bits(ldexpl(x, e), reference(x, e))) << x << " " << e;
  std::mt19937_64 random(25);
  std::uniform_real_distribution<long double> significand(-2.0L, 2.0L);
  std::uniform_int_distribution<int> exponent(-17000, 17000);
  for (int i = 0; i < 20000; ++i) {
    const long double x = std::ldexp(significand(random), exponent(random) / 2);
    const int e = exponent(random);
    ASSERT_TRUE(same_bits(ldexpl(x, e), reference(x, e))) << x << " " << e;
  }
}

TEST(MathsOnDemand, lround_rounds_halves_away_from_zero_as_libm_does) {
  const auto reference = real<long (*)(double)>("lround");
  ASSERT_NE(reference, nullptr);
  const double cases[] = {0.0,
                          -0.0,
                          0.5,
                          -0.5,
                          1.5,
                          2.5,
                          -2.5,
                          0.49999999999999994,
                          -0.49999999999999994,
                          4503599627370495.5,
                          4503599627370497.0,
                          -4503599627370497.0,
                          0x1p62 - 1024.0,
                          -0x1p62 + 1024.0,
                          1e300};
  for (const double x : cases) EXPECT_EQ(lround(x), reference(x)) << x;
  std::mt19937_64 random(62);
  std::uniform_real_distribution<double> value(-1e6, 1e6);
  for (int i = 0; i < 20000; ++i) {
    const double x = value(random), half = std::floor(x) + 0.5;
    ASSERT_EQ(lround(x), reference(x)) << x;
    ASSERT_EQ(lround(half), reference(half)) << half;
  }
}

TEST(MathsOnDemand, the_others_are_libms_own) {
  const auto sqrt_reference = real<long double (*)(long double)>("sqrtl");
  const auto fmod_reference = real<long double (*)(long double, long double)>("fmodl");
  const auto exp_reference = real<long double (*)(long double)>("expl");
  const auto powl_reference = real<long double (*)(long double, long double)>("powl");
  const auto pow_reference = real<double (*)(double, double)>("pow");
  for (const long double x : {-2.0L, 0.0L, 0.3L, 2.0L, 10.0L, 1e300L}) {
    EXPECT_TRUE(same_bits(sqrtl(x), sqrt_reference(x))) << x;
    EXPECT_TRUE(same_bits(fmodl(x, 0.7L), fmod_reference(x, 0.7L))) << x;
    EXPECT_TRUE(same_bits(expl(x), exp_reference(x))) << x;
    EXPECT_TRUE(same_bits(powl(10.0L, x), powl_reference(10.0L, x))) << x;
    const auto d = static_cast<double>(x);
    EXPECT_TRUE(same_bits(pow(d, 2.4), pow_reference(d, 2.4))) << x;
  }
}

}  // namespace
