// The thermal and gear keys of the description file: their units read into
// the values the model keeps (degrees C, K/W, per kelvin, a fraction), the
// refusals, and the written form read back, through to the motor.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "formats/motor_description.h"
#include "motor/described_motor.h"

namespace pmdc {
namespace {

using X = long double;

const std::string MOTOR =
    "voltage = \"24 V\"\n"
    "terminal_resistance = \"0.32 Ω\"\n"
    "torque_constant = \"28.5 mN·m/A\"\n"
    "no_load_current = \"150 mA\"\n";

// Reads MOTOR with the given lines added and builds the motor from it. A refusal of either step
// comes back as the error, so one table can cover unreadable values as well as values that do not
// go together.
Result<MotorState> motor_of(const std::string& keys) {
  const Result<DescriptionReading> r = read_motor_description(MOTOR + keys);
  if (!r) return Failure{r.error()};
  return motor_from_description(r->motor);
}

void expect_value(const DescribedMotor::Value& value, X expected, const char* what) {
  ASSERT_TRUE(value) << what;
  // The tolerance is relative, and fabs keeps it positive for values such as -10 or -0.0012; a
  // negative tolerance would fail every comparison. An expected zero would have to match exactly.
  EXPECT_NEAR(static_cast<double>(*value), static_cast<double>(expected),
              1e-15 * std::fabs(static_cast<double>(expected)))
      << what;
}

TEST(SizingKeys, every_key_reads_in_its_units) {
  // There is no voltage or winding resistance here: reading alone does not ask for a complete
  // motor, building one does. Temperatures stay in degrees C and may be negative, K/W and °C/W are
  // the same unit since both divide a difference, and percentages become fractions, so -0.12 %/K
  // reads as -0.0012. The gear ratio has no unit and is written bare.
  const Result<DescriptionReading> r = read_motor_description(
      "max_winding_temperature = \"155 °C\"\n"
      "thermal_resistance_winding_housing = \"1.93 K/W\"\n"
      "thermal_resistance_housing_ambient = \"4.65 °C/W\"\n"
      "ambient_temperature = \"-10 degC\"\n"
      "resistance_temperature = \"20 °C\"\n"
      "copper_temperature_coefficient = \"0.0039 /K\"\n"
      "magnet_temperature_coefficient = \"-0.12 %/K\"\n"
      "nominal_current = \"5770 mA\"\n"
      "gear_ratio = 43\n"
      "gear_efficiency = \"72 %\"\n");
  ASSERT_TRUE(r) << r.error();
  const DescribedMotor& m = r->motor;
  expect_value(m.max_winding_temperature, 155, "max");
  expect_value(m.thermal_resistance_winding_housing, 1.93L, "winding to housing");
  expect_value(m.thermal_resistance_housing_ambient, 4.65L, "housing to ambient");
  expect_value(m.ambient_temperature, -10, "ambient");
  expect_value(m.resistance_temperature, 20, "resistance temperature");
  expect_value(m.copper_temperature_coefficient, 0.0039L, "copper");
  expect_value(m.magnet_temperature_coefficient, -0.0012L, "magnet");
  expect_value(m.nominal_current, 5.77L, "nominal current");
  expect_value(m.gear_ratio, 43, "ratio");
  expect_value(m.gear_efficiency, 0.72L, "efficiency");
  EXPECT_TRUE(r->warnings.empty());
  // A ratio may be written as text too, with its ": 1".
  const Result<DescriptionReading> text = read_motor_description("gear_ratio = \"3.7:1\"\n");
  ASSERT_TRUE(text) << text.error();
  expect_value(text->motor.gear_ratio, 3.7L, "ratio as text");
}

TEST(SizingKeys, the_motor_carries_its_winding_limit_and_gear) {
  // Leaves out the ambient and resistance temperatures, the copper coefficient and the gear
  // efficiency, so the checks below see the defaults beside the given values.
  const Result<MotorState> m = motor_of(
      "max_winding_temperature = \"155 °C\"\n"
      "thermal_resistance_winding_housing = \"2.1 K/W\"\n"
      "thermal_resistance_housing_ambient = \"5.2 K/W\"\n"
      "magnet_temperature_coefficient = \"-0.12 %/K\"\n"
      "nominal_current = \"5.4 A\"\n"
      "gear_ratio = 26\n");
  ASSERT_TRUE(m) << m.error();
  // The thermal data and the gear are optional parts of the motor, so their presence is asserted
  // before anything is read through them.
  ASSERT_TRUE(m->thermal);
  EXPECT_EQ(m->thermal->max_winding_C, 155);
  EXPECT_EQ(m->thermal->resistance_K_per_W, 2.1 + 5.2);  // in series
  EXPECT_EQ(m->thermal->ambient_C, 25);                  // the defaults
  EXPECT_EQ(m->winding.reference_C, 25);
  EXPECT_EQ(m->winding.at_C, 25);
  // The copper coefficient was not given, so 0.0039 per kelvin is its default. The magnet's was,
  // and is expected as -0.12 / 100 worked out in long double and rounded once.
  EXPECT_EQ(m->winding.copper_per_K, 0.0039);
  EXPECT_EQ(m->winding.magnet_per_K, static_cast<double>(-0.12L / 100));
  EXPECT_EQ(m->thermal->nominal_current_A, 5.4);
  ASSERT_TRUE(m->gear);
  EXPECT_EQ(m->gear->ratio, 26);
  // A gear without a stated efficiency counts as lossless.
  EXPECT_EQ(m->gear->efficiency, 1);
  const Result<MotorState> plain = motor_of("");
  ASSERT_TRUE(plain);
  // No thermal keys means no thermal part, not one filled with defaults; the same goes for the
  // gear.
  EXPECT_FALSE(plain->thermal);
  EXPECT_FALSE(plain->gear);
}

TEST(SizingKeys, what_cannot_be_used_is_refused) {
  // Refusals about one key's text name its place, where column 14 is the value after "gear_ratio =
  // ". Refusals about keys that clash or lack a partner carry no place. nominal_current alone asks
  // for the full thermal data, just as a winding limit alone does. A limit of 20 °C fails although
  // no ambient is given, because the default ambient of 25 °C lies above it.
  const struct {
    const char* keys;
    const char* message;
  } cases[] = {
      {"max_winding_temperature = \"155 °C\"\n",
       "a continuous limit needs max_winding_temperature and thermal_resistance (or "
       "thermal_resistance_winding_housing and thermal_resistance_housing_ambient)"},
      {"nominal_current = \"5 A\"\n",
       "a continuous limit needs max_winding_temperature and thermal_resistance (or "
       "thermal_resistance_winding_housing and thermal_resistance_housing_ambient)"},
      {"thermal_resistance = \"7 K/W\"\nthermal_resistance_winding_housing = \"2 K/W\"\n",
       "give thermal_resistance or its two stages, not both"},
      {"thermal_resistance_housing_ambient = \"5 K/W\"\nmax_winding_temperature = \"155 °C\"\n",
       "thermal_resistance_winding_housing and thermal_resistance_housing_ambient go together: "
       "the winding's heat flows through both"},
      {"ambient_temperature = \"-300 °C\"\n",
       "ambient_temperature lies below absolute zero (-273.15 °C)"},
      {"gear_efficiency = \"90 %\"\n", "gear_efficiency needs gear_ratio"},
      {"max_winding_temperature = \"20 °C\"\nthermal_resistance = \"7 K/W\"\n",
       "the thermal data cannot be used: the maximum winding temperature must lie above the "
       "ambient temperature"},
      {"gear_ratio = 5\ngear_efficiency = \"120 %\"\n", "gear_efficiency is at most 100 %"},
      {"gear_ratio = 0\n", "line 5, column 14: gear_ratio: must be above zero"},
      {"gear_ratio = \"fast\"\n",
       "line 5, column 14: gear_ratio: write it as a number, as gear_ratio = 43"},
      {"copper_temperature_coefficient = \"0.0039\"\n",
       "line 5, column 34: copper_temperature_coefficient: \"0.0039\" has no unit; a temperature "
       "coefficient is written like copper_temperature_coefficient = \"0.39 %/K\""},
      {"thermal_resistance = 7\n",
       "line 5, column 22: thermal_resistance: a bare number has no unit: write it with its "
       "unit, as thermal_resistance = \"4.5 K/W\""},
  };
  for (const auto& c : cases) {
    const Result<MotorState> m = motor_of(c.keys);
    // error() is read next, so a case that was wrongly accepted has to stop here.
    ASSERT_FALSE(m) << c.keys;
    EXPECT_EQ(m.error(), c.message) << c.keys;
  }
}

TEST(SizingKeys, a_saved_description_reads_back_to_the_same_motor) {
  // Each key with a default gets a different value: ambient 40 and reference 20 against 25, copper
  // 0.00393 against 0.0039, efficiency 0.81 against 1. A key the writer dropped would come back as
  // its default and fail a check below.
  const Result<MotorState> m = motor_of(
      "max_winding_temperature = \"155 °C\"\n"
      "thermal_resistance = \"7.3 K/W\"\n"
      "ambient_temperature = \"40 °C\"\n"
      "resistance_temperature = \"20 °C\"\n"
      "copper_temperature_coefficient = \"0.393 %/K\"\n"
      "magnet_temperature_coefficient = \"-0.2 %/K\"\n"
      "nominal_current = \"5.4 A\"\n"
      "gear_ratio = 3.7\n"
      "gear_efficiency = \"81 %\"\n");
  ASSERT_TRUE(m) << m.error();
  // The loop runs from motor to description to text and back again, so it covers description_of as
  // well as the writer and the reader.
  const std::string text = format_motor_description(description_of(*m, "geared"));
  // The ratio must be written bare and in its short form, without quotes or trailing digits.
  EXPECT_NE(text.find("gear_ratio = 3.7\n"), std::string::npos) << text;
  const Result<DescriptionReading> back = read_motor_description(text);
  ASSERT_TRUE(back) << back.error() << "\n" << text;
  const Result<MotorState> again = motor_from_description(back->motor);
  ASSERT_TRUE(again) << again.error();
  ASSERT_TRUE(again->thermal);
  // These comparisons are exact: saving and opening a motor again must not shift a value by even
  // its last bit.
  EXPECT_EQ(again->thermal->max_winding_C, m->thermal->max_winding_C);
  EXPECT_EQ(again->thermal->resistance_K_per_W, m->thermal->resistance_K_per_W);
  EXPECT_EQ(again->thermal->ambient_C, m->thermal->ambient_C);
  EXPECT_EQ(again->thermal->nominal_current_A, m->thermal->nominal_current_A);
  EXPECT_EQ(again->winding.reference_C, m->winding.reference_C);
  EXPECT_EQ(again->winding.copper_per_K, m->winding.copper_per_K);
  EXPECT_EQ(again->winding.magnet_per_K, m->winding.magnet_per_K);
  ASSERT_TRUE(again->gear);
  EXPECT_EQ(again->gear->ratio, m->gear->ratio);
  EXPECT_EQ(again->gear->efficiency, m->gear->efficiency);
  // A motor without them writes none of them.
  const Result<MotorState> plain = motor_of("");
  ASSERT_TRUE(plain);
  // One search is enough for five keys, since the word occurs in the names of the winding limit,
  // the ambient and resistance temperatures, and both temperature coefficients.
  EXPECT_EQ(format_motor_description(description_of(*plain, "")).find("temperature"),
            std::string::npos);
}

}  // namespace
}  // namespace pmdc
