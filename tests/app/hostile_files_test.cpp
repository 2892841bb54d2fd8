// Data files no one would write by hand still end the run in bounded time
// with an orderly code: endless devices, a directory, lines far beyond the
// 255 kept, and long runs of refused lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/main_sequence.h"
#include "tests/support/deadline.h"
#include "tests/support/machine_rig.h"
#include "tests/support/temp_dir.h"

namespace {

using pmdc::testing::finishes_within_deadline;

// Answers for every prompt, then a key that is no command.
const std::string kConsole = "12\n5\n2\n0.5\n2\nq";

struct Case {
  const char* name;
  // Returns the argument to pass, given a scratch directory.
  std::function<std::string(const std::filesystem::path&)> data_file;
  int exit_code;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

std::string write(const std::filesystem::path& path, const std::string& bytes) {
  pmdc::testing::write_file(path, bytes);
  return path.string();
}

const Case kCases[] = {
    {"endless_zero_bytes", [](const auto&) { return std::string("/dev/zero"); }, 0},
    {"empty_device", [](const auto&) { return std::string("/dev/null"); }, 0},
    {"a_directory", [](const auto& dir) { return dir.string(); }, 1},
    // Cut to 255 blanks, refused; the motor follows on the next lines.
    {"a_line_of_a_million_blanks",
     [](const auto& dir) {
       return write(dir / "long.dat",
                    std::string(1000000, ' ') + "7\r\n12\r\n5\r\n2\r\n0.5\r\n2\r\n");
     },
     0},
    {"a_hundred_thousand_refused_lines",
     [](const auto& dir) {
       std::string bytes;
       for (int i = 0; i < 100000; ++i) bytes += "x\r\n";
       return write(dir / "refused.dat", bytes);
     },
     0},
    {"a_hundred_thousand_zeros_for_the_voltage",
     [](const auto& dir) {
       std::string bytes;
       for (int i = 0; i < 100000; ++i) bytes += "0\r\n";
       return write(dir / "zeros.dat", bytes);
     },
     0},
    {"carriage_returns_only",
     [](const auto& dir) { return write(dir / "cr.dat", std::string(100000, '\r')); }, 0},
};

class HostileDataFiles : public ::testing::TestWithParam<Case> {
 protected:
  pmdc::testing::TempDir temp_;
  const std::filesystem::path dir_{temp_.path()};
};

TEST_P(HostileDataFiles, run_ends_in_bounded_time_with_an_orderly_code) {
  const Case& c = GetParam();
  const std::vector<std::string> args = {c.data_file(dir_)};
  pmdc::testing::MachineRig rig(kConsole);
  pmdc::Settings settings;
  settings.display = "none";
  int code = -1;
  const auto thrown =
      finishes_within_deadline(c.name, [&] { code = pmdc::run_pmdc(rig.machine, args, settings); });
  EXPECT_FALSE(thrown) << "the run let an exception out";
  const std::string& out = rig.console.output();
  EXPECT_EQ(code, c.exit_code) << out.substr(0, 2000);
  EXPECT_TRUE(rig.printer.bytes().empty());
}

INSTANTIATE_TEST_SUITE_P(Files, HostileDataFiles, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
