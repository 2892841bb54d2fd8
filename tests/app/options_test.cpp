// The option words before the data file name.
#include "app/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/parse_rig.h"

namespace pmdc {
namespace {

using testing::error_of;
using testing::sound;

TEST(Options, plain_runs_read_as_they_always_did) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::optional<std::string> file;
  } cases[] = {
      {"no_arguments", {}, std::nullopt},
      {"file", {"motor.dat"}, "motor.dat"},
      {"file_and_more_words", {"motor.dat", "more", "words"}, "motor.dat"},
      {"a_single_dash_is_a_name", {"-"}, "-"},
      {"a_blank_name", {"my motor.dat"}, "my motor.dat"},
      {"after_the_end_of_options", {"--", "--report"}, "--report"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ParsedOptions parsed = sound(c.args);
    EXPECT_EQ(parsed.warning, std::nullopt);
    EXPECT_EQ(parsed.options.data_file, c.file);
    EXPECT_TRUE(parsed.options.shows_chart());
    EXPECT_FALSE(parsed.options.writes_standard_output());
  }
}

TEST(Options, each_option_in_both_spellings) {
  const ParsedOptions a =
      sound({"--report", "--csv", "c.csv", "--json=j.json", "--at", "current=3",
             "--at=torque=2.5E+0001", "--at", "speed= 1000", "--no-chart", "m.dat", "x"});
  const Options& o = a.options;
  EXPECT_TRUE(o.report);
  EXPECT_TRUE(o.no_chart);
  EXPECT_EQ(o.csv, "c.csv");
  EXPECT_EQ(o.json, "j.json");
  EXPECT_EQ(o.data_file, "m.dat");
  ASSERT_EQ(o.at.size(), 3u);
  EXPECT_EQ(o.at[0].load, Load::current);
  EXPECT_EQ(o.at[0].value, 3);
  EXPECT_EQ(o.at[1].load, Load::torque);
  EXPECT_EQ(o.at[1].value, 25);
  EXPECT_EQ(o.at[1].text, "torque=2.5E+0001");
  EXPECT_EQ(o.at[2].load, Load::speed);
  EXPECT_EQ(o.at[2].value, 1000);
  EXPECT_FALSE(o.shows_chart());
}

TEST(Options, a_load_with_a_unit_is_read_in_the_program_units) {
  // Worked out here: an inch-ounce is 0.028349523125 kg * 9.80665 m/s^2 *
  // 0.0254 m; one RPM is 2 pi / 60 rad/s.
  const long double INOZ = 0.028349523125L * 9.80665L * 0.0254L;
  const long double PI = 3.141592653589793238462643383279502884L;
  const struct {
    const char* text;
    Load load;
    long double value;
  } cases[] = {
      {"torque=100mNm", Load::torque, 0.1L / INOZ},
      {"torque=0.1 N·m", Load::torque, 0.1L / INOZ},
      {"torque=14 in·oz", Load::torque, 14},
      {"torque=14", Load::torque, 14},
      {"speed=3000rpm", Load::speed, 3000},
      {"speed=3 krpm", Load::speed, 3000},
      {"speed=100 rad/s", Load::speed, 100 / (2 * PI / 60)},
      {"current=2500mA", Load::current, 2.5L},
      {"current=3A", Load::current, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const ParsedOptions parsed = sound({"--at", c.text});
    ASSERT_EQ(parsed.options.at.size(), 1u);
    EXPECT_EQ(parsed.options.at[0].load, c.load) << c.text;
    EXPECT_NEAR(parsed.options.at[0].value / static_cast<double>(c.value), 1.0, 1e-15) << c.text;
    EXPECT_EQ(parsed.options.at[0].text, c.text);
  }
}

TEST(Options, what_ends_the_chart_and_what_takes_standard_output) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    bool chart;
    bool standard_output;
  } cases[] = {
      {"csv_file_keeps_the_chart", {"--csv", "c.csv"}, true, false},
      {"json_file_keeps_the_chart", {"--json", "j.json"}, true, false},
      {"csv_on_standard_output", {"--csv", "-"}, true, true},
      {"json_on_standard_output", {"--json", "-", "--no-chart"}, false, true},
      {"report", {"--report"}, false, true},
      {"at", {"--at", "speed=1"}, false, true},
      {"no_chart", {"--no-chart", "--csv", "c.csv"}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ParsedOptions parsed = sound(c.args);
    EXPECT_EQ(parsed.options.shows_chart(), c.chart);
    EXPECT_EQ(parsed.options.writes_standard_output(), c.standard_output);
  }
}

TEST(Options, errors_name_the_word_at_fault) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {"unknown", {"--bogus", "m.dat"}, "unknown option --bogus (pmdc --help lists them)"},
      {"missing_file_name",
       {"--csv"},
       "--csv needs a value: a file name, or - for standard output"},
      {"empty_file_name",
       {"--json="},
       "--json needs a value: a file name, or - for standard output"},
      {"option_taken_for_a_value",
       {"--csv", "--report"},
       "--csv needs a value: a file name, or - for standard output"},
      {"missing_load", {"--at"}, "--at needs a value: current=AMPS, torque=INOZ or speed=RPM"},
      {"load_without_kind",
       {"--at", "3"},
       "--at 3: a load is current=AMPS, torque=INOZ or speed=RPM"},
      {"load_of_no_kind",
       {"--at", "power=3"},
       "--at power=3: a load is current=AMPS, torque=INOZ or speed=RPM"},
      {"load_not_a_number", {"--at", "speed=fast"}, "--at speed=fast: speed must be a number"},
      {"load_with_trailing_text",
       {"--at", "current=3 amps"},
       "--at current=3 amps: current: \"amps\" is no unit pmdc knows"},
      {"load_in_a_unit_of_another_kind",
       {"--at", "torque=3 mA"},
       "--at torque=3 mA: torque: mA is a current, not a torque"},
      {"load_in_a_reciprocal_unit",
       {"--at", "speed=3 s/rad"},
       "--at speed=3 s/rad: speed: s/rad is the reciprocal of a speed"},
      {"load_empty", {"--at", "torque="}, "--at torque=: torque must be a number"},
      {"load_beyond_a_double", {"--at", "speed=1e400"}, "--at speed=1e400: speed must be a number"},
      {"flag_with_a_value", {"--report=yes"}, "--report takes no value"},
      {"two_on_standard_output",
       {"--csv", "-", "--json", "-"},
       "standard output can take only one of --report/--at, --csv - and --json -; write the others "
       "to files"},
      {"report_and_csv_on_standard_output",
       {"--report", "--csv", "-"},
       "standard output can take only one of --report/--at, --csv - and --json -; write the others "
       "to files"},
      {"one_file_twice", {"--csv", "x", "--json", "x"}, "--csv and --json name the same file x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of(c.args), c.error) << c.name;
  }
}

TEST(Options, help_and_version_end_the_parse_where_they_stand) {
  EXPECT_TRUE(sound({"--help", "--bogus"}).options.help);
  EXPECT_TRUE(sound({"--report", "--version", "m.dat"}).options.version);
  EXPECT_NE(error_of({"--bogus", "--help"}), "");
}

TEST(Options, option_words_after_the_file_draw_one_warning) {
  const ParsedOptions parsed = sound({"m.dat", "--report", "x", "--csv", "c.csv"});
  EXPECT_EQ(
      parsed.warning,
      "warning: --report comes after the data file name and is ignored; options go before it");
  EXPECT_FALSE(parsed.options.report);
  EXPECT_FALSE(parsed.options.csv);
  EXPECT_EQ(sound({"m.dat", "more", "words"}).warning, std::nullopt);
}

}  // namespace
}  // namespace pmdc
