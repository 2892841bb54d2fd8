// Sizing for a load: the what-if and gear options, and a motor with thermal
// data in the report, the operating points and the curve table. Expected
// values are worked out here in extended precision from the model's
// relations for the example motor (VS 12, KE 5, KT 6.762, FS 2, FD 0.5,
// RC 2):
//   no-load speed 1000*(KT*VS - RC*FS)/(RC*FD + KT*KE), stall current VS/RC,
//   current at a torque T: (KE*(T + FS) + FD*VS)/(KE*KT + FD*RC);
// the winding as in the model's own tests: R 5 ohm at 25 C, copper
// 0.002 /K, 5 K/W to air at 25 C, maximum 150 C, so the limit is 2 A.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "app/chart_words.h"
#include "app/options.h"
#include "chart/curve_table.h"
#include "formats/curve_data.h"
#include "formats/report.h"
#include "motor/envelope.h"
#include "tests/app/json_reader.h"
#include "tests/app/parse_rig.h"
#include "tests/app/results_rig.h"
#include "tests/support/temp_dir.h"
#include "tests/support/worked_motor.h"

namespace pmdc {
namespace {

using testing::error_of;
using testing::sound;

using testing::numbers_in;
using testing::ResultsRun;
using X = long double;

// The console answers in the order VS, KE, FS, FD, RC, each ended by Enter. A test that goes on
// typing, as for the s key, appends to this.
const std::string DEMO = "12\n5\n2\n0.5\n2\n";

// The numbers of the first line that starts with the words.
std::vector<double> line_numbers(const std::string& text, const std::string& start) {
  for (const std::string& line : testing::split(text, "\n")) {
    // The match is only at the start of the line and counts the blanks, so "speed" behind two
    // blanks finds the motor's own line and not the gear's, which is indented by four. The first
    // such line wins.
    if (line.rfind(start, 0) == 0) return numbers_in(line);
  }
  // A missing line fails the test without ending it; the empty list then stops expect_shown, which
  // would otherwise read its first element.
  ADD_FAILURE() << "no line " << start;
  return {};
}

void expect_shown(const std::vector<double>& numbers, X expected, const std::string& what) {
  ASSERT_FALSE(numbers.empty()) << what;
  // The figure comes from printed text, so the tolerance is relative: 5e-6 is the most that
  // rounding to six significant digits can move a value, as 1.00000 by 0.000005. Later figures on
  // the line are not compared.
  EXPECT_NEAR(numbers.front(), static_cast<double>(expected),
              5e-6 * std::fabs(static_cast<double>(expected)))
      << what;
}

TEST(SizingOptions, read_and_refuse_what_cannot_apply) {
  const ParsedOptions a = sound({"--supply", "18", "--winding-temperature=-20", "--gear", "43:72%",
                                 "--at", "output_torque=300", "m.dat"});
  EXPECT_EQ(a.options.supply_V, 18);
  EXPECT_EQ(a.options.winding_C, -20);
  ASSERT_TRUE(a.options.gear);
  EXPECT_EQ(a.options.gear->ratio, 43);
  // The percentage becomes a fraction: 72 / 100 gives exactly the double written 0.72, hence no
  // tolerance.
  EXPECT_EQ(a.options.gear->efficiency, 0.72);
  ASSERT_EQ(a.options.at.size(), 1u);
  EXPECT_TRUE(a.options.at[0].output);
  EXPECT_EQ(a.options.at[0].load, Load::torque);
  EXPECT_TRUE(a.options.shows_chart() == false);
  EXPECT_EQ(sound({"--gear", "5"}).options.gear->efficiency, 1);
  // A description may bring its own gear: that is known once it is read.
  EXPECT_EQ(error_of({"--at", "output_speed=40", "m.toml"}), "");

  // A refused value is quoted after a blank even when it was typed after an equals sign, as
  // --supply=-12 shows. An efficiency of 0.72 lies between 0 and 100 but gets its own message,
  // since it would mean less than one percent. Gear loads with m.dat or at the console are refused
  // at once, unlike the m.toml above.
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* error;
  } refused[] = {
      {"supply_of_zero", {"--supply", "0"}, "--supply 0: the supply is a voltage above zero"},
      {"negative_supply", {"--supply=-12"}, "--supply -12: the supply is a voltage above zero"},
      {"supply_not_a_number",
       {"--supply", "12V"},
       "--supply 12V: the supply is a voltage above zero"},
      {"below_absolute_zero",
       {"--winding-temperature", "-273.16"},
       "--winding-temperature -273.16: that is below absolute zero (-273.15)"},
      {"temperature_not_a_number",
       {"--winding-temperature", "hot"},
       "--winding-temperature hot: the temperature is a number of degrees Celsius"},
      {"ratio_of_zero", {"--gear", "0:90"}, "--gear 0:90: the ratio is a number above zero"},
      {"efficiency_over_100",
       {"--gear", "43:101"},
       "--gear 43:101: the efficiency is a percentage above 0 and at most 100"},
      {"efficiency_as_a_fraction",
       {"--gear", "43:0.72"},
       "--gear 43:0.72: the efficiency is a percentage (write 43:72 for 72 %)"},
      {"gear_load_without_a_gear",
       {"--at", "output_torque=2", "m.dat"},
       "--at output_torque= and output_speed= need a gear: --gear RATIO[:EFFICIENCY]"},
      {"gear_load_at_the_console",
       {"--at", "output_speed=2"},
       "--at output_torque= and output_speed= need a gear: --gear RATIO[:EFFICIENCY]"},
      {"missing_value", {"--supply"}, "--supply needs a value: VOLTS"},
  };
  for (const auto& c : refused) EXPECT_EQ(error_of(c.args), c.error) << c.name;
}

TEST(WhatIf, another_supply_changes_the_motor_before_the_envelope) {
  const ResultsRun run({"--supply", "6", "--report"}, DEMO);
  ASSERT_EQ(run.code, 0);
  // Searching backwards from position 0 finds the text only at the very start, so the changed
  // supply must be announced before anything else in the output.
  EXPECT_EQ(
      run.out.rfind("Run as asked\n  supply voltage 6 V (--supply; the motor's own: 12 V)\n", 0),
      0u)
      << run.out;
  const X KT = 6.762L;
  expect_shown(line_numbers(run.out, "  VS "), 6, "VS");
  // At 6 V this is 1000*(40.572 - 4)/34.81, about 1050.6 RPM, printed as MINRPM. The motor's own
  // 12 V would give about 2216.
  expect_shown(line_numbers(run.out, "  MINRPM "), 1000 * (KT * 6 - 2 * 2) / (2 * 0.5L + KT * 5),
               "no-load speed");
  expect_shown(line_numbers(run.out, "  MAXAMPS "), 3, "stall current");
}

TEST(WhatIf, a_hot_winding_has_its_resistance_at_that_temperature) {
  const ResultsRun run({"--winding-temperature", "80", "--at", "torque=10"}, DEMO);
  ASSERT_EQ(run.code, 0);
  // The rise is 80 - 25 = 55 K, and 0.0039 per K applies where no other coefficient is given: 2 *
  // 1.2145 = 2.429.
  const X RC = 2 * (1 + 0.0039L * 55);
  EXPECT_NE(run.out.find("RC 2 -> 2.429 Ohms"), std::string::npos) << run.out;
  // Only RC changes: 66 / 35.0245 is about 1.884 A, against 66 / 34.81, about 1.896 A, cold. The
  // two are far enough apart for the tolerance to tell them.
  expect_shown(line_numbers(run.out, "  current "),
               (5 * (10 + 2) + 0.5L * 12) / (5 * 6.762L + 0.5L * RC), "current at the torque");
}

TEST(WhatIf, a_motor_cannot_run_below_its_friction) {
  // Stall torque KT * VS / RC - FS below zero at 0.5 V.
  const ResultsRun run({"--supply", "0.5", "--report"}, DEMO);
  // The stall torque is 6.762 * 0.5 / 2 - 2, about -0.31 In*Oz, so the run ends with code 1 and
  // its message is looked for on the console, not in the captured output.
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.console.output().find("Motor stalled"), std::string::npos);
}

