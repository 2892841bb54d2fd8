// pmdc --compare in-process: the motors acquired as single runs acquire
// them, the same digits in every view, failing motors as rows, the
// side-by-side report's blocks and the options that go with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/compare/catalogue.h"
#include "app/compare/compare_readout.h"
#include "app/compare/side_by_side.h"
#include "app/options.h"
#include "app/results.h"
#include "chart/compare_chart.h"
#include "motor/envelope.h"
#include "motor/solver.h"
#include "tests/app/json_reader.h"
#include "tests/app/results_rig.h"
#include "tests/support/png_decode.h"
#include "tests/support/temp_dir.h"
#include "tests/support/worked_motor.h"

namespace pmdc {
namespace {

using testing::JsonReader;
using testing::JsonValue;
using testing::ResultsRun;
using testing::split;
using testing::TempDir;

// Three motors: the worked one, one of another size, and one whose static
// friction is left blank in its file, to be solved from a point typed on
// the console.
struct ThreeMotors {
  // Members are initialised in the order they are declared, so the directory has to stand before
  // the paths that are made in it. It is also destroyed last.
  TempDir dir;
  std::string a = dir.file("a.dat", "12\n5\n2\n0.5\n2\n");
  // Lines end with CR LF here and with LF in the other files, so both endings go through the
  // reader.
  std::string b = dir.file("b.dat", "24\r\n3.5\r\n1.5\r\n0.2\r\n0.8\r\n");
  // The empty third line is the blank FS; the lines around it are VS, KE, FD and RC.
  std::string c = dir.file("c.dat", "12\n5\n\n0.5\n2\n");
  // The answers to the two console prompts, in the order they are asked: 6 V, then 800 RPM.
  static constexpr const char* C_POINT = "6\n800\n";
  // A datasheet's motor described in TOML.
  std::string d = dir.file("d.toml",
                           "name = \"24 V graphite\"\n"
                           "voltage = \"24 V\"\n"
                           "terminal_resistance = \"0.299 Ohm\"\n"
                           "torque_constant = \"30.2 mN*m/A\"\n"
                           "speed_constant = \"317 rpm/V\"\n"
                           "no_load_current = \"137 mA\"\n");
};

// ASSERT_ macros need a function returning void, so bad JSON is recorded with EXPECT_ and an empty
// value goes back; the caller's own checks then fail on it.
JsonValue json_of(const std::string& text) {
  const std::optional<JsonValue> value = JsonReader::read(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value.value_or(JsonValue{});
}

// The numbers of a single run's JSON under the keys of a catalogue row.
std::vector<std::pair<std::string, std::string>> single_numbers(const JsonValue& single) {
  // Joins name and unit with an underscore, so MAXINOZ under inoz becomes "MAXINOZ_inoz". Values
  // are kept as their text and not as doubles, because the comparison is about the digits written.
  std::vector<std::pair<std::string, std::string>> numbers;
  for (const char* group : {"parameters", "envelope"}) {
    for (const auto& [name, units] : single[group].members) {
      for (const auto& [unit, value] : units.members) {
        // The source tells where a parameter came from, such as "given", and is no number to
        // compare.
        if (unit == "source") continue;
        std::string key = name;
        key += '_';
        key += unit;
        numbers.emplace_back(key, value.text);
      }
    }
  }
  for (const JsonValue& point : single["operating_points"].items) {
    for (const auto& [key, value] : point.members) {
      // The load itself becomes the prefix: current_A of the point torque=20 gets the key
      // "torque=20 current_A".
      if (key != "load") numbers.emplace_back(point["load"].text + " " + key, value.text);
    }
  }
  return numbers;
}

// Runs all four files in one comparison, then each file alone with matching options, and compares
// the numbers as text. The second case asks for two supplies, so each file gives two rows, and the
// 18 V one is the row that must equal the single run at 18 V.
TEST(Compare, each_motor_has_the_digits_of_its_single_run) {
  ThreeMotors m;
  const std::vector<std::string> loads{"--at", "torque=20", "--at", "current=3"};
  const struct {
    const char* name;
    std::vector<std::string> compare_options;  // besides the loads
    std::vector<std::string> single_options;
    std::size_t points;
    std::size_t row_of_first;  // the row of each file's motor run as the single run is
    std::size_t rows_per_file;
  } cases[] = {
      {"plain", {}, {}, 2, 0, 1},
      {"at_18_V_behind_a_gear",
       {"--supply", "24,18", "--gear", "10:80", "--at", "output_torque=100"},
       {"--supply", "18", "--gear", "10:80", "--at", "output_torque=100"},
       3,
       1,
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args{"--compare", "--json", "-"};
    args.insert(args.end(), loads.begin(), loads.end());
    args.insert(args.end(), c.compare_options.begin(), c.compare_options.end());
    for (const std::string& file : {m.a, m.b, m.c, m.d}) args.push_back(file);
    // c's point is asked for at each supply.
    const std::string point = ThreeMotors::C_POINT;
    const ResultsRun compared(args, c.rows_per_file == 1 ? point : point + point);
    ASSERT_EQ(compared.code, 0) << compared.console.output();
    const JsonValue rows = json_of(compared.out);
    ASSERT_EQ(rows.items.size(), 4 * c.rows_per_file);

    // Parallel to the files below: only c has a blank to solve, so only its single run is given
    // console input.
    const std::string inputs[] = {"", "", ThreeMotors::C_POINT, ""};
    const std::string files[] = {m.a, m.b, m.c, m.d};
    for (std::size_t i = 0; i < 4; ++i) {
      SCOPED_TRACE(files[i]);
      // A single run's --at goes to standard output: its JSON to a file.
      std::vector<std::string> single_args{"--json", m.dir.path("single.json")};
      single_args.insert(single_args.end(), loads.begin(), loads.end());
      single_args.insert(single_args.end(), c.single_options.begin(), c.single_options.end());
      single_args.push_back(files[i]);
      const ResultsRun single(single_args, inputs[i]);
      ASSERT_EQ(single.code, 0);
      // Rows are grouped by file, and within a file they follow the order of the supplies. For c
      // at 18 V that is row 2 * 2 + 1 = 5.
      const JsonValue& row = rows.items[i * c.rows_per_file + c.row_of_first];
      EXPECT_EQ(row["file"].text, files[i]);
      EXPECT_EQ(row["status"].text, "ok");
      EXPECT_EQ(row["message"].kind, JsonValue::Kind::null);
      const auto numbers = single_numbers(json_of(m.dir.read("single.json")));
      // Keeps the loop below from passing on a nearly empty list: 22 numbers for the motor and 8
      // for each point, so at least 38 with two loads and 46 with three.
      ASSERT_GE(numbers.size(), 22u + c.points * 8u);
      for (const auto& [key, text] : numbers) EXPECT_EQ(row[key].text, text) << key;
    }
  }
}

TEST(Compare, the_worked_motor_row_holds_its_closed_forms) {
  // VS 12, KE 5, KT = 1.3524 * 5, FS 2, FD 0.5, RC 2: the stall current is
  // VS / RC, the stall torque KT * 6 - FS, the no-load speed
  // 1000 (KT VS - RC FS) / (RC FD + KT KE).
  ThreeMotors m;
  const ResultsRun run({"--compare", "--csv", "-", m.a}, "");
  ASSERT_EQ(run.code, 0);
  const std::vector<std::string> lines = split(run.out, "\r\n");
  ASSERT_EQ(lines.size(), 3u);  // header, row, and the empty rest
  const std::vector<std::string> keys = split(lines[0], ",");
  const std::vector<std::string> cells = split(lines[1], ",");
  ASSERT_EQ(keys.size(), cells.size());
  // Finds a cell by its header, so the test doesn't depend on the order of the columns. A header
  // that isn't there fails the test and yields 0.
  const auto cell = [&](const std::string& key) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == key) return std::stod(cells[i]);
    }
    ADD_FAILURE() << key;
    return 0.0;
  };
  const long double KT = 1.3524L * 5;
  // 12 V over 2 Ohms is exact in binary, so this is compared without a tolerance.
  EXPECT_EQ(cell("MAXAMPS_A"), 6.0);
  EXPECT_NEAR(cell("MAXINOZ_inoz"), static_cast<double>(KT * 6 - 2), 1e-12);
  // KT is 6.762, so this is 1000 * 77.144 / 34.81, about 2216.14 RPM.
  EXPECT_NEAR(cell("MINRPM_rpm"), static_cast<double>(1000 * (KT * 12 - 4) / (1 + KT * 5)), 1e-9);
}

TEST(Compare, a_failing_motor_is_a_row_with_its_message_and_the_run_goes_on) {
  TempDir dir;
  const std::string good = dir.file("good.dat", "12\n5\n2\n0.5\n2\n");
  // KE is blank here, so the next line is KT = 2. The stall current is 1 V / 1 Ohm = 1 A, which
  // gives 2 In*Oz, just less than the static friction of 2.001: the motor can't turn.
  const std::string stalled = dir.file("stalled.dat", "1\n\n2\n2.001\n0.5\n1\n");
  // Only the path is made, not the file, so opening it has to fail.
  const std::string missing = dir.path("missing.dat");
  const ResultsRun run({"--compare", "--csv", "-", stalled, missing, good}, "");
  // One failed motor is enough for exit code 1, even though the last motor succeeds.
  EXPECT_EQ(run.code, 1);
  const std::vector<std::string> lines = split(run.out, "\r\n");
  ASSERT_EQ(lines.size(), 5u);
  const std::size_t columns = split(lines[0], ",").size();
  const std::string rows[] = {
      stalled + "," + stalled + ",failed,Motor stalled: static drag friction too high.,",
      missing + "," + missing + ",failed,Unable to find motor data file " + missing + ".,",
      good + "," + good + ",ok,,12,",
  };
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(lines[i + 1].rfind(rows[i], 0), 0u) << lines[i + 1];
    // A failed row has as many cells as the header, so the table stays rectangular. Splitting at
    // commas is enough because no cell here contains one.
    EXPECT_EQ(split(lines[i + 1], ",").size(), columns);
  }
  // Each failure was told on the console as a single run tells it.
  EXPECT_NE(run.console.output().find("\aMotor stalled: static drag friction too high.\n"),
            std::string::npos);

