// pmdc --compare as a user runs it: the catalogue alone on standard output
// with the failures on standard error and in the exit code, and the chart
// headless, in its screenshot and on the printer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/png_decode.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace {

using pmdc::testing::ProgramOutcome;
using pmdc::testing::ProgramRequest;
using pmdc::testing::run_program;

struct Motors : pmdc::testing::TempDir {
  std::string a = file("a.dat", "12\n5\n2\n0.5\n2\n");
  std::string b = file("b.toml",
                       "name = \"b\"\nvoltage = \"24 V\"\nterminal_resistance = \"0.5 Ohm\"\n"
                       "torque_constant = \"30 mN*m/A\"\nno_load_current = \"100 mA\"\n");

  ProgramOutcome run(const std::vector<std::string>& args, const std::string& input = "") const {
    ProgramRequest request;
    request.args = args;
    request.input = input;
    request.cwd = path();
    request.env = {{"PMDC_DISPLAY", "none"},
                   {"PMDC_PRINTER", path("printer.out")},
                   {"PMDC_SCREENSHOT", path("shot.png")}};
    return run_program(request);
  }
};

std::size_t lines_in(const std::string& text) {
  std::size_t n = 0;
  for (const char c : text) n += c == '\n';
  return n;
}

TEST(CompareProgram, the_catalogue_alone_on_standard_output_and_a_failure_in_the_exit_code) {
  Motors m;
  const ProgramOutcome good = m.run({"--compare", "--csv", "-", "a.dat", "b.toml"});
  EXPECT_EQ(good.code, 0);
  EXPECT_EQ(lines_in(good.out), 3u);
  EXPECT_EQ(good.out.rfind("name,file,status,message,VS_V,", 0), 0u);
  EXPECT_EQ(good.err, "");

  const ProgramOutcome failed = m.run({"--compare", "--csv", "-", "a.dat", "none.dat", "b.toml"});
  EXPECT_EQ(failed.code, 1);
  EXPECT_EQ(lines_in(failed.out), 4u);
  EXPECT_NE(failed.out.find("\r\nnone.dat,none.dat,failed,Unable to find motor data file "
                            "none.dat.,"),
            std::string::npos);
  EXPECT_EQ(failed.err, "\aUnable to find motor data file none.dat.\n");
  EXPECT_FALSE(std::filesystem::exists(m.path("shot.png")));
}

TEST(CompareProgram, the_chart_headless_in_its_screenshot_and_on_the_printer) {
  Motors m;
  const ProgramOutcome run = m.run({"--compare", "--at", "torque=10", "a.dat", "b.toml"}, "p");
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, "P : Print graphics on your printer.\n\n");
  EXPECT_GT(std::filesystem::file_size(m.path("printer.out")), 0u);
  const pmdc::testing::IndexedPng shot = pmdc::testing::decode_indexed_png(m.path("shot.png"));
  ASSERT_EQ(shot.width, 640u);
  ASSERT_EQ(shot.height, 480u);
  // The first two motors' colours, yellow and cyan, are in the picture.
  std::size_t yellow = 0, cyan = 0;
  for (const std::uint8_t p : shot.pixels) {
    yellow += p == 13;
    cyan += p == 11;
  }
  EXPECT_GT(yellow, 100u);
  EXPECT_GT(cyan, 100u);
}

TEST(CompareProgram, more_than_seven_motors_are_charted_seven_and_said_so) {
  Motors m;
  std::vector<std::string> args{"--compare"};
  for (int i = 0; i < 8; ++i) args.push_back("a.dat");
  const ProgramOutcome run = m.run(args, "x");
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.err, "pmdc: the chart shows the first 7 of 8 motors; --report lists them all\n");
}

}  // namespace