TEST(WhatIf, the_s_key_saves_the_motor_as_given) {
  testing::TempDir dir;
  const std::string saved = dir.path("saved.dat");
  const ResultsRun run({"--supply", "6", "--winding-temperature", "80"}, DEMO + "s" + saved + "\n");
  ASSERT_EQ(run.code, 0);
  std::ifstream in(saved, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  // VS is still 12 and RC still 2, not 6 and 2.429: the options change the motor for the run, not
  // the one that is saved.
  EXPECT_EQ(text,
            " 1.20000000000000E+0001\r\n 5.00000000000000E+0000\r\n 2.00000000000000E+0000\r\n"
            " 5.00000000000000E-0001\r\n 2.00000000000000E+0000\r\n");
}

TEST(Gear, a_load_on_the_output_shaft_is_the_motor_s_behind_the_gear) {
  const ResultsRun run({"--gear", "43:72", "--at", "output_torque=300", "--at", "output_speed=40"},
                       DEMO);
  ASSERT_EQ(run.code, 0);
  // The gear multiplies torque by 43 * 0.72 = 30.96, so the motor has to give about 9.69 In*Oz,
  // which takes about 1.851 A.
  const X motor_torque = 300 / (43 * 0.72L);
  const X I = (5 * (motor_torque + 2) + 0.5L * 12) / (5 * 6.762L + 0.5L * 2);
  // The voltage left after the winding's drop, divided by KE in volts per 1000 RPM: (12 - 3.703) /
  // 5 * 1000, about 1659 RPM, or 38.6 behind the gear. The efficiency does not touch the speed.
  const X n = 1000 * (12 - I * 2) / 5;
  const std::vector<std::string> points = testing::split(run.out, "\n\n");
  ASSERT_EQ(points.size(), 2u);
  expect_shown(line_numbers(points[0], "  current "), I, "current");
  expect_shown(line_numbers(points[0], "  output torque "), motor_torque, "motor torque");
  expect_shown(line_numbers(points[0], "    speed "), n / 43, "output speed");
  expect_shown(line_numbers(points[0], "    torque "), 300, "output torque");
  // At the output speed the motor turns 43 times faster: 1720 RPM, 1.7 A.
  expect_shown(line_numbers(points[1], "  current "), 1.7L, "current at the output speed");
  // The output stall torque as printed, 38.572 * 43 * 0.72 = 1194.19 In*Oz,
  // is the stall itself.
  const ResultsRun at_stall({"--gear", "43:72", "--at", "output_torque=1194.19"}, DEMO);
  // The exact product is 1194.18912, so the typed 1194.19 lies a little above the stall torque. It
  // must still be accepted and give exactly 12 / 2 = 6 A.
  ASSERT_EQ(at_stall.code, 0) << at_stall.console.output();
  EXPECT_EQ(line_numbers(at_stall.out, "  current "), std::vector<double>{6});
  // Beyond the output shaft's stall torque, named as the output's.
  const ResultsRun beyond({"--gear", "43", "--at", "output_torque=2000"}, DEMO);
  // With no efficiency given the gear loses nothing: 38.572 * 43 = 1658.596, printed as 1658.6.
  EXPECT_EQ(beyond.code, 1);
  EXPECT_NE(beyond.console.output().find("the output torque runs from 0 (no load) to 1658.6 In*Oz"),
            std::string::npos)
      << beyond.console.output();
}

TEST(Gear, plain_results_carry_no_sizing_keys_or_columns) {
  testing::TempDir dir;
  const std::string csv = dir.path("c.csv"), json = dir.path("j.json");
  const ResultsRun run({"--csv", csv, "--json", json, "--no-chart"}, DEMO);
  ASSERT_EQ(run.code, 0);
  const std::optional<testing::JsonValue> value = testing::JsonReader::read(dir.read("j.json"));
  ASSERT_TRUE(value);
  for (const char* key : {"run_as_asked", "gear", "continuous_limit"}) {
    EXPECT_EQ((*value)[key].kind, testing::JsonValue::Kind::null) << key;
  }
  EXPECT_EQ(dir.read("c.csv").find("winding"), std::string::npos);
}

// The hand-checked winding on the example motor at 48 V.
MotorState thermal_motor() {
  MotorState m = testing::motor_with_constants(48, 5, 6.762, 2, 0.5, 5);
  m.winding.copper_per_K = 0.002;
  // Maximum 150 C, 5 K/W, air at 25 C and no nominal current. The limit is then sqrt(125 / (5 * 5
  // * (1 + 0.002 * 125))) = sqrt(4) = 2 A.
  m.thermal = ThermalLimit{150, 5, 25, std::nullopt};
  compute_envelope(m);
  return m;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(Thermal, the_report_shows_the_limit_where_the_winding_reaches_its_maximum) {
  const std::string text = joined(report_lines(thermal_motor()));
  expect_shown(line_numbers(text, "  thermal current "), 2, "thermal current");
  expect_shown(line_numbers(text, "  continuous current "), 2, "limit");
  expect_shown(line_numbers(text, "  winding temperature "), 150, "winding");
  // The winding is 125 K warmer: 5 * (1 + 0.002 * 125) = 6.25 ohm. The speed below uses it: (48 -
  // 2 * 6.25) / 5 * 1000 = 7100 RPM, where the cold 5 ohm would give 7600.
  expect_shown(line_numbers(text, "  winding resistance "), 6.25L, "hot resistance");
  expect_shown(line_numbers(text, "  speed "), 7100, "speed at the limit");
}

TEST(Thermal, points_show_their_temperature_share_of_the_limit_and_runaway) {
  const MotorState m = thermal_motor();
  // The heat at 1 A in the cold winding times the thermal resistance, 25 K. A warmer winding has
  // more resistance and heats more, so the rise settles at 25 / (1 - 0.002 * 25), about 26.3 K.
  const X rise = 5 * 1 * 1 * 5;
  const SizedPoint one = sized_point(m, operating_point(m, 1));
  const std::string within = joined(operating_point_lines(one, "current=1"));
  expect_shown(line_numbers(within, "  steady winding temp. "), 25 + rise / (1 - 0.002L * rise),
               "steady at 1 A");
  expect_shown(line_numbers(within, "  share of the limit "), 50, "share");
  EXPECT_NE(within.find("  within the continuous limit"), std::string::npos);
  // At 3 A the cold rise is 225 K and 0.002 * 225 = 0.45 stays below 1: too hot, but steady. At 5
  // A it is 625 K and 1.25, so no steady temperature exists, and the point must count as beyond
  // the limit too.
  const std::string beyond =
      joined(operating_point_lines(sized_point(m, operating_point(m, 3)), "x"));
  EXPECT_NE(beyond.find("  BEYOND the continuous limit"), std::string::npos);
  const std::string runaway =
      joined(operating_point_lines(sized_point(m, operating_point(m, 5)), "x"));
  EXPECT_NE(runaway.find("thermal runaway"), std::string::npos) << runaway;
  EXPECT_NE(runaway.find("  BEYOND the continuous limit"), std::string::npos);
}

TEST(Thermal, the_curve_table_flags_the_rows_within_the_limit) {
  const MotorState m = thermal_motor();
  const std::string csv = curve_csv(curve_table(m));
  const std::vector<std::string> rows = testing::split(csv, "\r\n");
  EXPECT_EQ(rows[0],
            "current_A,speed_rpm,torque_inoz,torque_mNm,power_hp,power_W,efficiency_percent,"
            "input_power_W,winding_temperature_C,winding_resistance_ohm,continuous_percent,"
            "continuous");
  int within = 0, runaway = 0;
  // The text ends with a line break, so the last part is empty; i + 1 leaves it out, and starting
  // at 1 skips the headings.
  for (std::size_t i = 1; i + 1 < rows.size(); ++i) {
    const std::vector<std::string> cells = testing::split(rows[i], ",");
    ASSERT_EQ(cells.size(), 12u);
    const X I = std::strtold(cells[0].c_str(), nullptr);
    const X rise = 5 * I * I * 5;
    // This turns false above sqrt(1 / 0.05), about 4.47 A; from there on the temperature cell must
    // be empty.
    const bool steady = 0.002L * rise < 1;
    if (steady) {
      // Near the runaway current the temperature grows without bound, and
      // only relative figures hold.
      const X T = 25 + rise / (1 - 0.002L * rise);
      EXPECT_NEAR(std::strtod(cells[8].c_str(), nullptr), static_cast<double>(T), 1e-12 * T)
          << rows[i];
    } else {
      EXPECT_EQ(cells[8], "") << rows[i];
      ++runaway;
    }
    EXPECT_EQ(cells[11], steady && I <= 2 ? "true" : "false") << rows[i];
    within += cells[11] == "true";
  }
  // Both counts must be above zero, or the loop could pass without having tried one of its cases.
  EXPECT_GT(within, 0);
  EXPECT_GT(runaway, 0);
}

TEST(Thermal, the_words_under_a_terminal_chart_name_the_limit_and_gear) {
  MotorState m = thermal_motor();
  m.gear = Gear{10, 0.5};
  const std::vector<std::string> lines = chart_text_lines(m, 200);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines.back(), "Gear 10:1 at 50 %  Continuous (CONT): 2 A, winding 150 deg C");
}

TEST(Thermal, the_json_carries_the_limit_and_each_point_s_heat) {
  MotorState m = thermal_motor();
  m.gear = Gear{10, 0.5};
  const std::vector<NamedPoint> points{{"current=1", sized_point(m, operating_point(m, 1))},
                                       {"current=5", sized_point(m, operating_point(m, 5))}};
  const std::optional<testing::JsonValue> json =
      testing::JsonReader::read(motor_json(m, points, curve_table(m), {"a change"}));
  ASSERT_TRUE(json);
  const testing::JsonValue& limit = (*json)["continuous_limit"];
  EXPECT_NEAR(limit["current_A"].number, 2, 1e-13);
  EXPECT_NEAR(limit["winding_temperature_C"].number, 150, 1e-12);
  EXPECT_EQ(limit["nominal_current_A"].kind, testing::JsonValue::Kind::null);
  // 7100 RPM and 7.974 In*Oz at the motor, a tenth and five times behind the gear.
  EXPECT_NEAR(limit["output_speed_rpm"].number, 710, 1e-9);
  // At 2 A and the hot 6.25 ohm the torque relation gives (2 * 36.935 - 24) / 5 - 2 = 7.974 In*Oz;
  // times 10 * 0.5 this is 39.87.
  EXPECT_NEAR(limit["output_torque_inoz"].number, 39.87, 1e-12);
  EXPECT_EQ((*json)["gear"]["ratio"].number, 10);
  EXPECT_EQ((*json)["run_as_asked"].items.at(0).text, "a change");
  const testing::JsonValue& at_1 = (*json)["operating_points"].items.at(0);
  EXPECT_NEAR(at_1["winding_temperature_C"].number, 25 + 25 / (1 - 0.002 * 25), 1e-12);
  EXPECT_EQ(at_1["continuous"].text, "true");
  const testing::JsonValue& at_5 = (*json)["operating_points"].items.at(1);
  EXPECT_EQ(at_5["winding_temperature_C"].kind, testing::JsonValue::Kind::null);
  EXPECT_EQ(at_5["continuous"].text, "false");
  EXPECT_NEAR(at_5["output_speed_rpm"].number, at_5["speed_rpm"].number / 10, 1e-12);
}

// A described motor with its thermal data and gear, as a user sizes it:
// KT 28.5 mN*m/A, friction KT * 150 mA, 0.32 ohm at 25 C with copper, 7.3 K/W
// to air at 25 C, maximum 155 C, the maker's 5.4 A, a 26:1 gear at 75 %.
TEST(Thermal, a_described_motor_behind_its_gear_sized_at_a_load) {
  testing::TempDir dir;
  const std::string file = dir.file("geared.toml",
                                    "voltage = \"24 V\"\n"
                                    "terminal_resistance = \"0.32 Ω\"\n"
                                    "torque_constant = \"28.5 mN·m/A\"\n"
                                    "no_load_current = \"150 mA\"\n"
                                    "max_winding_temperature = \"155 °C\"\n"
                                    "thermal_resistance_winding_housing = \"2.1 K/W\"\n"
                                    "thermal_resistance_housing_ambient = \"5.2 K/W\"\n"
                                    "nominal_current = \"5.4 A\"\n"
                                    "gear_ratio = 26\n"
                                    "gear_efficiency = \"75 %\"\n");
  // There is no console input and no --gear: motor and gear both come from the file, and the load
  // on the output shaft relies on that gear.
  const ResultsRun run({"--report", "--at", "output_torque=283.2", file}, "");
  ASSERT_EQ(run.code, 0) << run.console.output();
  const X R0 = 0.32L, a = 0.0039L, Rth = 7.3L;
  // With 2.1 + 5.2 = 7.3 K/W this is sqrt(130 / 3.5204), about 6.08 A. That is above the maker's
  // 5.4 A, and the lower of the two is the continuous limit.
  expect_shown(line_numbers(run.out, "  thermal current "), sqrtl(130 / (Rth * R0 * (1 + a * 130))),
               "thermal current");
  expect_shown(line_numbers(run.out, "  continuous current "), 5.4L, "the maker's limit");
  // At 5.4 A the cold rise is about 68.1 K and settles at 92.8 K, so the winding reaches about
  // 117.8 C and not its maximum of 155 C: here the maker's current sets the limit.
  const X rise_at_limit = Rth * 5.4L * 5.4L * R0;
  expect_shown(line_numbers(run.out, "  winding temperature "),
               25 + rise_at_limit / (1 - a * rise_at_limit), "at the limit");
  // Without damping the current at a torque stays whatever the resistance.
  const X INOZ = 0.45359237L / 16 * 9.80665L * 0.0254L;
  const X motor_torque = 283.2L / (26 * 0.75L) * INOZ;
  // Friction is KT * 0.15 A, so the current is the load's part plus 0.15 A: 0.10256 / 0.0285 +
  // 0.15, about 3.75 A.
  const X I = (motor_torque + 0.0285L * 0.15L) / 0.0285L;
  const X rise = Rth * I * I * R0;
  // line_numbers takes the first match, so the text is cut to start at the operating point; a
  // report line with the same words cannot be picked instead.
  const std::string point = run.out.substr(run.out.find("Operating point at"));
  expect_shown(line_numbers(point, "  current "), I, "current");
  expect_shown(line_numbers(point, "  steady winding temp. "), 25 + rise / (1 - a * rise),
               "steady temperature");
  expect_shown(line_numbers(point, "  share of the limit "), 100 * I / 5.4L, "share");
  EXPECT_NE(point.find("  within the continuous limit"), std::string::npos) << point;
}

}  // namespace
}  // namespace pmdc
