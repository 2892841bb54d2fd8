// The panel's number form and the axis titles' power-of-ten suffixes.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "chart/frame.h"
#include "chart/labels.h"

namespace {

TEST(PanelValue, three_digits_rounded_half_away_with_two_exponent_digits) {
  const struct {
    const char* name;
    double value;
    const char* text;
  } cases[] = {
      {"supply_voltage", 12, " 1.20E+01"},
      {"below_one", 0.85, " 8.50E-01"},
      {"zero", 0, " 0.00E+00"},
      {"negative_zero_has_no_sign", -0.0, " 0.00E+00"},
      {"carry_into_the_exponent", 9.996, " 1.00E+01"},
      {"exact_half_rounds_away", 1.125, " 1.13E+00"},
      {"just_below_half_on_the_binary_value", 1.005, " 1.00E+00"},
      {"negative_sign_in_the_sign_position", -0.0123456, "-1.23E-02"},
      {"torque_constant", 6.762, " 6.76E+00"},
      {"exponent_of_three_digits_kept_whole", 1.5e100, " 1.50E+100"},
      {"small_exponent_of_three_digits", 2.5e-101, " 2.50E-101"},
      {"infinity", std::numeric_limits<double>::infinity(), " INF"},
      {"minus_infinity", -std::numeric_limits<double>::infinity(), "-INF"},
      {"nan", std::numeric_limits<double>::quiet_NaN(), " NAN"},
  };
  for (const auto& c : cases) EXPECT_EQ(pmdc::panel_value(c.value), c.text) << c.name;
}

TEST(AxisTitle, suffix_names_the_step_the_numbers_count) {
  const struct {
    const char* name;
    const char* title;
    int exponent;
    std::size_t max_size;
    std::string text;
  } cases[] = {
      {"tenths", "AMPS", -1, 64, "AMPS / 10"},
      {"hundreds", "RPM", 2, 48, "RPM * 100"},
      {"units_alone", "IN*OZ", 0, 64, "IN*OZ"},
      {"thousandths", "HP", -3, 48, "HP / 1000"},
      {"longest_that_fits", "HP", -42, 48, "HP / 1" + std::string(42, '0')},
      {"too_long_for_the_screen", "HP", -43, 48, "HP / 1E43"},
      {"huge", "RPM", 307, 48, "RPM * 1E307"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pmdc::title_with_suffix(c.title, static_cast<std::int16_t>(c.exponent), c.max_size),
              c.text)
        << c.name;
  }
}

}  // namespace
