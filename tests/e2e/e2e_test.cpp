// The program as a user runs it: build/pmdc with its input on a pipe, its
// transcript and exit code compared byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using pmdc::testing::ProgramOutcome;
using pmdc::testing::source_path;

// A directory to run pmdc in, the printer in a file there unless env says
// otherwise. stdin_path replaces the pipe.
class Sandbox : public pmdc::testing::TempDir {
 public:
  // Runs the program once in the sandbox's own directory. Files made by one run are still there
  // for the next run on the same object, so a test that loops over keys has to remove the file it
  // is going to check.
  ProgramOutcome run(const std::vector<std::string>& args, const std::string& input,
                     std::map<std::string, std::string> env = {},
                     const std::string& stdin_path = {}) const {
    // emplace leaves an existing key alone, so a PMDC_PRINTER given by the caller wins. Plain
    // assignment would overwrite it, and the printer failure test would then print to printer.out.
    env.emplace("PMDC_PRINTER", path("printer.out"));
    pmdc::testing::ProgramRequest run;
    run.args = args;
    run.input = input;
    run.env = std::move(env);
    run.stdin_path = stdin_path;
    // Relative names, whether passed as arguments or typed at the save prompt, resolve here: a
    // typed saved.dat is found at path("saved.dat").
    run.cwd = path();
    return pmdc::testing::run_program(run);
  }
};

const std::string INSTRUCTIONS =
    "P : Print graphics on your printer.\nS : Save motor data in a text file.\n\n";
// A prompt has no line end of its own, and input from a pipe is not echoed. The expected
// transcript is therefore the prompts joined directly to one another.
const std::string VS = "Input motor power supply voltage  (Volts) : ";
const std::string KE = "Input motor voltage constant (Volts/KRPM) : ";
const std::string FS = "Input motor static drag friction  (In*Oz) : ";
const std::string FD = "Input motor damping friction (In*Oz/KRPM) : ";
const std::string RC = "Input motor total motor resistance (Ohms) : ";
// The order of the questions is also the order of the lines in a motor data file and of the
// answers in DEMO.
const std::string ALL_PROMPTS = VS + KE + FS + FD + RC;
// One answer for each prompt: 12 Volts, 5 Volts/KRPM, 2 In*Oz, 0.5 In*Oz/KRPM and 2 Ohms.
const std::string DEMO = "12\n5\n2\n0.5\n2\n";
const std::string ENDED = "\aConsole input ended before the motor data was complete.\n";
// The saved form of DEMO: a leading space, fourteen decimals, a four-digit exponent and CR LF. The
// typed 0.5 thus becomes 5.00000000000000E-0001.
const std::string SAVED_DEMO =
    " 1.20000000000000E+0001\r\n 5.00000000000000E+0000\r\n 2.00000000000000E+0000\r\n"
    " 5.00000000000000E-0001\r\n 2.00000000000000E+0000\r\n";
constexpr std::size_t HARDCOPY_BYTES = 38828;

TEST(EndToEnd, typed_motor_gives_the_instructions_and_prompts_and_exit_code_0) {
  Sandbox box;
  // Input ends right after the fifth answer. With the motor data complete this is a normal end
  // with code 0, while the same end at a prompt gives code 1.
  const ProgramOutcome run = box.run({}, DEMO);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.out, INSTRUCTIONS + ALL_PROMPTS);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.code, 0);
  EXPECT_FALSE(fs::exists(box.path("printer.out")));
}

TEST(EndToEnd, the_example_file_runs_without_a_prompt_and_p_prints_one_screen) {
  Sandbox box;
  // The last key is the escape sequence of the down arrow, which has to print just as P does.
  for (const std::string key : {"P", "p", "\x1b[B"}) {
    // Without this, the size check could pass on the printout of the previous key.
    fs::remove(box.path("printer.out"));
    const ProgramOutcome run = box.run({source_path("examples/demo.dat")}, key);
    EXPECT_EQ(run.out, INSTRUCTIONS) << key;
    EXPECT_EQ(run.code, 0) << key;
    EXPECT_EQ(box.read("printer.out").size(), HARDCOPY_BYTES) << key;
  }
}

