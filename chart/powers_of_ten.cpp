// The chart's powers of ten, as the x86 build has always computed them:
// expl(E * logl(10)) in the 80-bit format. Worked out here on integers
// rather than by the functions, because where long double is wider the C
// library's expl and logl are only double precision; and rather than from
// a table of the 641 values, which was a tenth of what the page loads.
// The argument E * logl(10) is rounded to 64 bits first, so the value is
// 10^E * e^d, d the small error of that argument; the exact power to 126
// bits, times 1 + d, rounded once, is then what expl gives but for the 66
// exponents where expl itself is a unit off. The chart tests hold every
// value against the functions on x86.
#include "chart/powers_of_ten.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "motor/power_of_two.h"

namespace pmdc {
namespace {

__extension__ typedef unsigned __int128 Wide;  // NOLINT: no standard 128-bit type
__extension__ typedef __int128 SignedWide;     // NOLINT: the same
constexpr std::uint64_t LOW_WORD = ~std::uint64_t{0};

// logl(10): its significand, the value being LN10 * 2^-62, and how far
// that is above ln 10, in units of 2^-126.
constexpr std::uint64_t LN10 = 0x935d8dddaaa8ac17u;
constexpr std::int64_t LN10_EXCESS = 0x15a929d47d2cf5d7;

// The exponents where expl's result is a unit above or below the exactly
// rounded value, one bit for each from LOWEST_POWER_OF_TEN on.
constexpr int WORDS = (HIGHEST_POWER_OF_TEN - LOWEST_POWER_OF_TEN) / 64 + 1;
constexpr std::uint64_t UNIT_ABOVE[WORDS] = {
    0x0000800000000400u, 0x0000000000002000u, 0x4000040000000420u, 0x0000800000020100u,
    0x0000820050000000u, 0x2100200802200000u, 0x00010000a0820000u, 0x0000080880000000u,
    0x0000902000000008u, 0x0400200000000000u, 0x0000000000000000u};
constexpr std::uint64_t UNIT_BELOW[WORDS] = {
    0x0000000000040100u, 0x18000000c0000000u, 0x1002000200048000u, 0x0000002400000000u,
    0x4000000002000000u, 0x0000000200080200u, 0x0000800804000000u, 0x0000000000002088u,
    0x4000004000000000u, 0x1043100000004000u, 0x0000000000000000u};

// A power of ten as M * 2^exponent, M's leading bit at bit 126 (one bit
// spare for the correction), each step toward it cut short by less than
// 16 units of M.
struct Power {
  Wide M = Wide{1} << 126;
  int exponent = -126;
};

int bit_length(Wide v) {
  const auto high = static_cast<std::uint64_t>(v >> 64);
  if (high != 0) return 128 - __builtin_clzll(high);
  const auto low = static_cast<std::uint64_t>(v);
  return low == 0 ? 0 : 64 - __builtin_clzll(low);
}

void times_ten(Power& p) {
  const Wide high = (p.M >> 64) * 10, low = (p.M & LOW_WORD) * 10;
  const Wide top = high + (low >> 64);  // the product is top * 2^64 + the low word of low
  const int shift = top >> 66 != 0 ? 4 : 3;
  p.M = (top << (64 - shift)) | ((low & LOW_WORD) >> shift);
  p.exponent += shift;
}

// floor(M / 10) by words small enough for 64-bit division; rest is M % 10.
Wide tenth_of(Wide M, std::uint64_t& rest) {
  const auto high = static_cast<std::uint64_t>(M >> 64), low = static_cast<std::uint64_t>(M);
  std::uint64_t part = ((high % 10) << 32) | (low >> 32);
  const std::uint64_t middle = part / 10;
  part = ((part % 10) << 32) | (low & 0xFFFFFFFFu);
  rest = part % 10;
  return (Wide{high / 10} << 64) | (middle << 32) | (part / 10);
}

void divide_by_ten(Power& p) {
  const int shift = p.M < (Wide{10} << 123) ? 4 : 3;
  std::uint64_t rest = 0;
  const Wide quotient = tenth_of(p.M, rest);
  p.M = (quotient << shift) + ((rest << shift) / 10);
  p.exponent -= shift;
}

// d = E * logl(10), rounded to 64 bits as the x87 rounds it, less E ln 10,
// in units of 2^-116 (its size is below 2^-53).
SignedWide argument_error(int E) {
  const auto n = static_cast<std::uint64_t>(E < 0 ? -E : E);
  const Wide product = Wide{n} * LN10;  // exact, in units of 2^-62
  const int dropped = bit_length(product) - 64;
  SignedWide rounding = 0;
  if (dropped > 0) {
    const Wide unit = Wide{1} << dropped, half = unit >> 1, rest = product & (unit - 1);
    const bool up = rest > half || (rest == half && (product & unit) != 0);
    rounding = up ? static_cast<SignedWide>(unit - rest) : -static_cast<SignedWide>(rest);
  }
  const SignedWide d =
      (rounding << 54) + ((SignedWide{static_cast<std::int64_t>(n)} * LN10_EXCESS) >> 10);
  return E < 0 ? -d : d;
}

// 2^e as a double; past the normal numbers (no chart's scale), from the
// maths library.
double power_of_two(int e) {
  if (e < DBL_MIN_EXP - 1 || e > DBL_MAX_EXP - 1) return std::ldexp(1.0, e);
  return normal_power_of_two(e);
}

bool bit(const std::uint64_t (&set)[WORDS], int index) {
  return ((set[index / 64] >> (index % 64)) & 1) != 0;
}

}  // namespace

Extended power_of_ten(int E) {
  Power p;
  for (int k = 0; k < E; ++k) times_ten(p);
  for (int k = 0; k > E; --k) divide_by_ten(p);
  // 10^E * e^d, as 10^E * (1 + d): d^2 is below 2^-106.
  const SignedWide d = argument_error(E);
  const Wide change = ((p.M >> 64) * static_cast<Wide>(d < 0 ? -d : d)) >> 52;
  const Wide exact = d < 0 ? p.M - change : p.M + change;
  const int dropped = bit_length(exact) - 64;
  const Wide unit = Wide{1} << dropped, half = unit >> 1, rest = exact & (unit - 1);
  auto significand = static_cast<std::uint64_t>(exact >> dropped);
  int exponent = p.exponent + dropped;
  if (rest > half || (rest == half && (significand & 1) != 0)) {
    if (++significand == 0) significand = std::uint64_t{1} << 63, ++exponent;
  }
  // Outside the range no double's scale reaches, the exactly rounded value.
  if (E >= LOWEST_POWER_OF_TEN && E <= HIGHEST_POWER_OF_TEN) {
    const int index = E - LOWEST_POWER_OF_TEN;
    if (bit(UNIT_ABOVE, index)) ++significand;
    if (bit(UNIT_BELOW, index)) --significand;
  }
  // Scaled by two powers of two a double holds: exact, and no long double
  // function, which the browser build would do in quadruple arithmetic.
  const int part = exponent / 2;
  return Extended(significand) * power_of_two(part) * power_of_two(exponent - part);
}

}  // namespace pmdc
