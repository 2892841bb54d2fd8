#include "app/main_sequence.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/printer/printer.h"
#include "tests/support/machine_rig.h"
#include "tests/support/temp_dir.h"

namespace pmdc {
namespace {

const std::string INSTRUCTIONS =
    "P : Print graphics on your printer.\nS : Save motor data in a text file.\n\n";
const std::string PROMPTS =
    "Input motor power supply voltage  (Volts) : Input motor voltage constant (Volts/KRPM) : "
    "Input motor static drag friction  (In*Oz) : Input motor damping friction (In*Oz/KRPM) : "
    "Input motor total motor resistance (Ohms) : ";
const std::string DEMO_ANSWERS = "12\n5\n2\n0.5\n2\n";
// One screen as a bit image: 60 strips of 640 column bytes and their commands.
constexpr std::size_t HARDCOPY_BYTES = 38828;

class FailingPrinter final : public Printer {
 public:
  void write(std::span<const std::uint8_t>) override {}
  void write_document(std::span<const std::uint8_t>) override {}
  void flush() override {}
  void abandon(const std::string&) override {}
  Status status() const override { return Failure{"Printer lpt1.prn: disk full"}; }
};

// The whole program on the test machine: scripted console, no screen and a
// printer in memory unless another is given.
struct ProgramRun : testing::MachineRig {
  explicit ProgramRun(std::string input, Printer* printer_override = nullptr)
      : MachineRig(std::move(input)) {
    Printer& used = printer_override ? *printer_override : printer;
    Machine with_printer{console, adapter, bgi, display, keys, used};
    code = run_pmdc(with_printer, args, settings);
  }
  ProgramRun(std::string input, std::vector<std::string> arguments, Settings given)
      : MachineRig(std::move(input)), args(std::move(arguments)), settings(std::move(given)) {
    code = run_pmdc(machine, args, settings);
  }

