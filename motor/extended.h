// The precision the model's formulas are evaluated in: x86's 80-bit
// extended format, a 64-bit significand, each result rounded to a double
// where it is stored. Where long double is that format, Extended is long
// double itself. Where long double is wider (WebAssembly's is IEEE
// quadruple, 113 bits, in software), Extended is a long double rounded to
// 64 significant bits after every operation, so each result is the one an
// x86 machine computes; the wider rounding first moves the second only when
// it lands exactly on a half, about once in 2^48 operations.
#pragma once

#include <cmath>
#include <compare>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace pmdc {

inline constexpr int EXTENDED_DIGITS = 64;

// An IEEE quadruple, as its two little-endian words (word 0 the low 64 bits
// of the fraction; word 1 the sign, the 15-bit exponent and the high 48
// bits), rounded to EXTENDED_DIGITS significant bits, to nearest, ties to
// even. Infinity and NaN stay; so do zero and the subnormals, far below
// any double and any result the model keeps.
inline void round_quadruple_words(std::uint64_t (&word)[2]) {
  const std::uint64_t exponent = (word[1] >> 48) & 0x7FFF;
  if (exponent == 0x7FFF || exponent == 0) return;
  constexpr int dropped = 113 - EXTENDED_DIGITS;
  constexpr std::uint64_t unit = std::uint64_t{1} << dropped, half = unit >> 1;
  const std::uint64_t rest = word[0] & (unit - 1);
  word[0] -= rest;
  if (rest > half || (rest == half && (word[0] & unit) != 0)) {
    word[0] += unit;
    if (word[0] == 0) ++word[1];  // the carry runs on into the exponent if it must
  }
}

// v rounded to EXTENDED_DIGITS significant bits.
inline long double to_extended_digits(long double v) {
  constexpr int digits = std::numeric_limits<long double>::digits;
  static_assert(digits == EXTENDED_DIGITS || (digits == 113 && sizeof(long double) == 16));
  if (digits == EXTENDED_DIGITS) return v;
  std::uint64_t word[2];
  std::memcpy(word, &v, sizeof word);
  round_quadruple_words(word);
  std::memcpy(&v, word, sizeof word);
  return v;
}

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

// A long double held to EXTENDED_DIGITS significant bits.
class RoundedExtended {
 public:
  RoundedExtended() = default;
  RoundedExtended(long double v)
      : v_(to_extended_digits(v)) {}    // NOLINT: as a long double converts
  RoundedExtended(double v) : v_(v) {}  // NOLINT: exact
  template <class I, std::enable_if_t<std::is_integral_v<I>, int> = 0>
  RoundedExtended(I v) : v_(to_extended_digits(static_cast<long double>(v))) {}  // NOLINT

  // To a double, rounded once, as long double converts.
  operator double() const { return static_cast<double>(v_); }  // NOLINT
  long double value() const { return v_; }

  friend RoundedExtended operator-(RoundedExtended a) { return RoundedExtended(-a.v_); }
  RoundedExtended& operator+=(RoundedExtended b) { return *this = RoundedExtended(v_ + b.v_); }
  RoundedExtended& operator-=(RoundedExtended b) { return *this = RoundedExtended(v_ - b.v_); }
  RoundedExtended& operator*=(RoundedExtended b) { return *this = RoundedExtended(v_ * b.v_); }
  RoundedExtended& operator/=(RoundedExtended b) { return *this = RoundedExtended(v_ / b.v_); }

 private:
  long double v_ = 0;
};

// Either side may be a plain number: it is taken into the format first, as
// the x86 machine loads it.
template <class A, class B>
concept ExtendedOperands = (std::is_same_v<A, RoundedExtended> &&
                            (std::is_same_v<B, RoundedExtended> || std::is_arithmetic_v<B>)) ||
                           (std::is_arithmetic_v<A> && std::is_same_v<B, RoundedExtended>);

template <class A, class B>
requires ExtendedOperands<A, B> RoundedExtended operator+(A a, B b) {
  return RoundedExtended(a).value() + RoundedExtended(b).value();
}
template <class A, class B>
requires ExtendedOperands<A, B> RoundedExtended operator-(A a, B b) {
  return RoundedExtended(a).value() - RoundedExtended(b).value();
}
template <class A, class B>
requires ExtendedOperands<A, B> RoundedExtended operator*(A a, B b) {
  return RoundedExtended(a).value() * RoundedExtended(b).value();
}
template <class A, class B>
requires ExtendedOperands<A, B> RoundedExtended operator/(A a, B b) {
  return RoundedExtended(a).value() / RoundedExtended(b).value();
}
template <class A, class B>
requires ExtendedOperands<A, B>
bool operator==(A a, B b) {
  return RoundedExtended(a).value() == RoundedExtended(b).value();
}
template <class A, class B>
requires ExtendedOperands<A, B>
auto operator<=>(A a, B b) {
  return RoundedExtended(a).value() <=> RoundedExtended(b).value();
}

using Extended = std::conditional_t<std::numeric_limits<long double>::digits == EXTENDED_DIGITS,
                                    long double, RoundedExtended>;

// The value as a long double, every bit kept.
inline long double extended_value(long double v) {
  return v;
}
inline long double extended_value(RoundedExtended v) {
  return v.value();
}

// The functions the model uses, correctly rounded in either form.
inline long double extended_sqrt(long double v) {
  return sqrtl(v);
}
inline RoundedExtended extended_sqrt(RoundedExtended v) {
  return sqrtl(v.value());
}
inline long double extended_rint(long double v) {
  return rintl(v);
}
inline RoundedExtended extended_rint(RoundedExtended v) {
  return rintl(v.value());
}
inline long double extended_trunc(long double v) {
  return truncl(v);
}
inline RoundedExtended extended_trunc(RoundedExtended v) {
  return truncl(v.value());
}
inline long double extended_fabs(long double v) {
  return fabsl(v);
}
inline RoundedExtended extended_fabs(RoundedExtended v) {
  return fabsl(v.value());
}
inline long double extended_fmod(long double v, long double m) {
  return fmodl(v, m);
}
inline RoundedExtended extended_fmod(RoundedExtended v, long double m) {
  return fmodl(v.value(), m);
}
inline bool extended_isfinite(long double v) {
  return std::isfinite(v);
}
inline bool extended_isfinite(RoundedExtended v) {
  return std::isfinite(v.value());
}

}  // namespace pmdc
