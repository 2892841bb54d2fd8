// The precision the model's formulas are evaluated in: x86's 80-bit
// extended format, a 64-bit significand, each result rounded to a double
// where it is stored. Where long double is that format, Extended is long
// double itself. Elsewhere (WebAssembly's long double is IEEE quadruple,
// in software) Extended is the same format computed on integers, so each
// result is the one an x86 machine computes.
#pragma once

#include <cmath>
#include <compare>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "motor/soft_extended.h"

namespace pmdc {

inline constexpr int EXTENDED_DIGITS = 64;

// v rounded to EXTENDED_DIGITS significant bits at compile time, for the
// constants built from others: each step rounds as the x86 machine's
// does. Positive normal values only, which is all the constants are.
constexpr long double extended_constant(long double v) {
  if constexpr (std::numeric_limits<long double>::digits == EXTENDED_DIGITS) {
    return v;
  } else {
    constexpr long double top = 18446744073709551616.0L;  // 2^64
    int scale = 0;
    while (v >= top) v /= 2, ++scale;
    while (v < top / 2) v *= 2, --scale;
    const auto whole = static_cast<unsigned long long>(v);
    const long double rest = v - static_cast<long double>(whole);
    long double rounded = static_cast<long double>(whole);
    if (rest > 0.5L || (rest == 0.5L && (whole & 1) != 0)) rounded += 1;
    for (; scale > 0; --scale) rounded *= 2;
    for (; scale < 0; ++scale) rounded /= 2;
    return rounded;
  }
}
constexpr long double extended_product(long double a, long double b) {
  return extended_constant(a * b);
}
constexpr long double extended_quotient(long double a, long double b) {
  return extended_constant(a / b);
}

// Either side may be a plain number: it is taken into the format first, as
// the x86 machine loads it.
template <class A, class B>
concept ExtendedOperands = (std::is_same_v<A, SoftExtended> &&
                            (std::is_same_v<B, SoftExtended> || std::is_arithmetic_v<B>)) ||
                           (std::is_arithmetic_v<A> && std::is_same_v<B, SoftExtended>);

// A SoftExtended as it is, a plain number converted.
inline const SoftExtended& as_extended(const SoftExtended& v) {
  return v;
}
template <class T>
requires std::is_arithmetic_v<T> SoftExtended as_extended(T v) {
  return SoftExtended(v);
}

template <class A, class B>
requires ExtendedOperands<A, B> SoftExtended operator+(const A& a, const B& b) {
  return SoftExtended::sum(as_extended(a), as_extended(b));
}
template <class A, class B>
requires ExtendedOperands<A, B> SoftExtended operator-(const A& a, const B& b) {
  return SoftExtended::sum(as_extended(a), -as_extended(b));
}
template <class A, class B>
requires ExtendedOperands<A, B> SoftExtended operator*(const A& a, const B& b) {
  return SoftExtended::product(as_extended(a), as_extended(b));
}
template <class A, class B>
requires ExtendedOperands<A, B> SoftExtended operator/(const A& a, const B& b) {
  return SoftExtended::quotient(as_extended(a), as_extended(b));
}
template <class A, class B>
requires ExtendedOperands<A, B>
bool operator==(const A& a, const B& b) {
  return SoftExtended::compare(as_extended(a), as_extended(b)) == 0;
}
template <class A, class B>
requires ExtendedOperands<A, B> std::partial_ordering operator<=>(const A& a, const B& b) {
  return SoftExtended::compare(as_extended(a), as_extended(b));
}

using Extended = std::conditional_t<std::numeric_limits<long double>::digits == EXTENDED_DIGITS,
                                    long double, SoftExtended>;

// The value as a long double, every bit kept.
inline long double extended_value(long double v) {
  return v;
}
inline long double extended_value(SoftExtended v) {
  return v.value();
}

// The functions the model uses, correctly rounded in either form.
inline long double extended_sqrt(long double v) {
  return sqrtl(v);
}
inline SoftExtended extended_sqrt(const SoftExtended& v) {
  return SoftExtended::square_root(v);
}
inline long double extended_rint(long double v) {
  return rintl(v);
}
inline SoftExtended extended_rint(SoftExtended v) {
  return SoftExtended::whole(v, true);
}
inline long double extended_trunc(long double v) {
  return truncl(v);
}
inline SoftExtended extended_trunc(SoftExtended v) {
  return SoftExtended::whole(v, false);
}
inline long double extended_fabs(long double v) {
  return fabsl(v);
}
inline SoftExtended extended_fabs(SoftExtended v) {
  return v.magnitude();
}
inline long double extended_fmod(long double v, long double m) {
  return fmodl(v, m);
}
inline SoftExtended extended_fmod(SoftExtended v, long double m) {
  return SoftExtended::remainder(v, m);
}
inline bool extended_isfinite(long double v) {
  return std::isfinite(v);
}
inline bool extended_isfinite(SoftExtended v) {
  return v.is_finite();
}

}  // namespace pmdc
