// The description file: keys and their units read into SI, the refusals
// with their line and column, and the written form read back exactly.
#include "formats/motor_description.h"

#include <gtest/gtest.h>

#include "formats/data_file.h"
#include "formats/numeric_syntax.h"
#include "motor/motor_state.h"

#include <cmath>
#include <string>

namespace pmdc {
namespace {

using X = long double;
constexpr X PI = 3.141592653589793238462643383279502884L;
// The rad/s in one rpm, about 0.10472. A "per krpm" unit therefore divides by 1000 * RPM, about
// 104.72.
constexpr X RPM = 2 * PI / 60;
// The N·m in one inch-ounce, about 0.0070616: a pound in kilograms, a sixteenth of it, times
// standard gravity and the inch in metres.
constexpr X INOZ = 0.45359237L / 16 * 9.80665L * 0.0254L;

// Compares by ratio, so one tolerance serves values of any size; expected must not be zero. The
// ratio is narrowed to double first, and 1e-17 is finer than the spacing of doubles near 1, so it
// has to round to exactly 1. A missing value leaves this helper alone, and the test goes on to the
// next key.
void expect_si(const DescribedMotor::Value& value, X expected, const char* what) {
  ASSERT_TRUE(value) << what;
  EXPECT_NEAR(static_cast<double>(*value / expected), 1.0, 1e-17) << what;
}

TEST(MotorDescription, every_key_reads_its_value_in_si) {
  // The text mixes spellings on purpose: "2420mNm" has neither a blank nor a dot and must still
  // read as 2.42 N·m.
  const Result<DescriptionReading> r = read_motor_description(
      "name = \"24 V 150 W graphite brushes\"\n"
      "voltage = \"24 V\"\n"
      "terminal_resistance = \"0.299 Ω\"\n"
      "torque_constant = \"30.2 mN·m/A\"\n"
      "speed_constant = \"317 rpm/V\"\n"
      "back_emf_constant = \"3.15 V/krpm\"\n"
      "no_load_current = \"137 mA\"\n"
      "friction_torque = \"0.6 in·oz\"\n"
      "viscous_damping = \"0.002 mN·m/krpm\"\n"
      "no_load_speed = \"7580 rpm\"\n"
      "stall_torque = \"2420mNm\"\n"
      "stall_current = \"80.3 A\"\n"
      "max_efficiency = \"91 %\"\n"
      "max_efficiency_current = \"3.3 A\"\n"
      "max_output_power = \"0.65 HP\"\n"
      "speed_torque_gradient = \"3.14 rpm/mN·m\"\n");
  ASSERT_TRUE(r) << r.error();
  const DescribedMotor& m = r->motor;
  EXPECT_EQ(m.name, "24 V 150 W graphite brushes");
  expect_si(m.voltage, 24, "voltage");
  expect_si(m.terminal_resistance, 0.299L, "terminal_resistance");
  expect_si(m.torque_constant, 0.0302L, "torque_constant");
  expect_si(m.speed_constant, 317 * RPM, "speed_constant");
  // 3.15 V per 104.72 rad/s is about 0.03008 V·s/rad. Multiplying instead of dividing here would
  // turn it into the kind of value a speed constant has.
  expect_si(m.back_emf_constant, 3.15L / (1000 * RPM), "back_emf_constant");
  expect_si(m.no_load_current, 0.137L, "no_load_current");
  expect_si(m.friction_torque, 0.6L * INOZ, "friction_torque");
  expect_si(m.viscous_damping, 0.002e-3L / (1000 * RPM), "viscous_damping");
  expect_si(m.no_load_speed, 7580 * RPM, "no_load_speed");
  expect_si(m.stall_torque, 2.42L, "stall_torque");
  expect_si(m.stall_current, 80.3L, "stall_current");
  expect_si(m.max_efficiency, 0.91L, "max_efficiency");
  expect_si(m.max_efficiency_current, 3.3L, "max_efficiency_current");
  // A horsepower is 550 foot-pounds per second, so the factors turn feet into metres and pounds
  // into newtons: 0.65 HP is about 484.7 W.
  expect_si(m.max_output_power, 0.65L * 550 * 0.3048L * 0.45359237L * 9.80665L, "max_output_power");
  // The torque unit stands below the line, so its milli prefix divides: 3.14 * 0.10472 / 0.001 is
  // about 328.8 rad/s per N·m.
  expect_si(m.speed_torque_gradient, 3.14L * RPM / 1e-3L, "speed_torque_gradient");
  EXPECT_TRUE(r->warnings.empty());
}

TEST(MotorDescription, refusals_name_the_place_the_key_and_the_way_out) {
  // Lines and columns count from 1. For a value of the wrong kind the column is where the value
  // starts, its quote included: in voltage = "24 V" that is 11. For a syntax error it is where
  // parsing stopped, so the string left open after 24 V reports column 16, the line end itself.
  // Messages are compared whole, so a change of wording in the reader has to be made here too.
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"voltage = 24\n",
       "line 1, column 11: voltage: a bare number has no unit: write it with its unit, as "
       "voltage = \"24 V\""},
      {"voltage = \"24 V\"\nback_emf_constant = \"317 rpm/V\"\n",
       "line 2, column 21: back_emf_constant: rpm/V is a speed constant, the reciprocal of a "
       "back-EMF constant: write speed_constant = \"317 rpm/V\""},
      {"torque_constant = \"3.15 V/krpm\"\n",
       "line 1, column 19: torque_constant: V/krpm is a back-EMF constant, not a torque "
       "constant: write back_emf_constant = \"3.15 V/krpm\""},
      {"stall_torque = \"2420\"\n",
       "line 1, column 16: stall_torque: \"2420\" has no unit; a torque is written like "
       "stall_torque = \"4.14 mN·m\""},
      {"stall_torque = \"2420 mNx\"\n",
       "line 1, column 16: stall_torque: \"mNx\" is no unit pmdc knows; a torque is written "
       "like stall_torque = \"4.14 mN·m\""},
      {"stall_torque = \"many mN·m\"\n",
       "line 1, column 16: stall_torque: \"many mN·m\" does not start with a number; a torque "
       "is written like stall_torque = \"4.14 mN·m\""},
      {"voltage = \"-24 V\"\n", "line 1, column 11: voltage: \"-24 V\" must be above zero"},
      {"friction_torque = \"-1 mN·m\"\n",
       "line 1, column 19: friction_torque: \"-1 mN·m\" must be zero or more"},
      {"name = 7\n", "line 1, column 8: name: write the name as text, name = \"...\""},
      {"voltage = \"24 V\nterminal_resistance = \"1 Ω\"\n",
       "line 1, column 16: Error while parsing string: unescaped control characters other than "
       "TAB (U+0009) are explicitly prohibited"},
      // Where toml++ 3.3 asks whether ° is a blank: undefined behaviour, were
      // it handed the ° itself.
      {"voltage = \"12 V\"\nba\u00b0_emf_constant = \"2 V/KRPM\"\n",
       "line 2, column 3: Error while parsing key-value pair: expected '=', saw '\u00b0'"},
      {"name = \"\ue123\"\n", "a private-use character (U+E000 to U+E7FF) is not accepted"},
      {"voltage = \"24 V\"\nvoltage = \"12 V\"\n",
       "line 2, column 11: Error while parsing key-value pair: cannot redefine existing string "
       "'voltage'"},
  };
  for (const auto& c : cases) {
    const Result<DescriptionReading> r = read_motor_description(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error(), c.message) << c.text;
  }
}

