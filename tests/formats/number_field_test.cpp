// The number field and the rounding beneath it, against expansions worked out
// by hand from the exact binary value of each double.
#include "motor/number_field.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace pmdc {
namespace {

struct FieldCase {
  const char* name;
  double value;
  const char* field;
};

// Expected fields come from the exact decimal expansion of each double,
// rounded to 15 digits half away from zero.
const FieldCase field_cases[] = {
    {"twelve", 12.0, " 1.20000000000000E+0001"},
    {"three_and_a_half", 3.5, " 3.50000000000000E+0000"},
    {"five_hundredths", 0.05, " 5.00000000000000E-0002"},
    {"zero", 0.0, " 0.00000000000000E+0000"},
    {"negative_zero_has_no_sign", -0.0, " 0.00000000000000E+0000"},
    {"four_significant_digits", 987.25, " 9.87250000000000E+0002"},
    {"carry_into_exponent", 9.999999999999998, " 1.00000000000000E+0001"},
    {"negative_quarter", -0.25, "-2.50000000000000E-0001"},
    // Exact ties: half to even would keep the 4, half away from zero gives 5.
    {"tie_after_even_digit", 1234567890123445.0, " 1.23456789012345E+0015"},
    {"negative_tie_after_even_digit", -1234567890123445.0, "-1.23456789012345E+0015"},
    {"tie_after_odd_digit", 1234567890123455.0, " 1.23456789012346E+0015"},
    {"tie_carrying_into_exponent", 999999999999999.5, " 1.00000000000000E+0015"},
    // Reads as ...605 but is 1422161556740.60498046875: rounding a shorter
    // decimal string first would wrongly round it up.
    {"just_below_a_tie", 1422161556740.605, " 1.42216155674060E+0012"},
    {"just_above_a_tie", 54452976302827.95, " 5.44529763028280E+0013"},
    {"one_third", 1.0 / 3, " 3.33333333333333E-0001"},
    {"two_thirds", 2.0 / 3, " 6.66666666666667E-0001"},
    {"large_power_of_ten", 1e22, " 1.00000000000000E+0022"},
    {"largest_double", std::numeric_limits<double>::max(), " 1.79769313486232E+0308"},
    {"smallest_normal", std::numeric_limits<double>::min(), " 2.22507385850720E-0308"},
    {"smallest_subnormal", std::numeric_limits<double>::denorm_min(), " 4.94065645841247E-0324"},
};

TEST(NumberField, formats_exact_values_rounded_half_away_from_zero) {
  for (const FieldCase& c : field_cases) {
    SCOPED_TRACE(c.name);
    const std::string field = format_number_field(c.value);
    EXPECT_EQ(field, c.field);
    EXPECT_EQ(field.size(), 23u);
  }
}

TEST(NumberField, names_values_that_are_not_finite) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(format_number_field(inf), " Infinity");
  EXPECT_EQ(format_number_field(-inf), "-Infinity");
  EXPECT_EQ(format_number_field(std::numeric_limits<double>::quiet_NaN()), " NaN");
}

struct DigitsCase {
  const char* name;
  double value;
  int count;
  bool negative;
  const char* digits;
  int exponent;
};

const DigitsCase digits_cases[] = {
    {"exact_tie_rounds_up", 1.125, 3, false, "113", 0},
    {"below_tie_in_binary", 2.675, 3, false, "267", 0},  // 2.67499999...
    {"below_tie_no_carry", 9.995, 3, false, "999", 0},   // 9.99499999...
    {"carry_to_next_decade", 9.9951, 3, false, "100", 1},
    {"negative_fraction", -0.0625, 3, true, "625", -2},
    {"zero", 0.0, 3, false, "000", 0},
    {"one_digit_tie", 2.5, 1, false, "3", 0},
    {"one_digit_negative_tie", -2.5, 1, true, "3", 0},
};

TEST(RoundScientific, rounds_to_the_requested_digit_count) {
  for (const DigitsCase& c : digits_cases) {
    SCOPED_TRACE(c.name);
    const ScientificDigits r = round_scientific(c.value, c.count);
    EXPECT_EQ(r.negative, c.negative);
    EXPECT_EQ(r.digits, c.digits);
    EXPECT_EQ(r.exponent, c.exponent);
  }
}

}  // namespace
}  // namespace pmdc
