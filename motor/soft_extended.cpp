// The integer form of the 80-bit format: each operation from the exact
// result, rounded once.
#include "motor/soft_extended.h"

#include <bit>
#include <cmath>
#include <utility>

namespace pmdc {
namespace {

using Wide = SoftExtended::Wide;

// The low n bits of a word set, for n below 64.
inline std::uint64_t low_bits(int n) {
  return (std::uint64_t{1} << n) - 1;
}

// v shifted left by n, 0 to 127.
inline Wide shifted_left(Wide v, int n) {
  if (n == 0) return v;
  if (n >= 64) return {v.low << (n - 64), 0};
  return {(v.high << n) | (v.low >> (64 - n)), v.low << n};
}

// v shifted right by n, a nonzero bit shifted out kept in bit 0.
inline Wide shift_right_jam(Wide v, std::int64_t n) {
  if (n <= 0) return v;
  if (n >= 128) return {0, (v.high | v.low) != 0 ? 1u : 0u};
  Wide kept;
  std::uint64_t lost;
  if (n >= 64) {
    const int k = static_cast<int>(n - 64);
    kept = {0, v.high >> k};
    lost = v.low | (v.high & low_bits(k));
  } else {
    const int k = static_cast<int>(n);
    kept = {v.high >> k, (v.low >> k) | (v.high << (64 - k))};
    lost = v.low & low_bits(k);
  }
  kept.low |= lost != 0 ? 1 : 0;
  return kept;
}

inline Wide wide_sum(Wide a, Wide b) {
  const std::uint64_t low = a.low + b.low;
  return {a.high + b.high + (low < a.low ? 1 : 0), low};
}

// a - b, for b no larger than a.
inline Wide wide_difference(Wide a, Wide b) {
  return {a.high - b.high - (a.low < b.low ? 1 : 0), a.low - b.low};
}

inline bool wide_at_least(Wide a, Wide b) {
  return a.high != b.high ? a.high > b.high : a.low >= b.low;
}

// The leading zero bits of a nonzero value.
inline int wide_leading_zeros(Wide v) {
  return v.high != 0 ? leading_zeros(v.high) : 64 + leading_zeros(v.low);
}

// The full 128-bit product, from 32-bit halves.
inline Wide wide_product(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32, b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
  const std::uint64_t low = a0 * b0, middle1 = a1 * b0, middle2 = a0 * b1, high = a1 * b1;
  const std::uint64_t cross = (low >> 32) + (middle1 & 0xFFFFFFFFu) + (middle2 & 0xFFFFFFFFu);
  const std::uint64_t top = high + (middle1 >> 32) + (middle2 >> 32) + (cross >> 32);
  return {top, (cross << 32) | (low & 0xFFFFFFFFu)};
}

// (high:low) / d for d with its top bit set and high < d: the quotient,
// and the remainder in rest. Two steps of 32-bit digits with the machine's
// 64-bit divide, each estimate corrected at most twice (Knuth's algorithm D).
std::uint64_t divide_wide(std::uint64_t high, std::uint64_t low, std::uint64_t d,
                          std::uint64_t& rest) {
  constexpr std::uint64_t base = std::uint64_t{1} << 32;
  const std::uint64_t d1 = d >> 32, d0 = d & 0xFFFFFFFFu;
  const std::uint64_t n1 = low >> 32, n0 = low & 0xFFFFFFFFu;
  std::uint64_t q1 = high / d1, r = high - q1 * d1;
  while (q1 >= base || q1 * d0 > ((r << 32) | n1)) {
    --q1;
    r += d1;
    if (r >= base) break;
  }
  const std::uint64_t middle = (high << 32) + n1 - q1 * d;  // modulo 2^64: it is below d
  std::uint64_t q0 = middle / d1;
  r = middle - q0 * d1;
  while (q0 >= base || q0 * d0 > ((r << 32) | n0)) {
    --q0;
    r += d1;
    if (r >= base) break;
  }
  rest = (middle << 32) + n0 - q0 * d;
  return (q1 << 32) | q0;
}

// The bits below a quotient or root, where only their order against half
// a unit matters: above, exactly half, below but not zero, zero.
std::uint64_t rest_bits(bool above_half, bool half, bool inexact) {
  constexpr std::uint64_t top = std::uint64_t{1} << 63;
  if (above_half) return top | 1;
  if (half) return top;
  return inexact ? 1 : 0;
}

}  // namespace

[[gnu::noinline]] SoftExtended SoftExtended::rounded(bool negative, std::int64_t exponent,
                                                     Wide significand) {
  if (exponent < MIN_EXPONENT) {
    // Below the normal range the x87 keeps fewer bits, rounding at the
    // subnormal's last place.
    significand = shift_right_jam(significand, MIN_EXPONENT - exponent);
    exponent = MIN_EXPONENT;
  }
  std::uint64_t high = significand.high;
  const std::uint64_t rest = significand.low;
  if (rest > TOP || (rest == TOP && (high & 1) != 0)) {
    if (++high == 0) {
      high = TOP;
      ++exponent;
    }
  }
  if (exponent > MAX_EXPONENT) return special(negative, false);
  if (high == 0) return zero(negative);
  const int shift = leading_zeros(high);  // a subnormal held normalised
  return SoftExtended(high << shift, static_cast<std::int32_t>(exponent - shift), negative);
}

[[gnu::noinline]] SoftExtended::SoftExtended(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  negative_ = (bits >> 63) != 0;
  const auto biased = static_cast<std::int32_t>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0x7FF) {
    exponent_ = SPECIAL;
    significand_ = fraction != 0 ? TOP : 0;
  } else if (biased == 0) {
    from_magnitude(fraction);
    if (fraction != 0) exponent_ -= 1074;
  } else {
    significand_ = (fraction | (std::uint64_t{1} << 52)) << 11;
    exponent_ = biased - 1023;
  }
}