TEST(MotorDescription, any_character_stands_in_strings_and_comments_as_written) {
  // The values use three TOML string forms: double quotes, single quotes and triple quotes. The
  // escaped quote in the name must come back as a plain one, while the letters around it stay as
  // written.
  const Result<DescriptionReading> r = read_motor_description(
      "# Ω, µ and ° in a comment, and \u3001\n"
      "name = \"Moteur \\\" à courant continu \u3001\ue7ff\"  # ·\n"
      "terminal_resistance = '0.3 Ω'\n"
      "voltage = \"\"\"24 V\"\"\"\n");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->motor.name, "Moteur \" à courant continu \u3001\ue7ff");
  EXPECT_TRUE(r->motor.terminal_resistance);
  EXPECT_TRUE(r->motor.voltage);
}

TEST(MotorDescription, an_unknown_key_is_a_warning_naming_it) {
  const Result<DescriptionReading> r =
      read_motor_description("voltage = \"24 V\"\n\nterminal_resistence = \"0.3 Ω\"\n");
  ASSERT_TRUE(r) << r.error();
  ASSERT_EQ(r->warnings.size(), 1u);
  EXPECT_EQ(r->warnings[0], "line 3, column 1: unknown key terminal_resistence is ignored");
  EXPECT_FALSE(r->motor.terminal_resistance);
}

