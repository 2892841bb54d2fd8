// x86's 80-bit extended arithmetic (64-bit significand, 15-bit exponent,
// round to nearest, ties to even) done on integers, for builds whose long
// double is another format. Each operation is rounded once, from the exact
// result, as the x87 unit rounds it: a wider float rounded a second time
// would be both slower and, where its first rounding lands on a half,
// wrong. Zeros, infinities, NaN and the format's subnormals behave as the
// x87's do (a NaN's payload and sign are not kept).
#pragma once

#include <bit>
#include <cmath>
#include <compare>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

namespace pmdc {

// An IEEE quadruple, as its two little-endian words (word 0 the low 64 bits
// of the fraction; word 1 the sign, the 15-bit exponent and the high 48
// bits), rounded to 64 significant bits, to nearest, ties to even.
// Infinity and NaN stay; so do zero and the subnormals.
inline void round_quadruple_words(std::uint64_t (&word)[2]) {
  const std::uint64_t exponent = (word[1] >> 48) & 0x7FFF;
  if (exponent == 0x7FFF || exponent == 0) return;
  constexpr int dropped = 113 - 64;
  constexpr std::uint64_t unit = std::uint64_t{1} << dropped, half = unit >> 1;
  const std::uint64_t rest = word[0] & (unit - 1);
  word[0] -= rest;
  if (rest > half || (rest == half && (word[0] & unit) != 0)) {
    word[0] += unit;
    if (word[0] == 0) ++word[1];  // the carry runs on into the exponent if it must
  }
}

// The leading zero bits of a nonzero word: one instruction, where the
// standard library's template is a call in a build made for size.
inline int leading_zeros(std::uint64_t m) {
  return __builtin_clzll(m);
}

class SoftExtended {
 public:
  // A 128-bit whole number as two words: WebAssembly has no wider integer,
  // and its 128-bit shifts and products are library calls, each one more
  // function a new page compiles before its first chart.
  struct Wide {
    std::uint64_t high = 0, low = 0;
  };

  SoftExtended() = default;
  SoftExtended(double v);       // NOLINT: exact, as the x87 loads a double
  SoftExtended(long double v);  // NOLINT: as the x87 loads it, or rounded to 64 bits
  template <class I, std::enable_if_t<std::is_integral_v<I>, int> = 0>
  SoftExtended(I v) {  // NOLINT: exact, as fild loads it
    if constexpr (std::is_signed_v<I>) {
      negative_ = v < 0;
      // The magnitude in unsigned arithmetic: the most negative value too.
      from_magnitude(negative_ ? std::uint64_t{0} - static_cast<std::uint64_t>(v)
                               : static_cast<std::uint64_t>(v));
    } else {
      from_magnitude(static_cast<std::uint64_t>(v));
    }
  }

  operator double() const;  // NOLINT: rounded once, as fstp to a double
  // Toward zero, as a long double converts (an out-of-range value is
  // undefined there too).
  explicit operator std::int64_t() const;
  long double value() const;  // every bit kept

  friend SoftExtended operator-(SoftExtended a) {
    a.negative_ = !a.negative_;
    return a;
  }
  static SoftExtended sum(const SoftExtended& a, const SoftExtended& b);
  static SoftExtended product(const SoftExtended& a, const SoftExtended& b);
  static SoftExtended quotient(const SoftExtended& a, const SoftExtended& b);
  static SoftExtended square_root(const SoftExtended& a);
  // To a whole number: to nearest, ties to even (rint), or toward zero.
  static SoftExtended whole(const SoftExtended& a, bool nearest);
  static SoftExtended remainder(const SoftExtended& a, const SoftExtended& m);  // fmod
  static std::partial_ordering compare(const SoftExtended& a, const SoftExtended& b);

  SoftExtended& operator+=(SoftExtended b) { return *this = sum(*this, b); }
  SoftExtended& operator-=(SoftExtended b) { return *this = sum(*this, -b); }
  SoftExtended& operator*=(SoftExtended b) { return *this = product(*this, b); }
  SoftExtended& operator/=(SoftExtended b) { return *this = quotient(*this, b); }

  bool is_finite() const { return exponent_ != SPECIAL; }
  bool is_nan() const { return exponent_ == SPECIAL && significand_ != 0; }
  bool is_zero() const { return exponent_ != SPECIAL && significand_ == 0; }
  bool negative() const { return negative_; }
  SoftExtended magnitude() const {
    SoftExtended a = *this;
    a.negative_ = false;
    return a;
  }

  // The format's limits: the exponents of its largest and smallest normal
  // binades.
  static constexpr int MAX_EXPONENT = 16383, MIN_EXPONENT = -16382;

 private:
  static constexpr std::int32_t SPECIAL = std::numeric_limits<std::int32_t>::max();
  static constexpr std::uint64_t TOP = std::uint64_t{1} << 63;

  SoftExtended(std::uint64_t significand, std::int32_t exponent, bool negative)
      : significand_(significand), exponent_(exponent), negative_(negative) {}
  static SoftExtended special(bool negative, bool nan) {
    return SoftExtended(nan ? TOP : 0, SPECIAL, negative);
  }
  static SoftExtended nan() { return special(true, true); }
  static SoftExtended zero(bool negative) { return SoftExtended(0, 0, negative); }
  void from_magnitude(std::uint64_t m) {
    if (m == 0) return;
    const int shift = leading_zeros(m);
    significand_ = m << shift;
    exponent_ = 63 - shift;
  }
  // The exact value significand * 2^(exponent - 127), its leading bit at
  // bit 127, to the format; a bit lost below is already jammed into bit 0.
  static SoftExtended rounded(bool negative, std::int64_t exponent, Wide significand);

  std::uint64_t significand_ = 0;  // leading bit at 63, unless zero or special
  std::int32_t exponent_ = 0;      // the value is significand * 2^(exponent - 63)
  bool negative_ = false;
};

}  // namespace pmdc
