// Console input that ends at any point of the run (a closed pipe, a script
// that runs short) ends the run in bounded time with an orderly exit code:
// 1 where an answer was still needed, 0 where only the command key was
// awaited (no key is no command). Nothing is printed, and nothing is saved
// but a name typed on the chart up to the end, which the end completes as
// it would a last line without its line end.
#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/main_sequence.h"
#include "host/screen/display.h"
#include "pc/vga/adapter.h"
#include "tests/support/deadline.h"
#include "tests/support/machine_rig.h"
#include "tests/support/temp_dir.h"

namespace {

using pmdc::testing::finishes_within_deadline;

// A window-like display: text is typed on the chart, keys come from the
// console, and there is no window to close.
class TypingScreen final : public pmdc::Display {
 public:
  bool open() override { return true; }
  void close() override {}
  void show(pmdc::screen::Frame) override {}
  bool takes_text() const override { return true; }
};

struct Case {
  const char* name;
  std::optional<std::string> data_file;  // none: no argument, every value from the console
  std::string console;
  bool typing_screen;
  int exit_code;
  const char* saved = nullptr;  // the file the motor lands in, if any
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

const std::string kMotor = "12\r\n5\r\n2\r\n0.5\r\n2\r\n";

const Case kCases[] = {
    {"before_the_first_answer", std::nullopt, "", false, 1},
    {"after_refused_answers", std::nullopt, "abc\n-5\n0\n", false, 1},
    {"within_the_parameters", std::nullopt, "12\n5\n", false, 1},
    {"when_the_data_file_runs_short", "12\r\n5\r\n", "", false, 1},
    {"at_the_voltage_of_a_data_point", "12\r\n5\r\n\r\n0.5\r\n2\r\n", "", false, 1},
    {"after_blank_data_point_lines", "12\r\n5\r\n\r\n0.5\r\n2\r\n", "\n\n  \n", false, 1},
    {"at_the_speed_of_a_data_point", "12\r\n5\r\n\r\n0.5\r\n2\r\n", "12\n", false, 1},
    {"after_a_refused_data_point", "12\r\n5\r\n\r\n0.5\r\n2\r\n", "0\n0\n", false, 1},
    {"at_the_command_key", kMotor, "", false, 0},
    {"between_the_two_codes_of_an_extended_key", kMotor, std::string(1, '\0'), false, 0},
    {"at_the_save_prompt", kMotor, "s", false, 1},
    {"at_the_save_prompt_in_a_window", kMotor, "s", true, 1},
    {"while_a_name_is_typed_in_a_window", kMotor, "squen", true, 0, "quen"},
    {"after_an_extended_key_in_a_window_name", kMotor, std::string("sab\0", 4), true, 0, "ab"},
};

class EndOfInput : public ::testing::TestWithParam<Case> {
 protected:
  pmdc::testing::TempDir temp_;
  const std::filesystem::path dir_{temp_.path()};
};

TEST_P(EndOfInput, run_ends_in_bounded_time_with_an_orderly_code) {
  const Case& c = GetParam();
  std::vector<std::string> args;
  if (c.data_file) {
    const auto path = dir_ / "motor.dat";
    std::ofstream(path, std::ios::binary) << *c.data_file;
    args.push_back(path.string());
  }
  TypingScreen typing_screen;
  pmdc::NullDisplay null_screen;
  pmdc::Display& display = *(c.typing_screen ? static_cast<pmdc::Display*>(&typing_screen)
                                             : static_cast<pmdc::Display*>(&null_screen));
  pmdc::testing::MachineRig rig(display, c.console);
  const pmdc::ScriptedConsole& console = rig.console;
  pmdc::Settings settings;
  settings.display = "none";

  int code = -1;
  std::exception_ptr thrown;
  {
    const pmdc::testing::CurrentDirectory here(dir_);  // a save, were there one, lands here
    thrown = finishes_within_deadline(c.name,
                                      [&] { code = pmdc::run_pmdc(rig.machine, args, settings); });
  }

  EXPECT_FALSE(thrown) << "the run let an exception out";
  EXPECT_EQ(code, c.exit_code) << console.output();
  EXPECT_TRUE(rig.printer.bytes().empty());
  if (c.exit_code == 1) {
    // An orderly stop says why, after the bell.
    const std::string& out = console.output();
    const auto bell = out.rfind(pmdc::BELL);
    ASSERT_NE(bell, std::string::npos) << out;
    EXPECT_EQ(out.back(), '\n');
  }
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
    if (entry.path().filename() != "motor.dat") files.push_back(entry.path().filename());
  }
  EXPECT_EQ(files, c.saved ? std::vector<std::string>{c.saved} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Stages, EndOfInput, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