TEST(MotorDescription, a_number_reads_as_the_data_file_reads_it_unless_longer) {
  // Up to 17 digits: the nearest double, as the data file takes 3.15.
  const Result<long double> short_one = read_quantity("3.15 V", Dimension::voltage);
  ASSERT_TRUE(short_one);
  // X{3.15} widens the double 3.15, which is not the same number as 3.15L. Equality here shows
  // that the short text went through a double first.
  EXPECT_EQ(*short_one, X{3.15});
  // 21 digits keep the extended value.
  const Result<long double> long_one =
      read_quantity("3.14999999999999999995 V", Dimension::voltage);
  ASSERT_TRUE(long_one);
  EXPECT_EQ(*long_one, 3.14999999999999999995L);
  // This holds only where long double is wider than double; otherwise both sides would round to
  // the same number.
  EXPECT_NE(*long_one, X{3.15});
}

TEST(MotorDescription, the_written_description_reads_back_to_the_same_values) {
  DescribedMotor m;
  m.name = "a \"quoted\" name";
  m.voltage = 24;
  m.terminal_resistance = 0.299;
  // These values are a double times the unit's factor, so a decimal number in that unit can stand
  // for each of them. That makes an exact comparison after reading back possible.
  m.torque_constant = X{4.276680} * INOZ;
  m.back_emf_constant = X{3.1545741324921135} / (1000 * RPM);
  // Zero friction is a given value, not a missing one, and must be read back as a zero.
  m.friction_torque = 0;
  m.viscous_damping = X{0.013} * INOZ / (1000 * RPM);
  const std::string text = format_motor_description(m);
  EXPECT_NE(text.find("voltage = \"24 V\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("back_emf_constant = \""), std::string::npos) << text;
  const Result<DescriptionReading> r = read_motor_description(text);
  ASSERT_TRUE(r) << r.error() << "\n" << text;
  EXPECT_EQ(r->motor.name, m.name);
  // Walking the whole key table also compares the keys that were never set above: they must come
  // back empty, so the writer may not invent a line for them.
  for (const DescriptionKey& key : description_keys()) {
    EXPECT_EQ(r->motor.*key.member, m.*key.member) << key.name;
  }
}

