// The report against values worked out independently: exactly in rationals
// from the envelope's relations (no-load where the output torque is zero,
// stall at zero speed, maximum power halfway between them, maximum
// efficiency at their geometric mean), with 2 pi and square roots to 60
// digits (python3 with fractions and mpmath). The report shows six
// significant digits, so each value is read back and compared to that.
#include "formats/report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/app/results_rig.h"

namespace pmdc {
namespace {

using testing::numbers_in;
using testing::ResultsRun;

struct ExpectedRow {
  const char* name;
  const char* source;  // "" for the envelope
  std::vector<double> values;
};

// The row that starts with the name with the lines that continue it (a
// second SI value), or an empty string.
std::string row_named(const std::vector<std::string>& lines, const std::string& name) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("  " + name + " ", 0) != 0) continue;
    std::string row = lines[i];
    while (++i < lines.size() && lines[i].rfind("            ", 0) == 0) row += lines[i];
    return row;
  }
  return {};
}

void expect_rows(const std::string& report, const std::vector<ExpectedRow>& rows) {
  const std::vector<std::string> lines = testing::split(report, "\n");
  for (const ExpectedRow& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string line = row_named(lines, row.name);
    ASSERT_FALSE(line.empty());
    if (*row.source) {
      EXPECT_NE(line.find(std::string(" ") + row.source + " "), std::string::npos);
    }
    const std::vector<double> shown = numbers_in(line);
    ASSERT_EQ(shown.size(), row.values.size()) << line;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      EXPECT_NEAR(shown[i], row.values[i], 5e-6 * std::fabs(row.values[i]) + 1e-300) << line;
    }
  }
}

const std::string DEMO = "12\n5\n2\n0.5\n2\n";

TEST(Report, example_motor_in_program_units_and_si) {
  const ResultsRun run({"--report"}, DEMO);
  EXPECT_EQ(run.code, 0);
  expect_rows(run.out, {
                           {"VS", "given", {12}},
                           // 1000/KE rpm/V; KE * 60 / (1000 * 2 pi) V*s/rad.
                           {"KE", "given", {5, 200, 0.047746482927568600731}},
                           // 1.3524 * 5; times 7.06155181422604375 mN*m per In*Oz.
                           {"KT", "from KE", {6.762, 47.750213367796507837}},
                           {"FS", "given", {2, 14.1231036284520875}},
                           {"FD", "given", {0.5, 0.033716426314008487715}},
                           {"RC", "given", {2}},
                           {"MINRPM", "", {2216.1447859810399311}},
                           {"MAXRPM", "", {2400}},
                           {"MINAMPS", "", {0.45963803504740017236}},
                           {"MAXAMPS", "", {6}},
                           {"MAXINOZ", "", {38.572, 272.37817657832695952}},
                           {"AMPHP", "", {3.2298190175237000862}},
                           {"MAXHP", "", {0.021192148913325699227, 15.802985444666973914}},
                           {"AMPEFF", "", {1.660671012056391931}},
                           {"MAXEFF", "", {53.856175792482742956}},
                       });
  // The dialogue is as always, apart from the results.
  EXPECT_EQ(run.console.output(),
            "P : Print graphics on your printer.\nS : Save motor data in a text file.\n\n"
            "Input motor power supply voltage  (Volts) : Input motor voltage constant "
            "(Volts/KRPM) : Input motor static drag friction  (In*Oz) : Input motor damping "
            "friction (In*Oz/KRPM) : Input motor total motor resistance (Ohms) : ");
}

TEST(Report, a_solved_parameter_is_marked_and_its_envelope_follows) {
  // FS blank, one no-load point of 6 V at 800 RPM:
  // FS = (1.3524*(1000*5*6 - 5*5*800) - 0.5*2*800) / (1000*2) = 6.362.
  const ResultsRun run({"--report"}, "12\n5\n\n0.5\n2\n6\n800\n");
  EXPECT_EQ(run.code, 0);
  expect_rows(run.out, {
                           {"KE", "given", {5, 200, 0.047746482927568600731}},
                           {"FS", "solved", {6.362, 44.925592642106090337}},
                           {"FD", "given", {0.5, 0.033716426314008487715}},
                           {"MINRPM", "", {1965.5271473714449871}},
                           {"MINAMPS", "", {1.0861821315713875323}},
                           {"MAXINOZ", "", {34.21, 241.57568756467295669}},
                           {"AMPHP", "", {3.5430910657856937662}},
                           {"MAXHP", "", {0.016670047188340087808, 12.430854188345203478}},
                           {"AMPEFF", "", {2.5528597277226818272}},
                           {"MAXEFF", "", {33.986642963016572509}},
                       });
}

