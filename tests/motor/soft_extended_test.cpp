// The integer form of the 80-bit format against this machine's own x87
// long double, bit for bit: every operation the model uses, on operands
// chosen to hit the places rounding goes wrong (ties, carries, cancelling
// sums, far-apart exponents, subnormals, overflow) and on many random ones.
#include "motor/soft_extended.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace pmdc {
namespace {

static_assert(std::numeric_limits<long double>::digits == 64, "this test needs the x87 format");

constexpr int BIAS = 16383;
constexpr std::uint64_t TOP = std::uint64_t{1} << 63;

long double x87(bool negative, int biased, std::uint64_t significand) {
  long double v = 0;
  const auto top = static_cast<std::uint16_t>((negative ? 0x8000 : 0) | biased);
  std::memcpy(&v, &significand, sizeof significand);
  std::memcpy(reinterpret_cast<unsigned char*>(&v) + 8, &top, sizeof top);
  return v;
}

std::string shown(long double v) {
  std::uint64_t significand;
  std::uint16_t top;
  std::memcpy(&significand, &v, sizeof significand);
  std::memcpy(&top, reinterpret_cast<const unsigned char*>(&v) + 8, sizeof top);
  char text[64];
  std::snprintf(text, sizeof text, "%04x:%016llx (%Lg)", top,
                static_cast<unsigned long long>(significand), v);
  return text;
}

// The same bits, or both NaN (whose payloads the integer form does not keep).
bool same(long double expected, long double got) {
  if (std::isnan(expected) || std::isnan(got)) return std::isnan(expected) && std::isnan(got);
  return std::memcmp(&expected, &got, 10) == 0;
}

// Mismatches counted, the first few shown with their operands.
class Tally {
 public:
  explicit Tally(const char* what) : what_(what) {}
  ~Tally() { EXPECT_EQ(misses_, 0) << what_ << ": of " << checked_; }
  void check(long double expected, long double got, long double a, long double b = 0) {
    ++checked_;
    if (same(expected, got)) return;
    if (++misses_ <= 5) {
      ADD_FAILURE() << what_ << " of " << shown(a) << " and " << shown(b) << ": expected "
                    << shown(expected) << ", got " << shown(got);
    }
  }