  // The same file given twice is accepted and ends with code 0.
  const ResultsRun all_good({"--compare", "--csv", "-", good, good}, "");
  EXPECT_EQ(all_good.code, 0);
}

TEST(Compare, a_described_motor_goes_by_its_name_and_a_broken_one_is_a_row) {
  ThreeMotors m;
  // The value starts at the eleventh character of "voltage = 24", which is the column the message
  // has to name.
  const std::string broken = m.dir.file("broken.toml", "voltage = 24\n");
  const ResultsRun run({"--compare", "--csv", "-", m.d, broken}, "");
  EXPECT_EQ(run.code, 1);
  const std::vector<std::string> lines = split(run.out, "\r\n");
  ASSERT_EQ(lines.size(), 4u);
  // The name from the TOML file fills the first column and the path the second; a motor without a
  // name shows its path in both.
  EXPECT_EQ(lines[1].rfind("24 V graphite," + m.d + ",ok,,24,", 0), 0u) << lines[1];
  const std::string why = broken +
                          ": line 1, column 11: voltage: a bare number has no unit: write it with "
                          "its unit, as voltage = \"\"24 V\"\"";
  // The message holds a comma and quotes, so the whole cell is quoted and each quote inside it is
  // doubled.
  EXPECT_EQ(lines[2].rfind(broken + "," + broken + ",failed,\"" + why + "\",", 0), 0u) << lines[2];
}

