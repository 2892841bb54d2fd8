// Motor descriptions (*.toml) in the running program: the examples' check,
// a mistaken datasheet refused or warned about, S to a .toml name and back,
// and the file name, not the content, deciding the format.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace pmdc {
namespace {

using testing::read_file;
using testing::run_program;
using testing::TempDir;

const std::string GRAPHITE = testing::source_path("examples/graphite-24v.toml");
const std::string CORELESS = testing::source_path("examples/coreless-12v.toml");
const std::string DEMO = testing::source_path("examples/demo.dat");
// With the results on standard output the dialogue goes to standard error.
const std::string INSTRUCTIONS =
    "P : Print graphics on your printer.\nS : Save motor data in a text file.\n\n";

std::string six_digits(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

// The JSON's parameters without their sources: a saved description gives
// every value as given.
std::string parameter_values(const std::string& json) {
  const std::size_t start = json.find("\"parameters\"");
  const std::size_t end = json.find("\"envelope\"");
  if (start == std::string::npos || end == std::string::npos) return "no parameters in " + json;
  std::string values = json.substr(start, end - start);
  const std::string source = "\"source\": \"";
  for (std::size_t at = values.find(source); at != std::string::npos;
       at = values.find(source, at)) {
    const std::size_t close = values.find("\", ", at + source.size());
    if (close == std::string::npos) break;
    values.erase(at, close + 3 - at);
  }
  return values;
}

// The number that follows "key": in text, from the position given on.
double number_after(const std::string& text, const std::string& key, std::size_t from) {
  const std::size_t at = text.find("\"" + key + "\": ", from);
  if (at == std::string::npos) return -1;
  return std::stod(text.substr(at + key.size() + 4));
}

TEST(DescriptionProgram, the_examples_report_their_check_without_a_warning) {
  TempDir dir;
  const auto graphite = run_program(dir.path(), {"--report", GRAPHITE}, "");
  EXPECT_EQ(graphite.code, 0);
  EXPECT_EQ(graphite.err, INSTRUCTIONS);
  EXPECT_EQ(graphite.out.rfind("Motor: 24 V 150 W graphite brushes\n\nMotor parameters", 0), 0u)
      << graphite.out;
  // The model's no-load speed: kn * (VS - RC * I0), worked out here.
  const double n0 = 320 * (24 - 0.316L * 0.142L);
  EXPECT_NE(graphite.out.find("  no-load speed                    7620 rpm           " +
                              six_digits(n0) + " rpm            +0.6 %\n"),
            std::string::npos)
      << graphite.out;

  // The JSON carries the name and the same check.
  const auto json = run_program(dir.path(), {"--json", "-", GRAPHITE}, "");
  EXPECT_EQ(json.out.rfind("{\n  \"name\": \"24 V 150 W graphite brushes\",\n", 0), 0u) << json.out;
  const std::size_t row = json.out.find(
      "{\"key\": \"no_load_speed\", \"what\": \"no-load speed\", \"si_unit\": \"rad/s\", ");
  ASSERT_NE(row, std::string::npos) << json.out;
  const std::size_t row_end = json.out.find('}', row);
  ASSERT_NE(json.out.substr(row, row_end - row).find("\"warning\": false"), std::string::npos)
      << json.out;
  const long double rpm = 2 * 3.141592653589793238462643383279502884L / 60;
  EXPECT_NEAR(number_after(json.out, "listed", row), static_cast<double>(7620 * rpm), 1e-12);
  EXPECT_NEAR(number_after(json.out, "computed", row), static_cast<double>(n0 * rpm), 1e-9);
  EXPECT_NEAR(number_after(json.out, "deviation_percent", row),
              static_cast<double>((n0 - 7620) / 7620 * 100), 1e-9);

  const auto coreless = run_program(dir.path(), {"--report", CORELESS}, "");
  EXPECT_EQ(coreless.code, 0);
  EXPECT_EQ(coreless.err, INSTRUCTIONS);
  EXPECT_NE(coreless.out.find("\nDatasheet check"), std::string::npos) << coreless.out;
}

TEST(DescriptionProgram, a_mistaken_datasheet_is_refused_or_warned_about) {
  TempDir dir;
  // The speed constant where the back-EMF constant belongs: refused.
  dir.file(
      "reciprocal.toml",
      "voltage = \"24 V\"\nback_emf_constant = \"317 rpm/V\"\nterminal_resistance = \"0.3 Ω\"\n");
  const auto refused = run_program(dir.path(), {"--report", "reciprocal.toml"}, "");
  EXPECT_EQ(refused.code, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err,
            INSTRUCTIONS +
                "pmdc: reciprocal.toml: line 2, column 21: back_emf_constant: rpm/V is a speed "
                "constant, the reciprocal of a back-EMF constant: write speed_constant = \"317 "
                "rpm/V\"\n");

  // A stall torque copied in inch-ounces under mN*m: computed 2419.94 mN*m
  // against 342.7 listed. Warned about without --report too.
  dir.file("stall.toml",
           "voltage = \"24 V\"\nterminal_resistance = \"0.299 Ω\"\n"
           "torque_constant = \"30.2 mN·m/A\"\nno_load_current = \"137 mA\"\n"
           "stall_torque = \"342.7 mN·m\"\n");
  const auto warned = run_program(dir.path(), {"--no-chart", "stall.toml"}, "");
  EXPECT_EQ(warned.code, 0);
  const double stall = 30.2 * (24 / 0.299L - 0.137L);
  const double deviation = (stall - 342.7L) / 342.7L * 100;
  char percent[16];
  std::snprintf(percent, sizeof percent, "%+.1f", deviation);
  EXPECT_EQ(warned.err,
            "pmdc: warning: stall torque: the description lists 342.7 mN*m, the motor "
            "computes " +
                six_digits(stall) + " mN*m (" + percent +
                " %): check stall_torque for a unit, or a reciprocal (rpm/V is a "
                "speed constant)\n");
}

TEST(DescriptionProgram, a_motor_saved_to_toml_reads_back_to_the_same_parameters) {
  const std::string sources[] = {GRAPHITE, DEMO};
  for (const std::string& source : sources) {
    TempDir dir;
    const auto saved = run_program(dir.path(), {source}, "Ssaved.toml\n");
    ASSERT_EQ(saved.code, 0) << source << saved.out << saved.err;
    const std::string text = read_file(dir.path("saved.toml"));
    EXPECT_NE(text.find("back_emf_constant = \""), std::string::npos) << text;
    EXPECT_NE(text.find("torque_constant = \""), std::string::npos) << text;
    const auto before = run_program(dir.path(), {"--json", "-", source}, "");
    const auto after = run_program(dir.path(), {"--json", "-", "saved.toml"}, "");
    ASSERT_EQ(after.code, 0) << after.err;
    EXPECT_EQ(parameter_values(after.out), parameter_values(before.out)) << source << "\n" << text;
  }
}

TEST(DescriptionProgram, the_name_decides_the_format_whatever_the_content) {
  TempDir dir;
  // A data file's lines under a .toml name are no description.
  dir.file("lines.toml", "12\r\n5\r\n2\r\n0.5\r\n2\r\n");
  const auto toml = run_program(dir.path(), {"--report", "lines.toml"}, "");
  EXPECT_EQ(toml.code, 1);
  EXPECT_EQ(toml.err.rfind(INSTRUCTIONS + "pmdc: lines.toml: line 1, column ", 0), 0u) << toml.err;
  // A description is a few lines: one beyond 1 MiB is refused, not cut.
  dir.file("huge.toml", read_file(GRAPHITE) + std::string(1 << 20, '#'));
  const auto huge = run_program(dir.path(), {"--report", "huge.toml"}, "");
  EXPECT_EQ(huge.code, 1);
  EXPECT_EQ(huge.err,
            INSTRUCTIONS + "pmdc: huge.toml: is larger than a motor description can be (1 MiB)\n");
  // A description under another name is read as a data file: its first
  // line is no number, and the dialogue says so.
  dir.file("described.dat", read_file(GRAPHITE));
  const auto dat = run_program(dir.path(), {"--report", "described.dat"}, "");
  EXPECT_EQ(dat.out.find("Datasheet check"), std::string::npos);
  EXPECT_EQ(dat.err.find("pmdc: described.dat"), std::string::npos) << dat.err;
}

}  // namespace
}  // namespace pmdc
