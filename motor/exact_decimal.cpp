#include "motor/exact_decimal.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

#include "motor/power_of_two.h"

namespace pmdc {
namespace {

// A whole number in 32-bit words, the lowest first, no zero word on top,
// held in place: the conversions below need 122 words at the most (the
// divisor 10^1131 of 801 digits read at the smallest scale, shifted by
// 57 bits).
class Whole {
 public:
  static constexpr std::size_t CAPACITY = 128;

  Whole() = default;
  Whole(std::initializer_list<std::uint32_t> words) {
    for (const std::uint32_t word : words) push_back(word);
  }
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  std::uint32_t back() const { return words_[size_ - 1]; }
  void pop_back() { --size_; }
  void push_back(std::uint32_t word) {
    if (size_ < CAPACITY) words_[size_++] = word;  // never full, as above
  }
  std::uint32_t& operator[](std::size_t i) { return words_[i]; }
  std::uint32_t operator[](std::size_t i) const { return words_[i]; }
  std::uint32_t* begin() { return words_; }
  std::uint32_t* end() { return words_ + size_; }
  const std::uint32_t* begin() const { return words_; }
  const std::uint32_t* end() const { return words_ + size_; }

 private:
  std::uint32_t words_[CAPACITY] = {};
  std::size_t size_ = 0;
};

constexpr std::uint32_t BILLION = 1000000000;
// The digits a whole number of the largest size has, and a margin.
constexpr std::size_t CAPACITY_DIGITS = Whole::CAPACITY * 10;
// Digits beyond these are only a sticky one: a double or a halfway point
// between two has no more than 768 significant digits, so none lies
// between the number cut there and the number itself.
constexpr std::size_t KEPT_DIGITS = 800;

void trim(Whole& n) {
  while (!n.empty() && n.back() == 0) n.pop_back();
}

// n = n * factor + addend
void multiply_add(Whole& n, std::uint32_t factor, std::uint32_t addend) {
  std::uint64_t carry = addend;
  for (std::uint32_t& word : n) {
    const std::uint64_t v = std::uint64_t{word} * factor + carry;
    word = static_cast<std::uint32_t>(v);
    carry = v >> 32;
  }
  if (carry != 0) n.push_back(static_cast<std::uint32_t>(carry));
}

void multiply_by_power(Whole& n, std::uint32_t base, long power) {
  // The largest power of the base a word holds, as many times as it goes.
  std::uint32_t step = 1;
  int per_step = 0;
  while (step <= 0xFFFFFFFFu / base) step *= base, ++per_step;
  for (; power >= per_step; power -= per_step) multiply_add(n, step, 0);
  for (; power > 0; --power) multiply_add(n, base, 0);
}

// n = n / divisor; the remainder returned.
std::uint32_t divide(Whole& n, std::uint32_t divisor) {
  std::uint64_t rest = 0;
  for (std::size_t i = n.size(); i-- > 0;) {
    const std::uint64_t v = (rest << 32) | n[i];
    n[i] = static_cast<std::uint32_t>(v / divisor);
    rest = v % divisor;
  }
  trim(n);
  return static_cast<std::uint32_t>(rest);
}

Whole shifted_left(const Whole& n, long bits) {
  Whole out;
  for (long word = 0; word < bits / 32; ++word) out.push_back(0);
  const int rest = static_cast<int>(bits % 32);
  std::uint32_t carry = 0;
  for (const std::uint32_t word : n) {
    out.push_back(rest == 0 ? word : (word << rest) | carry);
    carry = rest == 0 ? 0 : word >> (32 - rest);
  }
  if (carry != 0) out.push_back(carry);
  return out;
}

void halve(Whole& n) {
  for (std::size_t i = 0; i < n.size(); ++i) {
    n[i] = (n[i] >> 1) | (i + 1 < n.size() ? n[i + 1] << 31 : 0);
  }
  trim(n);
}

long bit_length(const Whole& n) {
  if (n.empty()) return 0;
  return static_cast<long>(n.size()) * 32 - std::countl_zero(n.back());
}

int compare(const Whole& a, const Whole& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (std::size_t i = a.size(); i-- > 0;) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

// a = a - b, for a >= b.
void subtract(Whole& a, const Whole& b) {
  std::int64_t borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    std::int64_t v = std::int64_t{a[i]} - borrow - (i < b.size() ? std::int64_t{b[i]} : 0);
    borrow = v < 0 ? 1 : 0;
    a[i] = static_cast<std::uint32_t>(v + (borrow << 32));
  }
  trim(a);
}

// The low 64 bits of n shifted right; sticky: whether a one was dropped.
std::uint64_t bits_from(const Whole& n, long shift, bool& sticky) {
  std::uint64_t out = 0;
  for (int bit = 63; bit >= 0; --bit) {
    const long at = shift + bit;
    const auto word = static_cast<std::size_t>(at / 32);
    if (word < n.size() && ((n[word] >> (at % 32)) & 1) != 0) out |= std::uint64_t{1} << bit;
  }
  for (long at = 0; at < shift && !sticky; ++at) {
    const auto word = static_cast<std::size_t>(at / 32);
    sticky = word < n.size() && ((n[word] >> (at % 32)) & 1) != 0;
  }
  return out;
}

// Nine digits at a time from the lowest, written from the end backwards.
std::string decimal_text(Whole n) {
  char text[CAPACITY_DIGITS];
  char* first = text + sizeof text;
  while (!n.empty()) {
    std::uint32_t chunk = divide(n, BILLION);
    for (int i = 0; i < 9 && (!n.empty() || chunk != 0); ++i, chunk /= 10) {
      *--first = static_cast<char>('0' + chunk % 10);
    }
  }
  return std::string(first, text + sizeof text);
}

// q * 2^scale, q holding the value's top bits (all of them, or at least
// 55) and sticky whether anything below was lost: rounded to a double's
// precision, subnormals included, to nearest, ties to even.
double rounded_double(std::uint64_t q, long scale, bool sticky) {
  const long top = 63 - std::countl_zero(q) + scale;  // the leading bit's weight
  const long lowest = std::max(top - 52, -1074L);     // a double's last bit there
  const long drop = lowest - scale;
  if (drop <= 0) return exactly_scaled(static_cast<double>(q), scale);
  if (drop >= 64) return 0;  // below half the smallest subnormal: q < 2^63 here
  const std::uint64_t unit = std::uint64_t{1} << drop, half = unit >> 1;
  const std::uint64_t rest = q & (unit - 1);
  std::uint64_t kept = q >> drop;
  if (rest > half || (rest == half && (sticky || (kept & 1) != 0))) ++kept;
  return exactly_scaled(static_cast<double>(kept), lowest);
}

__extension__ typedef unsigned __int128 Wide;  // NOLINT: no standard 128-bit type

int bit_length(Wide v) {
  const auto high = static_cast<std::uint64_t>(v >> 64);
  return high != 0 ? 128 - std::countl_zero(high)
                   : 64 - std::countl_zero(static_cast<std::uint64_t>(v));
}

// The usual case, up to 19 digits and 10^-21 to 10^19: the same steps as
// below in 128-bit integers, which hold every operand and product there.
double small_decimal_to_double(std::string_view digits, int exponent) {
  std::uint64_t whole = 0;
  for (const char digit : digits) whole = whole * 10 + static_cast<std::uint64_t>(digit - '0');
  Wide power = 1;
  for (int i = 0; i < (exponent < 0 ? -exponent : exponent); ++i) power *= 10;
  if (exponent >= 0) {
    const Wide product = Wide{whole} * power;
    const int shift = std::max(bit_length(product) - 64, 0);
    const bool sticky = (product & ((Wide{1} << shift) - 1)) != 0;
    return rounded_double(static_cast<std::uint64_t>(product >> shift), shift, sticky);
  }
  // q = whole * 2^k / power, 56 or 57 bits, by long division.
  const int k = 56 - bit_length(Wide{whole}) + bit_length(power);
  Wide rest = k > 0 ? Wide{whole} << k : Wide{whole};
  const Wide divisor = k < 0 ? power << -k : power;
  std::uint64_t q = 0;
  for (int bit = 56; bit >= 0; --bit) {
    if (rest >= divisor << bit) {
      rest -= divisor << bit;
      q |= std::uint64_t{1} << bit;
    }
  }
  return rounded_double(q, -k, rest != 0);
}

}  // namespace

DecimalDigits exact_decimal(double magnitude) {
  std::uint64_t bits = 0;  // no std::bit_cast in the browser build's library
  std::memcpy(&bits, &magnitude, sizeof bits);
  const auto field = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t significand = bits & ((std::uint64_t{1} << 52) - 1);
  int power = field == 0 ? -1074 : field - 1075;
  if (field != 0) significand |= std::uint64_t{1} << 52;
  const int zeros = std::countr_zero(significand);
  significand >>= zeros;
  power += zeros;
  Whole n{static_cast<std::uint32_t>(significand), static_cast<std::uint32_t>(significand >> 32)};
  trim(n);
  // m * 2^-k is m * 5^k / 10^k.
  multiply_by_power(n, power < 0 ? 5 : 2, power < 0 ? -power : power);
  DecimalDigits out;
  out.digits = decimal_text(n);
  out.exponent = static_cast<int>(out.digits.size()) - 1 + (power < 0 ? power : 0);
  while (out.digits.back() == '0') out.digits.pop_back();
  return out;
}

DecimalDigits rounded_to_even(const DecimalDigits& exact, int count) {
  const auto n = static_cast<std::size_t>(count);
  DecimalDigits out{exact.digits.substr(0, n), exact.exponent};
  out.digits.resize(n, '0');
  if (exact.digits.size() <= n) return out;
  const char first = exact.digits[n];
  const bool beyond = exact.digits.find_first_not_of('0', n + 1) != std::string::npos;
  const bool up = first > '5' || (first == '5' && (beyond || (out.digits.back() - '0') % 2 != 0));
  if (!up) return out;
  std::size_t i = n;
  while (i > 0 && out.digits[i - 1] == '9') out.digits[--i] = '0';
  if (i > 0) {
    ++out.digits[i - 1];
  } else {
    out.digits[0] = '1';  // all nines carried into a new first digit
    ++out.exponent;
  }
  return out;
}

double decimal_to_double(std::string_view digits, long exponent) {
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string_view::npos) return 0;
  digits.remove_prefix(first);
  while (digits.back() == '0') digits.remove_suffix(1), ++exponent;
  std::string cut;
  if (digits.size() > KEPT_DIGITS) {
    cut.assign(digits.substr(0, KEPT_DIGITS)).push_back('1');
    exponent += static_cast<long>(digits.size() - cut.size());
    digits = cut;
  }
  // Beyond 10^310 no double; below 10^-330 nothing rounds up to one.
  const long magnitude = static_cast<long>(digits.size()) + exponent;
  if (magnitude > 310) return HUGE_VAL;
  if (magnitude < -330) return 0;
  if (digits.size() <= 19 && exponent >= -21 && exponent <= 19) {
    return small_decimal_to_double(digits, static_cast<int>(exponent));
  }
  Whole n;
  for (const char digit : digits) multiply_add(n, 10, static_cast<std::uint32_t>(digit - '0'));
  if (exponent >= 0) {
    multiply_by_power(n, 10, exponent);
    bool sticky = false;
    const long shift = std::max(bit_length(n) - 64, 0L);
    const std::uint64_t q = bits_from(n, shift, sticky);
    return rounded_double(q, shift, sticky);
  }
  Whole divisor{1};
  multiply_by_power(divisor, 10, -exponent);
  // q = n * 2^k / divisor, 56 or 57 bits, by long division.
  const long k = 56 - bit_length(n) + bit_length(divisor);
  if (k > 0) n = shifted_left(n, k);
  Whole step = shifted_left(divisor, 57 + (k < 0 ? -k : 0));
  std::uint64_t q = 0;
  for (int bit = 56; bit >= 0; --bit) {
    halve(step);
    if (compare(n, step) >= 0) {
      subtract(n, step);
      q |= std::uint64_t{1} << bit;
    }
  }
  return rounded_double(q, -k, !n.empty());
}

