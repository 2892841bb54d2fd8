// The built program on a pipe that closes early, as a script would feed it:
// it ends by itself, in bounded time, with the code its stage calls for.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace {

struct Case {
  const char* name;
  const char* data_file;  // nullptr: no argument
  const char* stdin_bytes;
  int exit_code;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

const Case kCases[] = {
    {"no_input_at_all", nullptr, "", 1},
    {"input_ends_within_the_parameters", nullptr, "12\n5\n", 1},
    {"input_ends_at_a_data_point", "12\r\n5\r\n\r\n0.5\r\n2\r\n", "12\n", 1},
    {"input_ends_at_the_command_key", "12\r\n5\r\n2\r\n0.5\r\n2\r\n", "", 0},
    {"input_ends_at_the_save_prompt", "12\r\n5\r\n2\r\n0.5\r\n2\r\n", "s", 1},
};

class BinaryEndOfInput : public ::testing::TestWithParam<Case> {
 protected:
  pmdc::testing::TempDir dir_;
};

TEST_P(BinaryEndOfInput, program_ends_by_itself_with_the_stage_code) {
  const Case& c = GetParam();
  pmdc::testing::ProgramRequest run;
  if (c.data_file) run.args.push_back(dir_.file("motor.dat", c.data_file));
  run.stdin_path = dir_.file("stdin.txt", c.stdin_bytes);
  run.env["PMDC_PRINTER"] = dir_.path("printout.prn");
  run.cwd = dir_.path();

  const pmdc::testing::ProgramOutcome outcome = pmdc::testing::run_program(run);
  EXPECT_FALSE(outcome.timed_out) << "still running after " << pmdc::testing::PROGRAM_BOUND_SECONDS
                                  << " s: killed";
  EXPECT_EQ(outcome.code, c.exit_code) << outcome.out << outcome.err;
  EXPECT_FALSE(std::filesystem::exists(dir_.path("printout.prn")));
  EXPECT_FALSE(std::filesystem::exists(dir_.path("Quenvali.Dat")));
}

INSTANTIATE_TEST_SUITE_P(Pipes, BinaryEndOfInput, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