TEST(EndToEnd, s_and_delete_save_the_file_that_a_later_run_reads_back) {
  Sandbox box;
  for (const std::string key : {"s", "\x1b[3~"}) {
    fs::remove(box.path("saved.dat"));
    // The key has no line end after it, but the name does: the input finishes with
    // "2\nssaved.dat\n" for the first key.
    const ProgramOutcome run = box.run({}, DEMO + key + "saved.dat\n");
    EXPECT_EQ(run.code, 0) << key;
    // Nothing follows the prompts, so asking for the save name leaves no trace in the transcript.
    EXPECT_EQ(run.out, INSTRUCTIONS + ALL_PROMPTS) << key;
    EXPECT_EQ(box.read("saved.dat"), SAVED_DEMO) << key;
  }
  // A transcript without prompts shows that all five saved values were accepted from the file.
  const ProgramOutcome again = box.run({box.path("saved.dat")}, "");
  EXPECT_EQ(again.out, INSTRUCTIONS);
  EXPECT_EQ(again.code, 0);
}

TEST(EndToEnd, other_keys_end_the_run_without_printing_or_saving) {
  Sandbox box;
  // A sequence has to be taken as one key. "\x1bOP" (F1) ends in P, so reading it byte by byte
  // could print; a lone escape has to end the run as well.
  for (const std::string key : {"\r", " ", "\x1b", "x", "\x1b[A", "\x1bOP"}) {
    const ProgramOutcome run = box.run({source_path("examples/demo.dat")}, key);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, INSTRUCTIONS);
  }
  // Checked once after the loop: nothing is removed between the keys, so a printout made by any of
  // them would still be here.
  EXPECT_FALSE(fs::exists(box.path("printer.out")));
  EXPECT_FALSE(fs::exists(box.path("Quenvali.Dat")));
}

TEST(EndToEnd, refusals_on_the_console_repeat_the_prompt) {
  Sandbox box;
  // Each refused answer is followed by a good one: blank then 12, 0 then 5, -2 then 2, 1e400 then
  // 0.5. 1e400 is refused because it is beyond the range of a double, about 1.8e308. The last
  // prompt gets its 2 at once.
  const ProgramOutcome run = box.run({}, "\n12\n0\n5\n-2\n2\n1e400\n0.5\n2\n");
  EXPECT_EQ(run.out,
            INSTRUCTIONS + VS +
                "\aThe power supply voltage cannot be solved: enter a value above zero.\n" + VS +
                KE + "\aNumeric value must be above zero.\n" + KE + FS +
                "\aEnter a positive number.\n" + FS + FD + "\aEnter a positive number.\n" + FD +
                RC);
  EXPECT_EQ(run.code, 0);
}

TEST(EndToEnd, data_points_are_asked_for_blanks_and_bad_answers_refused) {
  Sandbox box;
  // The blank third line leaves the static drag friction unknown. The program then asks for
  // measured data points instead of repeating the friction prompt.
  const std::string file = box.file("fs.dat", "12\r\n5\r\n\r\n0.5\r\n2\r\n");
  // Just one refusal is expected for the whole input: the prompt comes back once, and what is left
  // of the answers satisfies it.
  const ProgramOutcome run = box.run({file}, "abc\n900\n\n12 volts\n2000\n");
  EXPECT_EQ(run.out, INSTRUCTIONS + "Input Voltage Input RPM " +
                         "\aMotor Voltage and RPM must be numbers.\n" + "Input Voltage Input RPM ");
  EXPECT_EQ(run.code, 0);
}

TEST(EndToEnd, end_of_input_at_a_prompt_stops_with_exit_code_1) {
  Sandbox box;
  const ProgramOutcome at_parameter = box.run({}, "12\n5\n");
  EXPECT_EQ(at_parameter.out, INSTRUCTIONS + VS + KE + FS + ENDED);
  EXPECT_EQ(at_parameter.code, 1);

  // The blank third answer leads to the data point question. The 6 supplies only its voltage, so
  // the input ends before the speed is given.
  const ProgramOutcome at_point = box.run({}, "12\n5\n\n0.5\n2\n6\n");
  EXPECT_EQ(at_point.out, INSTRUCTIONS + ALL_PROMPTS + "Input Voltage Input RPM " + ENDED);
  EXPECT_EQ(at_point.code, 1);

  // A console that never sends a line end is no answer either.
  const ProgramOutcome endless = box.run({}, "", {}, "/dev/zero");
  // /dev/zero delivers zero bytes without end and never a line feed. The run has to give up after
  // a bounded amount instead of collecting a line forever.
  EXPECT_FALSE(endless.timed_out);
  EXPECT_EQ(endless.out, INSTRUCTIONS + VS + ENDED);
  EXPECT_EQ(endless.code, 1);
}