TEST(Report, each_way_the_two_constants_can_come) {
  const struct {
    const char* name;
    const char* input;
    const char* ke_source;
    const char* kt_source;
  } cases[] = {
      {"ke_given", "12\n5\n2\n0.5\n2\n", "given", "from KE"},
      {"kt_given", "12\n\n7\n2\n0.5\n2\n", "from KT", "given"},
      // Both blank: solved from the example's own no-load point.
      {"both_solved", "12\n\n\n2\n0.5\n2\n12\n2216.1447859810399311\n", "solved", "solved"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ResultsRun run({"--report"}, c.input);
    EXPECT_EQ(run.code, 0) << run.console.output();
    const std::vector<std::string> lines = testing::split(run.out, "\n");
    EXPECT_NE(row_named(lines, "KE").find(std::string(" ") + c.ke_source + " "), std::string::npos);
    EXPECT_NE(row_named(lines, "KT").find(std::string(" ") + c.kt_source + " "), std::string::npos);
  }
}

TEST(Report, frictionless_and_zero_stall_torque_motors) {
  const ResultsRun frictionless({"--report"}, "12\n5\n0\n0\n2\n");
  EXPECT_EQ(frictionless.code, 0);
  expect_rows(frictionless.out, {{"MINRPM", "", {2400}},
                                 {"MINAMPS", "", {0}},
                                 {"AMPHP", "", {3}},
                                 {"MAXHP", "", {0.024140283549516115771, 18.00140944287416753}},
                                 {"AMPEFF", "", {0}},
                                 {"MAXEFF", "", {0}}});
  // KT = 2 given, FS = 2 = KT * VS / RC.
  const ResultsRun zero({"--report"}, "1\n\n2\n2\n0.5\n1\n");
  EXPECT_EQ(zero.code, 0);
  expect_rows(zero.out, {{"KE", "from KT", {2 / 1.3524, 676.2, 0.014122000274347412224}},
                         {"MINRPM", "", {0}},
                         {"MAXRPM", "", {676.2}},
                         {"MINAMPS", "", {1}},
                         {"MAXAMPS", "", {1}},
                         {"MAXINOZ", "", {0, 0}},
                         {"MAXHP", "", {0, 0}},
                         {"MAXEFF", "", {0}}});
}

TEST(Report, a_stalled_motor_stops_as_always) {
  const ResultsRun run({"--report"}, "1\n\n2\n2.001\n0.5\n1\n");
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "");
  const std::string& said = run.console.output();
  EXPECT_EQ(said.substr(said.size() - 47), "\aMotor stalled: static drag friction too high.\n");
}

TEST(Report, values_in_the_program_units_end_in_one_column) {
  const ResultsRun run({"--report"}, DEMO);
  const std::vector<std::string> lines = testing::split(run.out, "\n");
  // KE's second SI value has a line of its own; the text ends with a line end.
  ASSERT_EQ(lines.size(), 1 + 7 + 1 + 1 + 9 + 1u);
  EXPECT_EQ(lines[0].rfind("Motor parameters", 0), 0u);
  EXPECT_EQ(lines[8], "");
  EXPECT_EQ(lines[9].rfind("Operating envelope", 0), 0u);
  for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;
  const auto value_end = [](const std::string& line) {
    // No name or description holds a digit: the first one starts the value.
    return line.find_first_not_of("0123456789.e+-", line.find_first_of("0123456789"));
  };
  for (const std::size_t row :
       {1u, 2u, 4u, 5u, 6u, 7u, 10u, 11u, 12u, 13u, 14u, 15u, 16u, 17u, 18u}) {
    EXPECT_EQ(value_end(lines[row]), value_end(lines[1])) << lines[row];
    EXPECT_EQ(lines[row][value_end(lines[row])], ' ') << lines[row];
  }
}

}  // namespace
}  // namespace pmdc