// A form shows each quoted value's text as read, escapes resolved; the
// lines must read back to the file's values, whatever characters they
// hold. An unknown key is left out.
TEST(MotorDescription, the_written_values_read_back_as_the_file_reads) {
  const std::string file =
      "name = 'a \"quoted\" \\ name'\n"
      "voltage = \"24\\u0020V\"\n"
      "terminal_resistance = '0.32 Ω'\n"
      "no_load_current = \"68 mA\"  # not 0.068 A: 68 * 0.001 in extended precision\n"
      "max_winding_temperature = \"155 °C\"\n"
      "colour = \"red\"\n"
      "gear_ratio = 26.5\n";
  const Result<DescriptionReading> original = read_motor_description(file);
  ASSERT_TRUE(original) << original.error();
  const std::vector<WrittenValue> values = written_values(file);
  std::string lines;
  for (const WrittenValue& value : values) {
    EXPECT_NE(value.key, "colour");
    // A written line carries no line ending of its own, so one is added to make the lines a file
    // again.
    lines += value.line + "\n";
  }
  ASSERT_EQ(values.size(), 6u) << lines;
  const Result<DescriptionReading> again = read_motor_description(lines);
  ASSERT_TRUE(again) << again.error() << "\n" << lines;
  // With colour left out nothing unknown remains, so the second reading has nothing to warn about.
  EXPECT_TRUE(again->warnings.empty());
  EXPECT_EQ(again->motor.name, "a \"quoted\" \\ name");
  for (const DescriptionKey& key : description_keys()) {
    // Compared exactly, in extended precision: a line rewritten through a rounded number would
    // show up here.
    EXPECT_EQ(again->motor.*key.member, original->motor.*key.member) << key.name;
  }
  for (const WrittenValue& value : values) {
    if (value.key == "voltage") {
      // The escape is resolved in text, which is what a form shows. gear_ratio has no quoted text
      // to show, so its text stays empty.
      EXPECT_EQ(value.text, "24 V");
    } else if (value.key == "gear_ratio") {
      EXPECT_FALSE(value.text);
    }
  }
  // A file that does not parse, here for want of a closing quote, gives an empty list and not the
  // values before the error.
  EXPECT_TRUE(written_values("voltage = \"24 V").empty());
}

TEST(MotorDescription, the_program_units_give_the_data_files_six_doubles) {
  // VS, KE, FS, FD, RC as a data file holds them, and the same in TOML.
  const char* const sets[][5] = {{"12", "5", "2", "0.5", "2"},
                                 {"24", "3.1546", "0.5859", "0.0131", "0.299"},
                                 {"6.1", "0.73910001", "1.23e-2", "4.7E-3", "17.3"}};
  for (const auto& v : sets) {
    MotorState data;
    DataFileFields fields;
    // KE is given, so the five numbers land on VS, KE, FS, FD and RC without KT coming up. take()
    // moves on to the next field by itself; next() just tells which one is waiting.
    for (const char* line : v) fields.take(data, read_number(line).value, false);
    // The same digits go into both formats, here with the units the data file implies, in several
    // spellings and letter cases.
    const std::string toml =
        std::string("voltage = \"") + v[0] + " V\"\n" + "back_emf_constant = \"" + v[1] +
        " V/KRPM\"\n" + "friction_torque = \"" + v[2] + " in·oz\"\n" + "viscous_damping = \"" +
        v[3] + " In*Oz/KRPM\"\n" + "terminal_resistance = \"" + v[4] + " Ohms\"\n";
    const Result<DescriptionReading> r = read_motor_description(toml);
    ASSERT_TRUE(r) << r.error();
    const Result<MotorState> m = motor_from_description(r->motor);
    ASSERT_TRUE(m) << m.error();
    // Equality is exact although the description goes through SI and back: the extended precision
    // in between must leave the same double the data file gives.
    EXPECT_EQ(m->VS, data.VS) << toml;
    EXPECT_EQ(m->KE, data.KE) << toml;
    EXPECT_EQ(m->FS, data.FS) << toml;
    EXPECT_EQ(m->FD, data.FD) << toml;
    EXPECT_EQ(m->RC, data.RC) << toml;
    // KT by the SI identity, where the data file takes 1.3524 * KE.
    const X KT = X{data.KE} / (1000 * RPM) / INOZ;
    EXPECT_NEAR(m->KT / static_cast<double>(KT), 1.0, 1e-15) << toml;
    EXPECT_NE(m->KT, data.KT);
  }
}

TEST(MotorDescription, the_name_decides_the_format) {
  EXPECT_TRUE(is_description_file_name("motor.toml"));
  EXPECT_TRUE(is_description_file_name("dir/MOTOR.TOML"));
  // The ending decides, whatever its letter case. A bare "toml" has no dot before it, and in
  // "motor.toml.dat" the last ending counts.
  EXPECT_FALSE(is_description_file_name("motor.dat"));
  EXPECT_FALSE(is_description_file_name("toml"));
  EXPECT_FALSE(is_description_file_name("motor.toml.dat"));
}

}  // namespace
}  // namespace pmdc