TEST(Compare, a_blank_asks_on_the_console_under_the_motor_s_name) {
  ThreeMotors m;
  // Motor a comes first and has no blank, so nothing is printed for it. With --no-chart the
  // chart's key hint is absent too, and the console text can be compared whole.
  const ResultsRun run({"--compare", "--no-chart", m.a, m.c}, ThreeMotors::C_POINT);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.console.output(), "Motor 2 of 2, " + m.c + ":\nInput Voltage Input RPM ");
}

TEST(Compare, names_that_need_quoting_are_quoted) {
  TempDir dir;
  const std::string odd = dir.file("a,\"b\".dat", "12\n5\n2\n0.5\n2\n");
  const ResultsRun run({"--compare", "--csv", "-", odd}, "");
  ASSERT_EQ(run.code, 0);
  // The comma forces the cell into quotes and the quotes in the name are doubled, in the name
  // column and the file column alike.
  std::string quoted = dir.path("a,\"\"b\"\".dat");
  quoted.insert(quoted.begin(), '"');
  quoted.push_back('"');
  EXPECT_EQ(split(run.out, "\r\n")[1].rfind(quoted + "," + quoted + ",ok,,", 0), 0u);
}

TEST(Compare, a_name_a_spreadsheet_would_run_as_a_formula_is_kept_as_text) {
  TempDir dir;
  const std::string motor = dir.file("m.toml",
                                     "name = \"=HYPERLINK(\\\"x\\\")\"\n"
                                     "voltage = \"12 V\"\n"
                                     "terminal_resistance = \"2 Ohm\"\n"
                                     "torque_constant = \"47.75 mN*m/A\"\n"
                                     "friction_torque = \"14 mN*m\"\n");
  const ResultsRun run({"--compare", "--csv", "-", motor}, "");
  ASSERT_EQ(run.code, 0) << run.out;
  // The apostrophe goes in front of the equals sign, inside the cell's quotes, so the cell no
  // longer begins with the sign that starts a formula. The quotes around x are doubled as usual.
  EXPECT_EQ(split(run.out, "\r\n")[1].rfind("\"'=HYPERLINK(\"\"x\"\")\",", 0), 0u) << run.out;
}