  std::vector<std::string> args;
  Settings settings;
  int code = -1;
};

TEST(MainSequence, a_typed_motor_runs_to_the_chart_and_ends_with_code_0) {
  ProgramRun run(DEMO_ANSWERS);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.console.clears(), 1);
  EXPECT_EQ(run.console.output(), INSTRUCTIONS + PROMPTS);
  EXPECT_TRUE(run.printer.bytes().empty());
  EXPECT_FALSE(run.bgi.in_graphics());
}

struct KeyCase {
  const char* name;
  std::string keys;
  bool prints;
};

TEST(MainSequence, the_command_key_is_judged_after_upper_casing_and_by_its_second_code) {
  const KeyCase cases[] = {
      {"upper_p", "P", true},
      {"lower_p", "p", true},
      {"cursor_down", "\x1b[B", true},
      {"extended_lower_p", std::string("\0p", 2), true},
      {"enter", "\r", false},
      {"line_feed", "\n", false},
      {"space", " ", false},
      {"escape", "\x1b", false},
      {"cursor_up", "\x1b[A", false},
      {"input_ended", "", false},
      {"p_with_the_high_bit_set", "\xf0", false},
  };
  for (const KeyCase& c : cases) {
    ProgramRun run(DEMO_ANSWERS + c.keys);
    EXPECT_EQ(run.code, 0) << c.name;
    EXPECT_EQ(run.printer.bytes().size(), c.prints ? HARDCOPY_BYTES : 0u) << c.name;
    EXPECT_EQ(run.console.output(), INSTRUCTIONS + PROMPTS) << c.name;
  }
}

TEST(MainSequence, s_and_delete_save_the_motor_without_a_further_key) {
  for (const std::string key : {"s", "\x1b[3~"}) {
    testing::TempDir dir;
    const std::string saved = dir.path("saved.dat");
    std::string input = DEMO_ANSWERS;
    input += key;
    input += saved;
    input += "\nP";
    ProgramRun run(input);
    EXPECT_EQ(run.code, 0);
    std::ifstream in(saved, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text,
              " 1.20000000000000E+0001\r\n 5.00000000000000E+0000\r\n 2.00000000000000E+0000\r\n"
              " 5.00000000000000E-0001\r\n 2.00000000000000E+0000\r\n");
    EXPECT_TRUE(run.printer.bytes().empty());
    EXPECT_EQ(run.console.remaining_input(), "P");
  }
}

TEST(MainSequence, a_failure_of_the_model_is_one_bell_line_and_reads_no_command_key) {
  const struct {
    const char* name;
    std::string input;
    std::string line;
  } cases[] = {
      // Three unknowns and their points: the solver cannot take more than two.
      {"too_many_unknowns", "12\n\n\n\n\n2\n1\n100\n2\n200\n3\n300\nP",
       "\aToo many unknowns for a unique solution.\n"},
      {"rc_without_friction", "12\n5\n0\n0\n\n12\n2000\nP",
       "\aUnable to solve for Rc when Fs and Fd is zero.\n"},
      // Stall torque 6.762 * 1 / 2 below the static friction of 4.
      {"stalled", "1\n5\n4\n0.5\n2\nP", "\aMotor stalled: static drag friction too high.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun run(c.input);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.console.remaining_input(), "P");
    EXPECT_TRUE(run.printer.bytes().empty());
    const std::string& out = run.console.output();
    EXPECT_EQ(out.substr(out.rfind('\a')), c.line);
  }
}

TEST(MainSequence, a_printer_failure_is_reported_after_graphics_closes) {
  FailingPrinter printer;
  ProgramRun run(DEMO_ANSWERS + "P", &printer);
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.console.output(), INSTRUCTIONS + PROMPTS + "\aPrinter lpt1.prn: disk full\n");
}

TEST(MainSequence, the_screenshot_is_written_or_its_failure_reported) {
  testing::TempDir dir;
  Settings good;
  good.screenshot = dir.path("chart.png");
  ProgramRun written(DEMO_ANSWERS, {}, good);
  EXPECT_EQ(written.code, 0);
  EXPECT_TRUE(std::filesystem::is_regular_file(*good.screenshot));

  Settings bad;
  bad.screenshot = dir.path("no/such/dir/chart.png");
  ProgramRun failed(DEMO_ANSWERS, {}, bad);
  EXPECT_EQ(failed.code, 1);
  const std::string& out = failed.console.output();
  EXPECT_EQ(out.substr(0, INSTRUCTIONS.size() + PROMPTS.size()), INSTRUCTIONS + PROMPTS);
  EXPECT_EQ(out.substr(INSTRUCTIONS.size() + PROMPTS.size()),
            "\aUnable to write screenshot " + *bad.screenshot + ": No such file or directory\n");
  EXPECT_EQ(out.back(), '\n');
}

TEST(MainSequence, help_and_version_among_the_options_only) {
  const std::optional<std::string> version = information_for({"--version"});
  ASSERT_TRUE(version);
  EXPECT_EQ(version->rfind(std::string("pmdc ") + PMDC_PROJECT_VERSION + "\n", 0), 0u);
  EXPECT_NE(version->find("\nLicense MIT: <https://opensource.org/licenses/MIT>\n"),
            std::string::npos);
  EXPECT_NE(version->find("\nCopyright (C) 2026 the pmdc authors\n"), std::string::npos);
  const std::optional<std::string> help = information_for({"--help"});
  ASSERT_TRUE(help);
  EXPECT_NE(help->find("Usage: pmdc [OPTIONS] [motor-data-file]"), std::string::npos);
  for (const char* setting : {"PMDC_DISPLAY", "PMDC_PRINTER", "PMDC_SCREENSHOT"}) {
    EXPECT_NE(help->find(setting), std::string::npos) << setting;
  }
  const std::string report = "\nReport bugs to the pmdc authors: see " +
                             std::string(PMDC_INSTALL_DOC_DIR) + "/README.md\n";
  ASSERT_GE(help->size(), report.size());
  EXPECT_EQ(help->substr(help->size() - report.size()), report);
  for (const char* option :
       {"--report", "--at", "--csv", "--json", "--no-chart", "--help", "--version"}) {
    EXPECT_NE(help->find(std::string("\n  ") + option + " "), std::string::npos) << option;
  }
  // Before the file name it is an option, whatever follows.
  EXPECT_EQ(information_for({"--help", "x"}), help);
  EXPECT_EQ(information_for({"--report", "--version", "x"}), version);
  // After the file name, or after "--", it is not.
  EXPECT_EQ(information_for({"x", "--help"}), std::nullopt);
  EXPECT_EQ(information_for({"--", "--help"}), std::nullopt);
  EXPECT_EQ(information_for({"--bogus", "--help"}), std::nullopt);
  EXPECT_EQ(information_for({"motor.dat"}), std::nullopt);
  EXPECT_EQ(information_for({}), std::nullopt);
}

}  // namespace
}  // namespace pmdc
