// The S key in the running program: what reaches the disk, the exit code of
// every failure, and a saved motor given back on the command line.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace pmdc {
namespace {

using testing::last_line;
using testing::read_file;
using testing::run_program;
using testing::TempDir;

const std::string DEMO = testing::source_path("examples/demo.dat");

testing::ProgramOutcome run(const TempDir& dir, const std::vector<std::string>& args,
                            const std::string& input,
                            const std::map<std::string, std::string>& env = {}) {
  return run_program(dir.path(), args, input, env);
}

TEST(SaveProgram, failures_end_with_exit_code_1_and_one_line) {
  struct Case {
    const char* what;
    std::string input;
    std::string line;
  };
  const Case cases[] = {
      {"missing directory", "Sno/such/dir/m.dat\n",
       "\aUnable to create motor data file no/such/dir/m.dat."},
      {"full device", "S/dev/full\n",
       "\aUnable to write motor data file /dev/full: No space left on device."},
      {"input ends at the prompt", "S",
       "\aInput ended before a file name was given; nothing was saved."},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const auto outcome = run(dir, {DEMO}, c.input);
    EXPECT_EQ(outcome.code, 1) << c.what;
    EXPECT_EQ(last_line(outcome.out), c.line) << c.what;
    EXPECT_TRUE(dir.entries().empty()) << c.what;
  }
}

TEST(SaveProgram, saved_motor_runs_again_without_a_prompt_to_the_same_printout_and_picture) {
  TempDir dir;
  // The static friction is left blank and solved from one no-load point.
  dir.file("blank_fs.dat", "12\r\n5\r\n\r\n0.5\r\n2\r\n");
  const std::string point = "12\n2216.1447859810396\n";

  const auto saved = run(dir, {"blank_fs.dat"}, point + "S\n");
  ASSERT_EQ(saved.code, 0) << saved.out;
  const std::string file = read_file(dir.path("Quenvali.Dat"));
  ASSERT_EQ(file.size(), 125u);
  // The solved value, to the precision of the no-load point it came from.
  EXPECT_NEAR(std::stod(file.substr(50, 23)), 2.0, 1e-12) << file;

  const auto first = run(dir, {"blank_fs.dat"}, point + "P",
                         {{"PMDC_PRINTER", "first.prn"}, {"PMDC_SCREENSHOT", "first.png"}});
  const auto again = run(dir, {"Quenvali.Dat"}, "P",
                         {{"PMDC_PRINTER", "again.prn"}, {"PMDC_SCREENSHOT", "again.png"}});
  ASSERT_EQ(first.code, 0) << first.out;
  ASSERT_EQ(again.code, 0) << again.out;
  EXPECT_EQ(again.out.find("Input"), std::string::npos) << again.out;
  EXPECT_EQ(read_file(dir.path("again.prn")).size(), 38828u);
  EXPECT_EQ(read_file(dir.path("again.prn")), read_file(dir.path("first.prn")));
  EXPECT_EQ(read_file(dir.path("again.png")), read_file(dir.path("first.png")));
}

}  // namespace
}  // namespace pmdc