TEST(Compare, the_json_catalogue_stays_utf_8_whatever_the_file_names) {
  TempDir dir;
  // Latin-1 "moteur \xE9" and a valid UTF-8 "\xC3\xA9".
  const std::string latin = dir.file("moteur-\xE9.dat", "12\n5\n2\n0.5\n2\n");
  const std::string utf8 = dir.file("moteur-\xC3\xA9.dat", "12\n5\n2\n0.5\n2\n");
  const ResultsRun run({"--compare", "--json", "-", latin, utf8}, "");
  ASSERT_EQ(run.code, 0);
  const JsonValue rows = json_of(run.out);
  ASSERT_EQ(rows.items.size(), 2u);
  // The lone byte E9 isn't valid UTF-8 and comes out as U+FFFD, the replacement character, whose
  // UTF-8 bytes are EF BF BD. The file was still opened under its real name, since the run
  // succeeded.
  EXPECT_EQ(rows.items[0]["file"].text, dir.path("moteur-\xEF\xBF\xBD.dat"));
  // A name that is valid UTF-8 passes through unchanged.
  EXPECT_EQ(rows.items[1]["file"].text, utf8);
}

TEST(SideBySide, three_motors_a_block_each_number_as_its_single_report_shows_it) {
  ThreeMotors m;
  // Motor a is given again as the fourth, so both blocks have a.dat among their names and can be
  // found by it.
  const ResultsRun run({"--compare", "--report", "--at", "torque=30", m.a, m.b, m.c, m.a},
                       ThreeMotors::C_POINT);
  ASSERT_EQ(run.code, 0);
  const std::vector<std::string> lines = split(run.out, "\n");
  // 79 is the label column and three motor columns: 19 + 3 * 20.
  for (const std::string& line : lines) EXPECT_LE(line.size(), 79u) << line;
  // Two blocks: three motors, then the fourth, each under its names.
  std::vector<std::size_t> name_rows;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find("a.dat") != std::string::npos) name_rows.push_back(i);
  }
  ASSERT_EQ(name_rows.size(), 2u);
  EXPECT_NE(lines[name_rows[0]].find("c.dat"), std::string::npos);
  EXPECT_EQ(lines[name_rows[1]].find("c.dat"), std::string::npos);

  // The stall torque in mN*m as each motor's own report prints it.
  const ResultsRun single_b({"--report", m.b}, "");
  std::string single_stall;
  for (const std::string& line : split(single_b.out, "\n")) {
    // The single report gives the torque in In*Oz first and in mN*m after it. The text past the
    // unit, which is five characters long, is split at spaces, and its last piece is the mN*m
    // figure.
    if (line.rfind("  MAXINOZ", 0) == 0)
      single_stall = split(line.substr(line.find("In*Oz") + 5), " ").back();
  }
  ASSERT_FALSE(single_stall.empty());
  for (const std::string& line : lines) {
    // The spaces around the number keep it from matching part of a longer one. Motor b is the
    // middle column, so there is always a space after it as well.
    if (line.rfind("  stall mN*m", 0) != 0) continue;
    EXPECT_NE(line.find(" " + single_stall + " "), std::string::npos) << line;
    // Only the first block holds b; the same row in the second block belongs to a alone and would
    // not contain b's torque.
    break;
  }
  // The worked motor stalls at 38.572 In*Oz: 30 is within, and b's too.
  EXPECT_EQ(run.out.find("outside envelope"), std::string::npos);
}