TEST(EndToEnd, a_data_file_that_cannot_be_opened_stops_with_exit_code_1) {
  Sandbox box;
  // A name that starts like an option follows "--".
  for (const std::string& name :
       {std::string("missing.dat"), box.path(), std::string("--help x")}) {
    const bool like_option = name.rfind("--", 0) == 0;
    // DEMO is on the pipe but stays unused: a file that cannot be opened ends the run and does not
    // fall back to the prompts.
    const ProgramOutcome run = box.run(
        like_option ? std::vector<std::string>{"--", name} : std::vector<std::string>{name}, DEMO);
    std::string expected = INSTRUCTIONS + "\aUnable to find motor data file ";
    expected += name;
    expected += ".\n";
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.code, 1);
  }
}

TEST(EndToEnd, the_file_name_is_taken_whole_and_later_arguments_ignored) {
  Sandbox box;
  box.file("my motor.dat", "12\n5\n2\n0.5\n2\n");
  const ProgramOutcome run = box.run({"my motor.dat", "other"}, "");
  EXPECT_EQ(run.out, INSTRUCTIONS);
  EXPECT_EQ(run.code, 0);
}

TEST(EndToEnd, endless_or_junk_data_files_hand_over_to_the_console) {
  Sandbox box;
  // Here the file opens but holds no usable number, so one refusal is shown and DEMO answers all
  // five prompts.
  const ProgramOutcome zero = box.run({"/dev/zero"}, DEMO);
  EXPECT_FALSE(zero.timed_out);
  EXPECT_EQ(zero.out, INSTRUCTIONS + "\aEnter a positive number.\n" + ALL_PROMPTS);
  EXPECT_EQ(zero.code, 0);

  std::string junk;
  // 37 is odd, so each stretch of 256 steps yields every byte value once: 11, 48, 85 and so on.
  // The 4096 bytes hold sixteen such rounds, with zero bytes and line ends among them.
  for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 37 + 11) & 0xff);
  // DEMO is given twice to leave answers to spare. Only the start of the transcript is compared,
  // since the rest depends on what the junk parses to.
  const ProgramOutcome binary = box.run({box.file("junk.dat", junk)}, DEMO + DEMO);
  EXPECT_FALSE(binary.timed_out);
  EXPECT_EQ(binary.out.substr(0, INSTRUCTIONS.size()), INSTRUCTIONS);
  EXPECT_EQ(binary.code, 0);
}

TEST(EndToEnd, help_and_version_exit_0) {
  Sandbox box;
  const ProgramOutcome version = box.run({"--version"}, "");
  // Takes the first line with its line feed. Were there none, npos + 1 would wrap to 0 and the
  // comparison would fail on an empty string.
  EXPECT_EQ(version.out.substr(0, version.out.find('\n') + 1),
            std::string("pmdc ") + PMDC_PROJECT_VERSION + "\n");
  EXPECT_NE(version.out.find("\nThere is NO WARRANTY, to the extent permitted by law.\n"),
            std::string::npos);
  EXPECT_EQ(version.code, 0);
  const ProgramOutcome help = box.run({"--help"}, "");
  EXPECT_EQ(help.out.rfind("Usage: pmdc [OPTIONS] [motor-data-file]\n", 0), 0u);
  EXPECT_NE(help.out.find("PMDC_PRINTER"), std::string::npos);
  EXPECT_EQ(help.code, 0);
}

TEST(EndToEnd, a_display_setting_that_names_nothing_is_refused) {
  Sandbox box;
  const ProgramOutcome run = box.run({}, DEMO, {{"PMDC_DISPLAY", "hologram"}});
  EXPECT_EQ(run.code, 1);
  // rfind with position 0 matches only at the start, so the message comes before even the
  // instructions.
  EXPECT_EQ(run.out.rfind("\a", 0), 0u);
  EXPECT_NE(run.out.find("hologram"), std::string::npos);
}

TEST(EndToEnd, printer_failure_is_reported_with_exit_code_1) {
  Sandbox box;
  const ProgramOutcome run =
      box.run({source_path("examples/demo.dat")}, "P", {{"PMDC_PRINTER", box.path("no/dir/lpt")}});
  EXPECT_EQ(run.code, 1);
  // Only the bell after the instructions and the final line feed are pinned down; the wording
  // between them is left open.
  EXPECT_EQ(run.out.substr(0, INSTRUCTIONS.size() + 1), INSTRUCTIONS + "\a");
  EXPECT_EQ(run.out.back(), '\n');
}

}  // namespace