std::string general_number(double value, int precision) {
  const std::string sign = std::signbit(value) ? "-" : "";
  if (std::isnan(value)) return sign + "nan";
  if (std::isinf(value)) return sign + "inf";
  if (value == 0) return sign + "0";
  const DecimalDigits d = rounded_to_even(exact_decimal(std::fabs(value)), precision);
  std::string digits = d.digits;
  // Trailing zeros go, as with no '#' flag.
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const auto count = static_cast<int>(digits.size());
  std::string text;
  if (d.exponent < -4 || d.exponent >= precision) {
    text = digits.substr(0, 1);
    if (count > 1) text.append(".").append(digits, 1);
    const int size = d.exponent < 0 ? -d.exponent : d.exponent;
    text += d.exponent < 0 ? "e-" : "e+";
    if (size < 10) text += '0';
    text += std::to_string(size);
  } else if (d.exponent < 0) {
    text.append("0.").append(static_cast<std::size_t>(-d.exponent - 1), '0').append(digits);
  } else {
    const auto point = static_cast<std::size_t>(d.exponent) + 1;
    digits.resize(std::max(digits.size(), point), '0');
    text = digits.substr(0, point);
    if (digits.size() > point) text.append(".").append(digits, point);
  }
  return sign + text;
}

}  // namespace pmdc
