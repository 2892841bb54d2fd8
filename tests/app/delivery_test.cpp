// Delivering the results: loads outside the envelope, files written whole or
// not at all, failures reported with the bell and one line.
#include "app/results.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/results_rig.h"
#include "tests/support/temp_dir.h"

namespace pmdc {
namespace {

using testing::ResultsRun;
using testing::TempDir;

const std::string DEMO = "12\n5\n2\n0.5\n2\n";

std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::size_t entries(const std::string& dir) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

TEST(Delivery, a_load_outside_the_envelope_is_exit_1_and_leaves_files_as_they_were) {
  const struct {
    const char* load;
    const char* message;
  } cases[] = {
      {"current=7",
       "\a--at current=7: outside the operating envelope, where the current runs from "
       "0.459638 A (no load) to 6 A (stall).\n"},
      {"torque=40",
       "\a--at torque=40: outside the operating envelope, where the torque runs from 0 (no "
       "load) to 38.572 In*Oz (stall).\n"},
      {"speed=2300",
       "\a--at speed=2300: outside the operating envelope, where the speed runs from 2216.14 "
       "RPM (no load) down to 0 (stall).\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.load);
    TempDir dir;
    const std::string csv = dir.file("old.csv", "old");
    const ResultsRun run({"--at", "current=3", "--at", c.load, "--csv", csv}, DEMO);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "");
    const std::string& said = run.console.output();
    ASSERT_GE(said.size(), std::string(c.message).size());
    EXPECT_EQ(said.substr(said.size() - std::string(c.message).size()), c.message);
    EXPECT_EQ(read(csv), "old");
    EXPECT_EQ(entries(dir.path()), 1u);  // no temporary file left
  }
}

// The example's limits in closed form (KT = 1.3524 KE): no-load current
// (FS + FD VS/KE)/(KT + FD RC/KE) = 3.2/6.962 = 0.45963803..., stall current
// VS/RC = 6 A, stall torque KT*6 - FS = 38.572, no-load speed
// 1000 (VS - 2 * 3.2/6.962)/KE = 2216.1448... RPM. A load within half a unit of
// the sixth digit of a limit is that limit; one further out is refused.
TEST(Delivery, a_load_typed_as_a_limit_is_printed_is_at_that_limit) {
  const struct {
    const char* load;
    bool accepted;
    const char* current;  // the operating point's current as reported
  } cases[] = {
      {"torque=38.572", true, "6"},
      {"torque=38.57204", true, "6"},
      {"torque=38.57206", false, ""},
      {"current=0.459638", true, "0.459638"},
      {"current=0.4596377", true, "0.459638"},
      {"current=0.459637", false, ""},
      {"current=6.000004", true, "6"},
      {"current=6.000006", false, ""},
      {"speed=2216.145", true, "0.459638"},
      {"speed=2216.15", false, ""},
      {"speed=0", true, "6"},
      {"torque=-0.000001", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.load);
    const ResultsRun run({"--at", c.load}, DEMO);
    EXPECT_EQ(run.code, c.accepted ? 0 : 1);
    if (!c.accepted) continue;
    const std::size_t line = run.out.find("  current ");
    ASSERT_NE(line, std::string::npos) << run.out;
    const std::string text = run.out.substr(line, run.out.find('\n', line) - line);
    const std::vector<double> numbers = testing::numbers_in(text);
    ASSERT_EQ(numbers.size(), 1u) << text;
    EXPECT_EQ(numbers[0], std::strtod(c.current, nullptr)) << text;
  }
}

TEST(Delivery, files_replace_their_targets_whole) {
  TempDir dir;
  const std::string csv = dir.file("c.csv", "old");
  const std::string json = dir.path("j.json");
  const ResultsRun run({"--csv", csv, "--json", json, "--no-chart"}, DEMO);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(read(csv).rfind("current_A,", 0), 0u);
  EXPECT_EQ(read(json).rfind("{\n", 0), 0u);
  EXPECT_EQ(entries(dir.path()), 2u);
}

TEST(Delivery, an_output_that_cannot_be_created_is_an_option_error) {
  TempDir dir;
  const std::string data = dir.file("m.dat", DEMO);
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {"no_such_directory",
       {"--csv", dir.path("none/c.csv")},
       "--csv " + dir.path("none/c.csv") + ": cannot be created: No such file or directory"},
      {"a_directory",
       {"--json", dir.path()},
       "--json " + dir.path() + ": cannot be created: Is a directory"},
      {"the_data_file", {"--csv", data, data}, "--csv " + data + ": that is the motor data file"},
      // One file however it is spelt: the second result would replace the first.
      {"one_new_file_spelt_two_ways",
       {"--csv", dir.path("a.out"), "--json", dir.path("sub/../a.out"), data},
       "--csv and --json name the same file " + dir.path("a.out")},
      {"one_file_and_a_link_to_it",
       {"--csv", dir.path("a.out"), "--json", dir.path("link.out"), data},
       "--csv and --json name the same file " + dir.path("a.out")},
      {"an_existing_file_spelt_two_ways",
       {"--csv", dir.path("old.out"), "--json", dir.path("./old.out"), data},
       "--csv and --json name the same file " + dir.path("old.out")},
  };
  std::filesystem::create_directory(dir.path("sub"));
  std::filesystem::create_symlink(dir.path("a.out"), dir.path("link.out"));
  dir.file("old.out", "old");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ResultsRun run(c.args, DEMO);
    EXPECT_EQ(run.error, c.error);
    EXPECT_EQ(run.console.output(), "");  // nothing asked
  }
  EXPECT_EQ(read(data), DEMO);
  EXPECT_EQ(read(dir.path("old.out")), "old");
  EXPECT_FALSE(std::filesystem::exists(dir.path("a.out")));
}

TEST(Delivery, write_failures_are_the_bell_and_one_line_and_exit_1) {
  const ResultsRun stdout_fails({"--report"}, DEMO, std::string("Broken pipe"));
  EXPECT_EQ(stdout_fails.code, 1);
  const std::string& said = stdout_fails.console.output();
  const std::string line = "\aStandard output could not be written: Broken pipe.\n";
  ASSERT_GE(said.size(), line.size());
  EXPECT_EQ(said.substr(said.size() - line.size()), line);

  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const ResultsRun full({"--json", "/dev/full", "--no-chart"}, DEMO);
  EXPECT_EQ(full.code, 1);
  const std::string& full_said = full.console.output();
  const std::string full_line =
      "\aJSON file \"/dev/full\" could not be written: No space left on device.\n";
  ASSERT_GE(full_said.size(), full_line.size());
  EXPECT_EQ(full_said.substr(full_said.size() - full_line.size()), full_line);
}

TEST(Delivery, report_then_points_on_standard_output) {
  const ResultsRun run({"--report", "--at", "current=3", "--at", "speed=1000"}, DEMO);
  EXPECT_EQ(run.code, 0);
  const std::size_t first = run.out.find("\n\nOperating point at current=3\n");
  const std::size_t second = run.out.find("\n\nOperating point at speed=1000\n");
  EXPECT_NE(first, std::string::npos);
  EXPECT_GT(second, first);
  EXPECT_EQ(run.out.rfind("Motor parameters", 0), 0u);
}

}  // namespace
}  // namespace pmdc