[[gnu::noinline]] SoftExtended::SoftExtended(long double v) {
  constexpr int digits = std::numeric_limits<long double>::digits;
  static_assert(digits == 64 || (digits == 113 && sizeof(long double) == 16));
  if constexpr (digits == 64) {
    // x87: the significand with its leading bit, then sign and exponent.
    std::uint16_t top;
    std::memcpy(&significand_, &v, sizeof significand_);
    std::memcpy(&top, reinterpret_cast<const unsigned char*>(&v) + 8, sizeof top);
    negative_ = (top >> 15) != 0;
    const int biased = top & 0x7FFF;
    if (biased == 0x7FFF) {
      exponent_ = SPECIAL;
      significand_ = (significand_ << 1) != 0 ? TOP : 0;
      return;
    }
    const std::uint64_t m = significand_;
    significand_ = 0;
    from_magnitude(m);
    if (m != 0) exponent_ += (biased == 0 ? 1 : biased) - 16383 - 63;
  } else {
    std::uint64_t word[2];
    std::memcpy(word, &v, sizeof word);
    round_quadruple_words(word);
    negative_ = (word[1] >> 63) != 0;
    const int biased = static_cast<int>((word[1] >> 48) & 0x7FFF);
    const std::uint64_t high = word[1] & ((std::uint64_t{1} << 48) - 1);
    if (biased == 0x7FFF) {
      exponent_ = SPECIAL;
      significand_ = (high | word[0]) != 0 ? TOP : 0;
    } else if (biased != 0) {
      significand_ = TOP | (high << 15) | (word[0] >> 49);
      exponent_ = biased - 16383;
    } else if ((high | word[0]) != 0) {
      // A quadruple subnormal: fraction * 2^(-16382 - 112), rounded.
      const Wide fraction = {high, word[0]};
      const int shift = wide_leading_zeros(fraction);
      *this = rounded(negative_, -16382 - 112 + 127 - shift, shifted_left(fraction, shift));
    }
  }
}