TEST(EndToEnd, option_errors_are_exit_2_on_standard_error_before_anything_is_asked) {
  Sandbox box;
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {"unknown",
       {"--bogus", "demo.dat"},
       "pmdc: unknown option --bogus (pmdc --help lists them)\n"},
      {"missing_value",
       {"--csv"},
       "pmdc: --csv needs a value: a file name, or - for standard output\n"},
      {"malformed_load", {"--at", "speed=fast"}, "pmdc: --at speed=fast: speed must be a number\n"},
      {"unwritable",
       {"--json", "/nonexistent/j.json"},
       "pmdc: --json /nonexistent/j.json: cannot be created: No such file or directory\n"},
  };
  // DEMO is offered on the pipe each time, yet standard output stays empty. Even a result file
  // that cannot be created is reported before the user has typed any motor data.
  for (const auto& c : cases) {
    const ProgramOutcome run = box.run(c.args, DEMO);
    EXPECT_EQ(run.code, 2) << c.name;
    EXPECT_EQ(run.out, "") << c.name;
    EXPECT_EQ(run.err, c.error) << c.name;
  }
}

TEST(EndToEnd, results_on_standard_output_move_the_dialogue_to_standard_error) {
  Sandbox box;
  const ProgramOutcome report = box.run({"--report"}, DEMO);
  EXPECT_EQ(report.code, 0);
  // The dialogue is complete but on the other stream, which leaves standard output to the report
  // alone, so it can be piped on.
  EXPECT_EQ(report.err, INSTRUCTIONS + ALL_PROMPTS);
  EXPECT_EQ(report.out.rfind("Motor parameters", 0), 0u);
  EXPECT_NE(report.out.find("\n  MAXEFF  max efficiency"), std::string::npos);

  const ProgramOutcome csv =
      box.run({"--csv", "-", "--no-chart", source_path("examples/demo.dat")}, "");
  EXPECT_EQ(csv.code, 0);
  EXPECT_EQ(csv.err, INSTRUCTIONS);
  EXPECT_EQ(csv.out.rfind("current_A,speed_rpm,", 0), 0u);

  // A file result keeps the dialogue where it was, and the chart.
  const ProgramOutcome file =
      box.run({"--csv", box.path("c.csv"), source_path("examples/demo.dat")}, "p");
  EXPECT_EQ(file.code, 0);
  EXPECT_EQ(file.out, INSTRUCTIONS);
  EXPECT_EQ(box.read("printer.out").size(), HARDCOPY_BYTES);
  EXPECT_EQ(box.read("c.csv").rfind("current_A,", 0), 0u);
}

TEST(EndToEnd, help_before_a_file_and_options_after_it) {
  Sandbox box;
  // No demo.dat exists in the sandbox, so exit code 0 also shows that help is given without
  // opening the file.
  const ProgramOutcome help = box.run({"--help", "demo.dat"}, "");
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out.rfind("Usage: pmdc [OPTIONS] [motor-data-file]\n", 0), 0u);

  // Three arguments follow the file name, but only the first option is named in the warning. That
  // no file x appears shows --csv was ignored too.
  const ProgramOutcome late =
      box.run({source_path("examples/demo.dat"), "--report", "--csv", "x"}, "q");
  EXPECT_EQ(late.code, 0);
  EXPECT_EQ(late.out, INSTRUCTIONS);
  EXPECT_EQ(late.err,
            "pmdc: warning: --report comes after the data file name and is ignored; options go "
            "before it\n");
  EXPECT_FALSE(fs::exists(box.path("x")));
}

TEST(EndToEnd, a_load_outside_the_envelope_is_exit_1) {
  Sandbox box;
  // The demo motor stalls at 38.572 In*Oz, so 40 is past the limit by 1.428. Standard output stays
  // empty, so a reader of the result gets nothing instead of a partial report.
  const ProgramOutcome run = box.run({"--at", "torque=40", source_path("examples/demo.dat")}, "");
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, INSTRUCTIONS +
                         "\a--at torque=40: outside the operating envelope, where the torque runs "
                         "from 0 (no load) to 38.572 In*Oz (stall).\n");
}