TEST(SideBySide, an_unreachable_load_and_a_failed_motor_say_so_in_their_columns) {
  TempDir dir;
  const std::string good = dir.file("good.dat", "12\n5\n2\n0.5\n2\n");
  const std::string missing = dir.path("none.dat");
  // The good motor stalls at 38.572 In*Oz, so 40 lies beyond what it can deliver.
  const ResultsRun run({"--compare", "--report", "--at", "torque=40", good, missing}, "");
  EXPECT_EQ(run.code, 1);
  const std::vector<std::string> lines = split(run.out, "\n");
  const auto line_starting = [&](const std::string& start) {
    for (const std::string& line : lines) {
      if (line.rfind(start, 0) == 0) return line;
    }
    return std::string("(none)");
  };
  // Cells are right-aligned, ending at character 39 for the first motor and 59 for the second.
  // Here 15 + 38 + 6 = 59, so "failed" stands under the second motor; the next two rows end at 39,
  // under the first.
  EXPECT_EQ(line_starting("Parameters (SI)"), "Parameters (SI)" + std::string(38, ' ') + "failed");
  EXPECT_EQ(line_starting("  current A"),
            "  current A" + std::string(12, ' ') + "outside envelope");
  EXPECT_EQ(line_starting("  VS V"), "  VS V" + std::string(31, ' ') + "12");
  // The output ends with a newline, so the last piece of the split is empty and the message is the
  // one before it.
  EXPECT_EQ(lines.at(lines.size() - 2),
            missing + " failed: Unable to find motor data file " + missing + ".");
}

// The hand-checked winding on the example motor at 48 V: at 2 A it settles
// at 25 + 5 K/W * 4 A^2 * 5 Ohms * (1 + 0.002 (T - 25)), which is 150 C,
// its maximum: the continuous limit. At 1 A: 25 + 25 / (1 - 0.05).
ComparedMotor thermal_motor() {
  // The arguments are VS, KE, KT, FS, FD and RC, with KT given and not derived from KE.
  MotorState m = testing::motor_with_constants(48, 5, 6.762, 2, 0.5, 5);
  m.winding.copper_per_K = 0.002;
  m.thermal = ThermalLimit{150, 5, 25, std::nullopt};
  compute_envelope(m);
  ComparedMotor compared{"hot.toml", "hot", m, "", {}};
  LoadRequest load{"current=1", Load::current, 1, false};
  // 1 A is reachable, though only just: the no-load current is (5 * 2 + 0.5 * 48) / (5 * 6.762 +
  // 0.5 * 5) = 34 / 36.31, about 0.936 A, and the stall current is 48 / 5 = 9.6 A.
  compared.points.push_back(point_at_load(m, load, false).value());
  return compared;
}