 private:
  const char* what_;
  long checked_ = 0, misses_ = 0;
};

// Operands that sit where rounding is decided: zeros, infinities, NaN, the
// ends of the range, subnormals, powers of two, halves and all-ones.
std::vector<long double> edge_operands() {
  const long double inf = std::numeric_limits<long double>::infinity();
  std::vector<long double> v = {0.0L,
                                -0.0L,
                                inf,
                                -inf,
                                std::numeric_limits<long double>::quiet_NaN(),
                                1.0L,
                                -1.0L,
                                0.5L,
                                1.5L,
                                2.5L,
                                3.0L,
                                65536.0L,
                                0.99999L,
                                1e300L,
                                std::numeric_limits<long double>::max(),
                                std::numeric_limits<long double>::min(),
                                std::numeric_limits<long double>::denorm_min(),
                                x87(false, 0, TOP - 1),
                                x87(false, 0, 3),
                                x87(false, BIAS, ~std::uint64_t{0}),
                                x87(false, BIAS + 63, ~std::uint64_t{0}),
                                x87(false, BIAS + 63, TOP),
                                x87(false, BIAS - 64, TOP),
                                x87(false, BIAS, TOP | 1),
                                x87(true, BIAS - 1, TOP | 1),
                                x87(false, 0x7FFE, ~std::uint64_t{0})};
  const std::size_t base = v.size();
  for (std::size_t i = 0; i < base; ++i) v.push_back(-v[i]);
  return v;
}

// A random operand: mostly near 1, so sums and differences interact, with
// short significands now and then, so that exact results and ties occur.
long double random_operand(std::mt19937_64& random) {
  const std::uint64_t pick = random();
  int biased = BIAS - 80 + static_cast<int>(pick % 161);
  if ((pick >> 8) % 16 == 0) biased = 1 + static_cast<int>((pick >> 12) % 0x7FFD);  // anywhere
  std::uint64_t significand = random() | TOP;
  if ((pick >> 32) % 3 == 0) significand &= ~((std::uint64_t{1} << ((pick >> 40) % 64)) - 1);
  return x87((pick >> 62) != 0, biased, significand);
}

// b near a: the same binade or one close by, or a's neighbours.
long double partner(std::mt19937_64& random, long double a) {
  const std::uint64_t pick = random();
  if (pick % 4 == 0) return random_operand(random);
  long double b = std::ldexp(a, static_cast<int>(pick >> 8) % 141 - 70);
  if (pick % 4 == 1)
    b = std::nextafter(a, (pick >> 20) % 2 ? 0.0L : std::numeric_limits<long double>::infinity());
  if ((pick >> 30) % 2) b = -b;
  return b;
}

std::vector<std::pair<long double, long double>> operand_pairs() {
  std::vector<std::pair<long double, long double>> pairs;
  const std::vector<long double> edges = edge_operands();
  for (const long double a : edges) {
    for (const long double b : edges) pairs.emplace_back(a, b);
  }
  std::mt19937_64 random(20261226);
  for (int i = 0; i < 300000; ++i) {
    const long double a = random_operand(random);
    pairs.emplace_back(a, partner(random, a));
  }
  return pairs;
}

TEST(SoftExtended, ArithmeticRoundsAsTheX87Does) {
  Tally sum("sum"), difference("difference"), product("product"), quotient("quotient"),
      order("comparison"), remainder("fmod");
  for (const auto& [a, b] : operand_pairs()) {
    const SoftExtended x(a), y(b);
    remainder.check(fmodl(a, b), SoftExtended::remainder(x, y).value(), a, b);
    sum.check(a + b, SoftExtended::sum(x, y).value(), a, b);
    difference.check(a - b, SoftExtended::sum(x, -y).value(), a, b);
    product.check(a * b, SoftExtended::product(x, y).value(), a, b);
    quotient.check(a / b, SoftExtended::quotient(x, y).value(), a, b);
    const std::partial_ordering expected = a <=> b, got = SoftExtended::compare(x, y);
    order.check(expected == got ? 1 : 0, 1, a, b);
  }
}

TEST(SoftExtended, RootsWholeNumbersAndRemaindersAsTheLibraryGivesThem) {
  Tally root("square root"), rint("rint"), trunc("trunc"), remainder("fmod"), back("to and from");
  std::vector<long double> operands = edge_operands();
  std::mt19937_64 random(7);
  for (int i = 0; i < 200000; ++i) operands.push_back(random_operand(random));
  // Whole numbers and halves around the chart's range, for rint and fmod.
  for (int i = 0; i < 20000; ++i) {
    operands.push_back(static_cast<long double>(static_cast<std::int64_t>(random() >> 1)) / 4);
    operands.push_back(static_cast<long double>(static_cast<std::int32_t>(random())) / 2);
  }
  for (const long double a : operands) {
    const SoftExtended x(a);
    back.check(a, x.value(), a);
    root.check(sqrtl(a), SoftExtended::square_root(x).value(), a);
    rint.check(rintl(a), SoftExtended::whole(x, true).value(), a);
    trunc.check(truncl(a), SoftExtended::whole(x, false).value(), a);
    remainder.check(fmodl(a, 65536.0L), SoftExtended::remainder(x, SoftExtended(65536.0L)).value(),
                    a, 65536.0L);
  }
}

TEST(SoftExtended, ConvertsToAndFromDoublesAndIntegersAsTheX87Does) {
  Tally to_double("to a double"), from_double("from a double"), to_integer("to an integer"),
      from_integer("from an integer");
  std::vector<long double> operands = edge_operands();
  std::mt19937_64 random(11);
  for (int i = 0; i < 200000; ++i) operands.push_back(random_operand(random));
  // Around the double's own limits: its subnormals and its overflow.
  for (int i = 0; i < 50000; ++i) {
    const bool negative = (random() & 1) != 0;
    operands.push_back(
        x87(negative, BIAS - 1080 + static_cast<int>(random() % 62), random() | TOP));
    operands.push_back(x87(negative, BIAS + 1023, ~((std::uint64_t{1} << (random() % 16)) - 1)));
  }
  for (const long double a : operands) {
    const SoftExtended x(a);
    const double d = static_cast<double>(a);
    to_double.check(d, static_cast<double>(x), a);
    from_double.check(static_cast<long double>(d), SoftExtended(d).value(), d);
    if (std::fabs(a) < 0x1p63L) {
      to_integer.check(static_cast<long double>(static_cast<std::int64_t>(a)),
                       static_cast<long double>(static_cast<std::int64_t>(x)), a);
    }
  }
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t u = random() >> (random() % 64);
    const auto s = static_cast<std::int64_t>(random());
    from_integer.check(static_cast<long double>(u), SoftExtended(u).value(), u);
    from_integer.check(static_cast<long double>(s), SoftExtended(s).value(), s);
  }
  from_integer.check(-0x1p63L, SoftExtended(std::numeric_limits<std::int64_t>::min()).value(), 0);
}

}  // namespace
}  // namespace pmdc