[[gnu::noinline]] SoftExtended::operator double() const {
  const std::uint64_t sign = negative_ ? TOP : 0;
  std::uint64_t bits = sign;
  if (exponent_ == SPECIAL) {
    bits |= 0x7FF0000000000000u | (significand_ != 0 ? std::uint64_t{1} << 51 : 0);
  } else if (significand_ != 0) {
    // Keep 53 bits, or fewer below the normal range; the rest rounds.
    std::int64_t exponent = exponent_;
    const std::int64_t shift = 11 + (exponent < -1022 ? -1022 - exponent : 0);
    std::uint64_t kept = 0, rest = significand_, half = TOP;
    if (shift < 64) {
      kept = significand_ >> shift;
      rest = significand_ & ((std::uint64_t{1} << shift) - 1);
      half = std::uint64_t{1} << (shift - 1);
    } else if (shift > 64) {
      rest = 1, half = 2;  // below half the smallest subnormal
    }
    if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
    if (exponent < -1022) {
      bits |= kept;  // a carry into bit 52 is the smallest normal, as it should be
    } else {
      if (kept >> 53) kept >>= 1, ++exponent;
      bits |= exponent > 1023 ? 0x7FF0000000000000u
                              : (static_cast<std::uint64_t>(exponent + 1023) << 52) |
                                    (kept & ((std::uint64_t{1} << 52) - 1));
    }
  }
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

[[gnu::noinline]] SoftExtended::operator std::int64_t() const {
  if (exponent_ == SPECIAL || significand_ == 0 || exponent_ < 0) return 0;
  const std::uint64_t m = exponent_ >= 63 ? significand_ : significand_ >> (63 - exponent_);
  return negative_ ? static_cast<std::int64_t>(std::uint64_t{0} - m) : static_cast<std::int64_t>(m);
}

[[gnu::noinline]] long double SoftExtended::value() const {
  constexpr int digits = std::numeric_limits<long double>::digits;
  if (exponent_ == SPECIAL) {
    if (significand_ != 0) return std::numeric_limits<long double>::quiet_NaN();
    return negative_ ? -std::numeric_limits<long double>::infinity()
                     : std::numeric_limits<long double>::infinity();
  }
  long double v = 0;
  if constexpr (digits == 64) {
    std::uint64_t m = significand_;
    int biased = 0;
    if (m != 0 && exponent_ >= MIN_EXPONENT) {
      biased = exponent_ + 16383;
    } else if (m != 0) {
      m >>= MIN_EXPONENT - exponent_;  // exact: the value was rounded there
    }
    const auto top = static_cast<std::uint16_t>((negative_ ? 0x8000 : 0) | biased);
    std::memcpy(&v, &m, sizeof m);
    std::memcpy(reinterpret_cast<unsigned char*>(&v) + 8, &top, sizeof top);
  } else {
    std::uint64_t word[2] = {0, negative_ ? TOP : 0};
    if (significand_ != 0 && exponent_ >= MIN_EXPONENT) {
      word[0] = significand_ << 49;
      word[1] |=
          (static_cast<std::uint64_t>(exponent_ + 16383) << 48) | ((significand_ & ~TOP) >> 15);
    } else if (significand_ != 0) {
      // A quadruple subnormal, fraction * 2^(-16382 - 112); exact, as the
      // value was rounded at the x87's subnormal place.
      const int shift = exponent_ - MIN_EXPONENT + 49;
      const Wide fraction =
          shift >= 0 ? shifted_left({0, significand_}, shift) : Wide{0, significand_ >> -shift};
      word[0] = fraction.low;
      word[1] |= fraction.high;
    }
    std::memcpy(&v, word, sizeof word);
  }
  return v;
}

[[gnu::noinline]] SoftExtended SoftExtended::sum(const SoftExtended& a, const SoftExtended& b) {
  if (a.exponent_ == SPECIAL || b.exponent_ == SPECIAL) {
    if (a.is_nan() || b.is_nan()) return nan();
    if (a.exponent_ == SPECIAL && b.exponent_ == SPECIAL && a.negative_ != b.negative_)
      return nan();
    return a.exponent_ == SPECIAL ? a : b;
  }
  if (b.significand_ == 0) return a.significand_ == 0 ? zero(a.negative_ && b.negative_) : a;
  if (a.significand_ == 0) return b;
  const bool swapped =
      a.exponent_ < b.exponent_ || (a.exponent_ == b.exponent_ && a.significand_ < b.significand_);
  const SoftExtended& larger = swapped ? b : a;
  const SoftExtended& smaller = swapped ? a : b;
  // Bits 126 down: room for the carry above, 63 guard bits below.
  const Wide big = {larger.significand_ >> 1, larger.significand_ << 63};
  const Wide small = shift_right_jam({smaller.significand_ >> 1, smaller.significand_ << 63},
                                     std::int64_t{larger.exponent_} - smaller.exponent_);
  const Wide total =
      larger.negative_ == smaller.negative_ ? wide_sum(big, small) : wide_difference(big, small);
  if ((total.high | total.low) == 0) return zero(false);
  const int lead = wide_leading_zeros(total);
  return rounded(larger.negative_, std::int64_t{larger.exponent_} + 1 - lead,
                 shifted_left(total, lead));
}

[[gnu::noinline]] SoftExtended SoftExtended::product(const SoftExtended& a, const SoftExtended& b) {
  const bool negative = a.negative_ != b.negative_;
  if (a.exponent_ == SPECIAL || b.exponent_ == SPECIAL) {
    if (a.is_nan() || b.is_nan() || a.is_zero() || b.is_zero()) return nan();
    return special(negative, false);
  }
  if (a.significand_ == 0 || b.significand_ == 0) return zero(negative);
  Wide p = wide_product(a.significand_, b.significand_);
  std::int64_t exponent = std::int64_t{a.exponent_} + b.exponent_ + 1;
  if ((p.high >> 63) == 0) p = shifted_left(p, 1), --exponent;
  return rounded(negative, exponent, p);
}

[[gnu::noinline]] SoftExtended SoftExtended::quotient(const SoftExtended& a,
                                                      const SoftExtended& b) {
  const bool negative = a.negative_ != b.negative_;
  if (a.exponent_ == SPECIAL || b.exponent_ == SPECIAL) {
    if (a.is_nan() || b.is_nan() || (a.exponent_ == SPECIAL && b.exponent_ == SPECIAL))
      return nan();
    return a.exponent_ == SPECIAL ? special(negative, false) : zero(negative);
  }
  if (b.significand_ == 0) return a.significand_ == 0 ? nan() : special(negative, false);
  if (a.significand_ == 0) return zero(negative);
  // 64 quotient bits from a dividend below the divisor times 2^64.
  const bool shifted = a.significand_ >= b.significand_;
  const std::uint64_t high = shifted ? a.significand_ >> 1 : a.significand_;
  const std::uint64_t low = shifted ? a.significand_ << 63 : 0;
  std::uint64_t r = 0;
  const std::uint64_t q = divide_wide(high, low, b.significand_, r);
  const std::uint64_t other = b.significand_ - r;  // 2r against the divisor, without overflow
  const Wide significand = {q, rest_bits(r > other, r == other, r != 0)};
  const std::int64_t exponent = std::int64_t{a.exponent_} - b.exponent_ - (shifted ? 0 : 1);
  return rounded(negative, exponent, significand);
}

[[gnu::noinline]] SoftExtended SoftExtended::square_root(const SoftExtended& a) {
  if (a.is_nan() || (a.negative_ && !a.is_zero())) return nan();
  if (a.exponent_ == SPECIAL || a.significand_ == 0) return a;
  // The radicand as a 127- or 128-bit whole number times an even power of two.
  const bool odd = (a.exponent_ & 1) != 0;
  Wide n = odd ? Wide{a.significand_, 0} : Wide{a.significand_ >> 1, a.significand_ << 63};
  const std::int64_t half_power = (std::int64_t{a.exponent_} - (odd ? 127 : 126)) / 2;
  // A bit of the root at a time: 64 steps on whole numbers, exact. The
  // root has at most 64 bits, the rest at most 67.
  std::uint64_t root = 0;
  Wide rest;
  for (int i = 0; i < 64; ++i) {
    rest = shifted_left(rest, 2);
    rest.low |= n.high >> 62;
    n = shifted_left(n, 2);
    const Wide trial = {root >> 62, (root << 2) | 1};
    root <<= 1;
    if (wide_at_least(rest, trial)) {
      rest = wide_difference(rest, trial);
      root |= 1;
    }
  }
  // root + 1/2 squared is root^2 + root + 1/4: the root rounds up when the
  // rest exceeds the root; it is never exactly half.
  const bool above = rest.high != 0 || rest.low > root;
  const Wide significand = {root, rest_bits(above, false, (rest.high | rest.low) != 0)};
  return rounded(false, half_power + 63, significand);
}

[[gnu::noinline]] SoftExtended SoftExtended::whole(const SoftExtended& a, bool nearest) {
  if (a.exponent_ == SPECIAL || a.significand_ == 0 || a.exponent_ >= 63) return a;
  if (a.exponent_ < -1) return zero(a.negative_);
  const int shift = 63 - a.exponent_;  // 1 to 64 bits of fraction
  std::uint64_t kept = shift == 64 ? 0 : a.significand_ >> shift;
  const std::uint64_t rest =
      shift == 64 ? a.significand_ : a.significand_ & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  if (nearest && (rest > half || (rest == half && (kept & 1) != 0))) ++kept;
  SoftExtended s(kept);
  s.negative_ = a.negative_;
  return s;
}

[[gnu::noinline]] SoftExtended SoftExtended::remainder(const SoftExtended& a,
                                                       const SoftExtended& m) {
  if (a.is_nan() || m.is_nan() || !a.is_finite() || m.is_zero()) return nan();
  if (!m.is_finite() || a.is_zero() || a.exponent_ < m.exponent_) return a;
  // In units of m's last place, as long division does it one bit at a
  // time: exact, the result being a multiple of that place below m.
  const std::uint64_t divisor = m.significand_;
  std::uint64_t rest = a.significand_;
  if (rest >= divisor) rest -= divisor;
  for (std::int64_t bit = a.exponent_; bit > m.exponent_; --bit) {
    rest = rest >= divisor - rest ? rest - (divisor - rest) : rest * 2;
  }
  if (rest == 0) return zero(a.negative_);  // fmod keeps the dividend's sign, zero too
  const int shift = leading_zeros(rest);
  return SoftExtended(rest << shift, m.exponent_ - shift, a.negative_);
}

[[gnu::noinline]] std::partial_ordering SoftExtended::compare(const SoftExtended& a,
                                                              const SoftExtended& b) {
  if (a.is_nan() || b.is_nan()) return std::partial_ordering::unordered;
  if (a.is_zero() && b.is_zero()) return std::partial_ordering::equivalent;
  if (a.negative_ != b.negative_) {
    return a.negative_ ? std::partial_ordering::less : std::partial_ordering::greater;
  }
  // Infinity's exponent is above every finite one; zero's below.
  const auto key = [](SoftExtended x) {
    return x.significand_ == 0 && x.exponent_ != SPECIAL ? std::int64_t{SPECIAL} * -1 - 1
                                                         : std::int64_t{x.exponent_};
  };
  std::partial_ordering order = std::partial_ordering::equivalent;
  if (key(a) != key(b)) {
    order = key(a) < key(b) ? std::partial_ordering::less : std::partial_ordering::greater;
  } else if (a.significand_ != b.significand_) {
    order = a.significand_ < b.significand_ ? std::partial_ordering::less
                                            : std::partial_ordering::greater;
  }
  if (a.negative_ && order != std::partial_ordering::equivalent) {
    order = order == std::partial_ordering::less ? std::partial_ordering::greater
                                                 : std::partial_ordering::less;
  }
  return order;
}

}  // namespace pmdc