// The counterpart without thermal data, so its cells for the continuous limit and the winding stay
// blank. GETMISSINGPARAMETERS completes the motor in place and has to run before an operating
// point is computed from it.
ComparedMotor plain_motor() {
  MotorState m = testing::worked_motor();
  GETMISSINGPARAMETERS(m);
  ComparedMotor compared{"a.dat", "a.dat", m, "", {}};
  compared.points.push_back(sized_point(m, operating_point(m, 1)));
  return compared;
}

TEST(Compare, the_continuous_limit_and_the_winding_stand_beside_a_motor_without_them) {
  const std::vector<ComparedMotor> motors{plain_motor(), thermal_motor()};
  const std::vector<LoadRequest> loads{{"current=1", Load::current, 1, false}};
  std::string report;
  for (const std::string& line : side_by_side_lines(motors, loads)) report += line + "\n";
  const auto row = [&report](const std::string& after, const std::string& label) {
    // The search starts at the section's heading because labels such as "current A" occur in more
    // than one section. The newline in the pattern ties the label to the start of a line. If the
    // heading is missing, the inner find gives npos, the outer one finds nothing from there, and
    // the result is "(none)".
    const std::size_t at = report.find("\n  " + label, report.find(after));
    return at == std::string::npos ? std::string("(none)")
                                   : report.substr(at + 1, report.find('\n', at + 1) - at - 1);
  };
  // Pads the text so that it ends at character 19 + 20 * n. The callers cut off as many characters
  // as their label takes, 11 for "  current A", and put the label there. The full row then also
  // proves that the first motor's cell is blank.
  const auto column = [](std::size_t n, const std::string& text) {
    return std::string(19 + 20 * n - text.size(), ' ') + text;
  };
  EXPECT_EQ(row("Continuous limit", "current A"), "  current A" + column(2, "2").substr(11));
  EXPECT_EQ(row("Continuous limit", "winding C"), "  winding C" + column(2, "150").substr(11));
  EXPECT_EQ(row("At current=1", "winding C"), "  winding C" + column(2, "51.3158").substr(11));
  // The load's 1 A is half of the 2 A continuous limit.
  EXPECT_EQ(row("At current=1", "of the limit %"), "  of the limit %" + column(2, "50").substr(16));
  EXPECT_EQ(row("At current=1", "continuous"), "  continuous" + column(2, "yes").substr(12));

  const std::vector<std::string> lines = split(catalogue_csv(motors, loads), "\r\n");
  const std::vector<std::string> keys = split(lines[0], ",");
  const std::vector<std::string> plain = split(lines[1], ",");
  const std::vector<std::string> hot = split(lines[2], ",");
  ASSERT_EQ(plain.size(), keys.size());
  ASSERT_EQ(hot.size(), keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == "continuous_limit_current_A") {
      // A motor without thermal data gets an empty cell, not a 0 that could be read as a real
      // limit.
      EXPECT_EQ(plain[i], "");
      EXPECT_EQ(hot[i], "2");
    }
    if (keys[i] == "current=1 continuous") {
      // Empty again and not "false", which would say that the load can't be held.
      EXPECT_EQ(plain[i], "");
      EXPECT_EQ(hot[i], "true");
    }
  }
  EXPECT_NE(std::find(keys.begin(), keys.end(), "current=1 winding_temperature_C"), keys.end());
}

