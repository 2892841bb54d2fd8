/*
 * Pins down which texts read_number takes as a number and what it reports for the rest. Accepted
 * texts must give error 0 and the exact double; refused ones must give value 0 and the position,
 * from 1, of the first character that does not fit. Since 0 is also a proper value, error is what
 * tells the two apart. Magnitudes too small for a double become zero, while those too large are
 * refused, so an infinity never comes out.
 */
#include "formats/numeric_syntax.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace pmdc {
namespace {

struct Accepted {
  const char* name;
  std::string text;
  double value;
};

TEST(NumericSyntax, accepts_plain_decimal_numbers) {
  // Blanks may lead but not trail, as the refusals below show. A point without any digit counts as
  // zero.
  const Accepted cases[] = {
      {"integer", "12", 12},
      {"leading_blanks", "  12", 12},
      {"plus_sign", "+12", 12},
      {"exponent", "1.2e1", 12},
      {"upper_exponent_signed", "1.2E+0001", 12},
      {"trailing_point", "12.", 12},
      {"leading_point", ".5", 0.5},
      {"zero", "0", 0},
      {"lone_point", ".", 0},
      {"signed_lone_point", "-.", 0},
      {"negative", "-5", -5},
      {"negative_exponent", "5.00000000000000E-0002", 0.05},
      {"largest_exponent", "1e-4998", 0},  // too small for a double: zero
      {"exponent_leading_zeros", "1e000000000003", 1000},
      {"below_double_range", "1e-400", 0},
      {"subnormal", "4.9406564584124654e-324", 4.9406564584124654e-324},
      {"near_double_maximum", "1.7976931348623157e308", 1.7976931348623157e308},
  };
  for (const Accepted& c : cases) {
    const NumberReading reading = read_number(c.text);
    EXPECT_EQ(reading.error, 0) << c.name;
    EXPECT_EQ(reading.value, c.value) << c.name;
  }
}

TEST(NumericSyntax, negative_zero_reads_as_plain_zero) {
  // -0.0 compares equal to 0, so an ordinary EXPECT_EQ would miss the sign; signbit sees it.
  EXPECT_FALSE(std::signbit(read_number("-0").value));
  EXPECT_FALSE(std::signbit(read_number("-0.0e5").value));
}

struct Refused {
  const char* name;
  // A std::string and not a char pointer, because one case holds a NUL byte that has to count as a
  // character of the text.
  std::string text;
  int position;  // of the first character that does not fit, from 1
};

TEST(NumericSyntax, refuses_anything_else_and_names_where_it_goes_wrong) {
  // When the text ends too soon, the position is one past its end: "1e" has two characters and
  // gives 3, three blanks give 4.
  const Refused cases[] = {
      {"trailing_blank", "12 ", 3},
      {"comma", "1,5", 2},
      {"unit", "12V", 3},
      {"exponent_without_digits", "1e", 3},
      {"exponent_sign_only", "1e+", 4},
      {"blank_after_sign", "- 5", 2},
      {"blanks_only", "   ", 4},
      {"leading_tab", "\t12", 1},
      {"exponent_alone", "e5", 1},
      {"two_points", "1..2", 3},
      {"hexadecimal", "0x10", 2},
      {"infinity_word", "inf", 1},
      {"nan_word", "nan", 1},
      {"nul_byte", std::string("1\0", 2), 2},
  };
  for (const Refused& c : cases) {
    const NumberReading reading = read_number(c.text);
    EXPECT_EQ(reading.error, c.position) << c.name;
    EXPECT_EQ(reading.value, 0) << c.name;
  }
}

TEST(NumericSyntax, numbers_beyond_a_double_never_become_infinity) {
  // 1.8e308 lies just above the largest double, about 1.7977e308. Any error position will do here;
  // what matters is that there is one and that value stays 0.
  for (const char* text : {"1e400", "-1e400", "1e4998", "1.8e308", "1e4999", "1e99999"}) {
    const NumberReading reading = read_number(text);
    EXPECT_NE(reading.error, 0) << text;
    EXPECT_EQ(reading.value, 0) << text;
  }
  // Three hundred and ten digits: beyond range without any exponent.
  EXPECT_NE(read_number(std::string(310, '9')).error, 0);
}

}  // namespace
}  // namespace pmdc
