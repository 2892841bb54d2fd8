// The numeric syntax over any text, against a recogniser written from the
// rules (leading blanks, optional sign, digits with an optional point, an
// optional exponent below 4999 in size, nothing after) and the C library's
// own conversion for the value.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "formats/numeric_syntax.h"

namespace {

struct Reference {
  bool valid = false;
  bool any_digit = false;
  std::string number;  // sign, mantissa and exponent, for strtold
};

bool digit(char c) {
  return c >= '0' && c <= '9';
}

Reference recognise(std::string_view s) {
  Reference r;
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) r.number += s[i++];
  bool point = false;
  bool mantissa = false;
  while (i < s.size() && (digit(s[i]) || (s[i] == '.' && !point))) {
    if (s[i] == '.')
      point = true;
    else
      r.any_digit = true;
    mantissa = true;
    r.number += s[i++];
  }
  if (!mantissa) return r;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    r.number += s[i++];
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) r.number += s[i++];
    if (i == s.size() || !digit(s[i])) return r;
    long size = 0;
    while (i < s.size() && digit(s[i])) {
      size = size * 10 + (s[i] - '0');
      if (size > 100000) size = 100000;
      r.number += s[i++];
    }
    if (size >= 4999) return r;
  }
  r.valid = i == s.size();
  return r;
}

[[noreturn]] void fail(const char* what, std::string_view text, const pmdc::NumberReading& got) {
  std::fprintf(stderr, "numeric_syntax_fuzz: %s\n text \"%.*s\"\n value %.17g error %d\n", what,
               static_cast<int>(text.size()), text.data(), got.value, got.error);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const pmdc::NumberReading got = pmdc::read_number(text);
  const Reference ref = recognise(text);

  if (!std::isfinite(got.value)) fail("a value that is not finite", text, got);
  if (got.error < 0 || static_cast<std::size_t>(got.error) > size + 1) {
    fail("an error position outside the text", text, got);
  }
  if (got.error != 0 && got.value != 0) fail("a refused text with a value", text, got);
  if (got.value == 0 && std::signbit(got.value)) fail("a negative zero", text, got);
  if (!ref.valid) {
    if (got.error == 0) fail("text outside the syntax accepted", text, got);
    return 0;
  }

  // Inside the syntax: accepted with the nearest double, unless the value
  // lies beyond the doubles (refused). Right at the edges of the range the
  // rounding of the limit itself decides, so those are left alone.
  const long double want = ref.any_digit ? std::strtold(ref.number.c_str(), nullptr) : 0.0L;
  const long double magnitude = std::fabs(want);
  if (magnitude > LDBL_MAX / 2 || magnitude > DBL_MAX * (1 + 1e-15L)) {
    if (got.error == 0) fail("a value beyond the doubles accepted", text, got);
    return 0;
  }
  if (magnitude >= DBL_MAX * (1 - 1e-15L)) return 0;
  if (got.error != 0) fail("text inside the syntax refused", text, got);
  if (magnitude < DBL_MIN) {
    // Subnormal or below: read as 0 or as the nearest subnormal.
    if (std::fabs(got.value) > DBL_MIN) fail("a tiny value read as a large one", text, got);
    return 0;
  }
  const long double nearest = static_cast<double>(want);
  if (std::fabs(got.value - nearest) > std::fabs(nearest) * 2.3e-16L) {
    fail("the value is not the nearest double", text, got);
  }
  return 0;
}