TEST(CompareChart, the_chart_waits_for_a_key_and_p_prints_it) {
  ThreeMotors m;
  const struct {
    const char* key;
    bool printed;
  } cases[] = {{"p", true}, {"P", true}, {"s", false}, {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // The key is the console's input. With the empty string there is no key to read, and the run
    // still ends with code 0 and prints nothing.
    const ResultsRun run({"--compare", "--at", "torque=20", m.a, m.b}, c.key);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.printer.bytes().empty(), !c.printed);
    // In a comparison --at alone doesn't ask for a report; the load goes on the chart and standard
    // output stays empty.
    EXPECT_EQ(run.out, "");
    // The hint is the same in all four cases, so it doesn't depend on the key that follows.
    EXPECT_EQ(run.console.output(), "P : Print graphics on your printer.\n\n");
  }
}

TEST(CompareChart, a_load_behind_the_gear_is_marked_at_the_motor_torque_it_asks) {
  // --gear 10:80: 100 In*Oz at the output shaft asks 100 / (10 * 0.8) =
  // 12.5 In*Oz of the motor. The worked motor alone sets the torque axis
  // to 13 divisions of 4 = 52 In*Oz over 520 columns: column 60 + 125.
  TempDir dir;
  const std::string a = dir.file("a.dat", "12\n5\n2\n0.5\n2\n");
  const Result<ParsedOptions> parsed =
      parse_options({"--compare", "--gear", "10:80", "--at", "output_torque=100", a});
  ASSERT_TRUE(parsed.ok());
  testing::MachineRig rig("x");
  ResultOutputs outputs;
  ASSERT_TRUE(outputs.open(parsed->options).ok());
  Settings settings;
  // The picture's path is a setting and not one of the options parsed above, so this test calls
  // run_pmdc itself with its own settings.
  settings.screenshot = dir.path("shot.png");
  EXPECT_EQ(run_pmdc(rig.machine, parsed->options, outputs, settings), 0);
  const testing::IndexedPng shot = testing::decode_indexed_png(*settings.screenshot);
  ASSERT_EQ(shot.width, 640u);
  // Counts the pixels with palette index 15 in one column, over the 399 rows from 41 to 439. The
  // pixels lie row after row, 640 to a row.
  const auto white_in_column = [&shot](std::size_t x) {
    int white = 0;
    for (std::size_t y = 41; y < 440; ++y) white += shot.pixels[y * 640 + x] == 15;
    return white;
  };
  // A marker line fills much of its column with white, while the column just left of it has at
  // most a few white pixels where other drawing crosses. Together the two limits fix the line's
  // left edge at column 185.
  EXPECT_GT(white_in_column(185), 100);
  EXPECT_LT(white_in_column(184), 20);
}

TEST(CompareChart, the_read_out_gives_every_motor_s_point_at_the_torque_under_the_pointer) {
  // Worked motor a, and b (24 V, KE 3.5, FS 1.5, FD 0.2, RC 0.8), whose
  // stall torque 1.3524 * 3.5 * 30 - 1.5 = 140.502 In*Oz sets the torque
  // axis to 13 divisions of 2E1 = 260: column 60 + 40 is 20 In*Oz.
  const MotorState a = [] {
    MotorState m = testing::worked_motor();
    GETMISSINGPARAMETERS(m);
    return m;
  }();
  // KT isn't passed and is derived from KE by the next call, 1.3524 * 3.5 = 4.7334, so that call
  // has to come before the motor is charted.
  MotorState b = testing::motor_with(24, 3.5, 1.5, 0.2, 0.8);
  GETMISSINGPARAMETERS(b);
  // The list holds pointers, so a and b have to outlive it.
  const std::vector<ChartedMotor> motors{{&a, "a.dat"}, {&b, "b.dat"}};
  const CHARTCONTEXT context = comparison_context(motors);
  // The columns used below rest on this scale: 260 In*Oz over 520 columns is 0.5 In*Oz a column.
  // With another scale the expected torques would be meaningless, so the test stops here.
  ASSERT_EQ(context.SCALEINOZ, 260);
  // I = (KE (T + FS) + FD VS) / (KE KT + FD RC), n = 1000 (VS - I RC) / KE,
  // efficiency = 745.7 * 2 pi T n / 6336000 / (VS I).
  const auto point = [](const MotorState& m, long double T) {
    // For motor a at 20 In*Oz this is (5 * 22 + 6) / 34.81, about 3.33238 A, and the speed on the
    // next line is then about 1067.05 RPM.
    const long double I = (m.KE * (T + m.FS) + m.FD * m.VS) / (m.KE * m.KT + m.FD * m.RC);
    const long double n = 1000 * (m.VS - I * m.RC) / m.KE;
    const long double e = 745.7L * 2 * 3.14159265358979323846L * T * n / 6336000 / (m.VS * I);
    char text[96];
    // The plain %g conversion takes a double, so the long double results are cast before they are
    // passed.
    std::snprintf(text, sizeof text, "%.6g A %.6g RPM %.6g %%", static_cast<double>(I),
                  static_cast<double>(n), static_cast<double>(100 * e));
    return std::string(text);
  };
  EXPECT_EQ(comparison_readout(context, motors, 100),
            "20 In*Oz (141.231 mN*m): a.dat " + point(a, 20) + "; b.dat " + point(b, 20));
  // Column 140 is 80 columns into the axis, or 40 In*Oz. That is past a's stall torque of 38.572,
  // so a has no point there, while b still does.
  EXPECT_EQ(comparison_readout(context, motors, 60 + 80),
            "40 In*Oz (282.462 mN*m): a.dat beyond stall; b.dat " + point(b, 40));
  // The axis starts at column 60; one column to the left of it there is no torque to read and the
  // text is empty.
  EXPECT_EQ(comparison_readout(context, motors, 59), "");
}

