// Scaling by powers of two without the maths library: a run that reads a
// motor and draws its chart then calls none of its functions, and the
// program loads it only when something else does (app/maths_on_first_call.cpp).
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace pmdc {

// 2^e for the exponents of normal doubles, put together from its bits.
constexpr double normal_power_of_two(int e) {
  constexpr int BIAS = DBL_MAX_EXP - 1;
  constexpr int FRACTION_BITS = DBL_MANT_DIG - 1;
  // The builtin, not std::bit_cast: the browser build's C++ library has none.
  return __builtin_bit_cast(double, static_cast<std::uint64_t>(e + BIAS) << FRACTION_BITS);
}

// x * 2^e where that is a double exactly, or past the largest (infinity),
// as ldexp gives it: by products of powers of two, none of which loses a
// bit while the result is exact.
inline double exactly_scaled(double x, long e) {
  constexpr int HIGHEST = DBL_MAX_EXP - 1, LOWEST = DBL_MIN_EXP - 1;
  for (; e > HIGHEST && !std::isinf(x) && x != 0; e -= HIGHEST) x *= normal_power_of_two(HIGHEST);
  for (; e < LOWEST && x != 0; e -= LOWEST) x *= normal_power_of_two(LOWEST);
  return e > HIGHEST || e < LOWEST ? x : x * normal_power_of_two(static_cast<int>(e));
}

}  // namespace pmdc