// Loads alone leave the chart on, while a report or a catalogue takes its place. A catalogue uses
// standard output only when its file is "-". After "--" even a name such as "--a" is a motor file,
// and an option that follows a file is refused.
TEST(CompareOptions, the_files_the_views_and_standard_output) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string error;
    std::vector<std::string> files;
    bool chart;
    bool standard_output;
  } cases[] = {
      {"files", {"--compare", "a", "b"}, "", {"a", "b"}, true, false},
      {"loads_are_drawn", {"--compare", "--at", "torque=2", "a"}, "", {"a"}, true, false},
      {"report", {"--compare", "--report", "a"}, "", {"a"}, false, true},
      {"catalogue", {"--compare", "--csv", "t.csv", "a"}, "", {"a"}, false, false},
      {"json_out", {"--compare", "--json", "-", "a"}, "", {"a"}, false, true},
      {"dashes", {"--compare", "--", "--a", "b"}, "", {"--a", "b"}, true, false},
      {"no_file", {"--compare"}, "--compare needs at least one motor file", {}, true, false},
      {"supplies", {"--compare", "--supply", "12,18", "a"}, "", {"a"}, true, false},
      {"one_supply_a_run",
       {"--supply", "12,18", "a"},
       "--supply takes one voltage; a list of them is for --compare",
       {},
       true,
       false},
      {"option_after",
       {"--compare", "a", "--report"},
       "--report comes after the motor files; options go before them",
       {"a"},
       true,
       false},
      {"two_on_stdout",
       {"--compare", "--report", "--csv", "-", "a"},
       "standard output can take only one of --report/--at, --csv - and --json -; write the "
       "others to files",
       {"a"},
       false,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<ParsedOptions> result = parse_options(c.args);
    EXPECT_EQ(result ? std::string() : result.error(), c.error);
    // A refused command line has no options to look at, so the remaining columns of those cases
    // are not compared.
    if (!result) continue;
    const ParsedOptions& parsed = *result;
    EXPECT_TRUE(parsed.options.compare);
    EXPECT_EQ(parsed.options.motor_files, c.files);
    // With --compare even a single file goes into motor_files, and the data file of a single run
    // stays unset.
    EXPECT_EQ(parsed.options.data_file, std::nullopt);
    EXPECT_EQ(parsed.options.shows_chart(), c.chart);
    EXPECT_EQ(parsed.options.writes_standard_output(), c.standard_output);
  }
}

}  // namespace
}  // namespace pmdc
