// Faults found in use, each reproduced on the built program: lost data, a
// terminal left broken, signals swallowed, streams and limits.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/paths.h"
#include "tests/support/program_launch.h"
#include "tests/support/temp_dir.h"

namespace pmdc::testing {
namespace {

const std::string DEMO_FILE = testing::source_path("examples/demo.dat");
// Also serves as a sign of life: the signal tests wait for this text before they look at which
// system call the program is blocked in.
const std::string INSTRUCTIONS =
    "P : Print graphics on your printer.\nS : Save motor data in a text file.\n\n";
const std::string VS = "Input motor power supply voltage  (Volts) : ";

// A file that cannot be opened reads as an empty string. Two missing files would therefore compare
// equal, so tests that compare two outputs also check an exit code, a directory listing or that
// the reference is not empty.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

bool exists(const std::string& path) {
  // lstat does not follow links, so a link that points nowhere still counts as something left in
  // the directory.
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// The order of a directory_iterator is unspecified. Callers compare with an empty or one-element
// list, or look at the size alone.
std::vector<std::string> names_in(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  return names;
}

// Orphans of the run come to this process (a subreaper), so anything the run
// left running (a printer command and what it started) is seen here; what
// the run ended may still be on its way out.
bool nothing_left_running() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    // Above 0 means one child was reaped and the loop goes straight on; 0 means children exist but
    // still run; ECHILD means none are left. Because -1 takes any child, a ProgramRun has to be
    // finished before this is called, or its exit status would be taken from it.
    const pid_t r = ::waitpid(-1, nullptr, WNOHANG);
    if (r < 0 && errno == ECHILD) return true;
    if (r > 0) continue;
    // Reached only when a child is still running. The poll without descriptors is then a 10 ms
    // sleep, so the wait does not spin.
    if (std::chrono::steady_clock::now() > deadline) return false;
    ::poll(nullptr, 0, 10);
  }
}

// For runs where timing does not matter: the whole input is handed over at once and then the end
// is awaited. Tests that must act at a given moment drive a ProgramRun themselves.
Ended run_to_end(const std::string& directory, const Launch& launch, const std::string& input) {
  ProgramRun run(directory, launch);
  run.type(input);
  return run.finish();
}

// --- Standard streams --------------------------------------------------------

struct LostOutputCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;
};

// GoogleTest finds this by its name and argument types and uses it when it reports a case. Without
// it, the struct would be shown as raw bytes.
void PrintTo(const LostOutputCase& c, std::ostream* os) {
  *os << c.name;
}

class LostStandardOutput : public ::testing::TestWithParam<LostOutputCase> {};

TEST_P(LostStandardOutput, is_one_line_on_standard_error_and_exit_code_1) {
  TempDir dir;
  Launch launch;
  launch.args = GetParam().args;
  // Writing to /dev/full fails with ENOSPC, whose text closes the expected line. Comparing the
  // whole of standard error also shows that the failure is reported only once.
  launch.out = Stream::dev_full;
  const Ended ended = run_to_end(dir.path(), launch, GetParam().input);
  EXPECT_EQ(ended.code, 1);
  EXPECT_EQ(ended.err, "pmdc: standard output could not be written: No space left on device\n");
}

// The case names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores. The x in the last case is a key that ends the run.
INSTANTIATE_TEST_SUITE_P(Faults, LostStandardOutput,
                         ::testing::Values(LostOutputCase{"help", {"--help"}, ""},
                                           LostOutputCase{"version", {"--version"}, ""},
                                           LostOutputCase{"whole_run", {DEMO_FILE}, "x"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClosedStandardStreams, a_closed_input_is_empty_not_the_data_file) {
  TempDir dir;
  // Past the first MiB the data file stops being read; what follows must
  // never reach the dialogue as answers and keys.
  const std::string data =
      dir.file("junk.dat", std::string(1 << 21, 'x') + "\n12\n5\n2\n0.5\n2\nsPWNED.dat\n");
  Launch launch;
  launch.args = {data};
  // open() returns the lowest free number. With descriptor 0 closed, the data file could become
  // standard input, and its unread tail would then be taken for typed text.
  launch.in = Stream::closed;
  const Ended ended = run_to_end(dir.path(), launch, "");
  EXPECT_EQ(ended.code, 1);
  // The tail of the file holds five answers, the key s and a save name, so this file would appear
  // if the tail reached the dialogue.
  EXPECT_FALSE(exists(dir.path("PWNED.dat")));
}

TEST(ClosedStandardStreams, a_closed_output_keeps_messages_out_of_the_printout) {
  TempDir dir;
  Launch launch;
  launch.args = {DEMO_FILE};
  // A screenshot that fails gives a message after the printout was written.
  launch.env = {{"PMDC_PRINTER", dir.path("open.prn")},
                {"PMDC_SCREENSHOT", dir.path("missing/chart.png")}};
  EXPECT_EQ(run_to_end(dir.path(), launch, "p").code, 1);
  launch.env["PMDC_PRINTER"] = dir.path("closed.prn");
  // Now descriptor 1 is the free number. If the printer file were given it, the message about the
  // failed screenshot would land inside the printout.
  launch.out = Stream::closed;
  EXPECT_EQ(run_to_end(dir.path(), launch, "p").code, 1);
  // Guards the comparison below, which two missing files would also pass.
  EXPECT_FALSE(read_file(dir.path("open.prn")).empty());
  EXPECT_EQ(read_file(dir.path("closed.prn")), read_file(dir.path("open.prn")));
}

// --- Limits ------------------------------------------------------------------

TEST(Limits, a_small_stack_runs_the_whole_program) {
  TempDir dir;
  Launch launch;
  launch.args = {DEMO_FILE};
  launch.env = {{"PMDC_SCREENSHOT", dir.path("big.png")}};
  const Ended usual = run_to_end(dir.path(), launch, "sbig.dat\n");
  // 256 KiB, far below the 8 MiB that is usual on Linux. A large local array or deep recursion
  // would crash this run but not the first one.
  launch.stack_limit = 256 * 1024;
  launch.env = {{"PMDC_SCREENSHOT", dir.path("small.png")}};
  const Ended small = run_to_end(dir.path(), launch, "ssmall.dat\n");
  EXPECT_EQ(usual.code, 0);
  EXPECT_EQ(small.code, 0);
  // The runs use different names in one directory, so the second cannot pass on files the first
  // one left.
  EXPECT_EQ(read_file(dir.path("small.dat")), read_file(dir.path("big.dat")));
  EXPECT_EQ(read_file(dir.path("small.png")), read_file(dir.path("big.png")));
}

TEST(Limits, a_file_size_limit_is_a_write_failure_that_leaves_nothing) {
  TempDir dir;
  Launch launch;
  launch.args = {DEMO_FILE};
  // With a limit of 0 no regular file can grow; pipes are not affected, so the transcript still
  // arrives. Going over the limit raises SIGXFSZ, which kills a process by default. The expected
  // message and code 1 therefore need the write to fail with EFBIG instead.
  launch.file_limit = 0;
  // The key s, then the name m.dat, then its line end. Other tests write their typed input in the
  // same run-together form.
  const Ended ended = run_to_end(dir.path(), launch, "sm.dat\n");
  EXPECT_EQ(ended.code, 1);
  EXPECT_NE(ended.out.find("\aUnable to write motor data file m.dat: File too large.\n"),
            std::string::npos)
      << ended.out;
  // Neither an empty m.dat nor a temporary file may remain after the failed write.
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{});
}

TEST(Limits, an_answer_longer_than_is_read_is_refused_like_a_malformed_number) {
  TempDir dir;
  // Twelve, written out at more length than an answer may have.
  const std::string twelve = "12" + std::string(258, '0') + "e-258";
  Launch launch;
  const Ended ended = run_to_end(dir.path(), launch, twelve + "\n12\n5\n2\n0.5\n2\nx");
  EXPECT_EQ(ended.code, 0);
  // The prompt follows the refusal directly, so the rest of the long line is dropped and not taken
  // as the next answer.
  EXPECT_NE(ended.out.find(VS + "\aEnter a positive number.\n" + VS), std::string::npos)
      << ended.out.substr(0, 400);
}

// --- Signals -----------------------------------------------------------------

constexpr long READ = SYS_read;
// The numbers blocked_in is asked about. On Linux, glibc's open() arrives as openat and its
// waitpid() as wait4, so those are the calls to look for.
constexpr long OPEN = SYS_openat;
constexpr long WAIT = SYS_wait4;
constexpr long KEY_WAIT = SYS_ppoll;

struct SignalCase {
  const char* name;
  std::vector<std::string> fifos;  // made in the run's directory
  bool keep_fifo_writer;           // the first FIFO has a writer that never writes
  std::vector<std::string> args;
  std::map<std::string, std::string> env;
  std::string input;
  // The system call the program has to be waiting in when the signal is sent; it tells the waiting
  // places apart without relying on sleeps.
  long blocked_in;
  int signal_number;
};

void PrintTo(const SignalCase& c, std::ostream* os) {
  *os << c.name;
}

class SignalWhileBlocked : public ::testing::TestWithParam<SignalCase> {};

TEST_P(SignalWhileBlocked, ends_the_run_at_once_with_128_plus_the_signal) {
  const SignalCase& c = GetParam();
  // Has to come before the launch. Orphaned descendants are then handed to this process instead of
  // init, and nothing_left_running can see them.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  TempDir dir;
  for (const std::string& fifo : c.fifos) ASSERT_EQ(::mkfifo(dir.path(fifo).c_str(), 0600), 0);
  // On Linux, opening a FIFO with O_RDWR does not block and counts as both a reader and a writer.
  // The program's own open then succeeds and its read waits. O_WRONLY would block here until the
  // program opened its end.
  const int writer = c.keep_fifo_writer ? ::open(dir.path(c.fifos[0]).c_str(), O_RDWR) : -1;
  Launch launch;
  launch.args = c.args;
  launch.env = c.env;
  {
    // The inner scope ends the run object before nothing_left_running starts to reap children.
    ProgramRun run(dir.path(), launch);
    run.type(c.input);
    // Loading a program also calls openat and read. Seeing the instructions first keeps those
    // early calls from being mistaken for the wait under test.
    ASSERT_TRUE(run.wait_for_output(INSTRUCTIONS));
    // A signal sent before the program is blocked would not test the interruption of the waiting
    // call.
    ASSERT_TRUE(run.wait_for([&] { return run.blocked_in(c.blocked_in); }));
    run.signal(c.signal_number);
    const Ended ended = run.finish();
    EXPECT_FALSE(ended.timed_out);
    // SIGHUP gives 129, SIGINT 130 and SIGTERM 143. The substr cannot go out of range, because the
    // wait above has already seen the instructions.
    EXPECT_EQ(ended.code, 128 + c.signal_number) << ended.out.substr(INSTRUCTIONS.size());
  }
  // Kept open until the run is over: with the last writer gone, the program's read would return
  // end of file instead of staying blocked.
  if (writer >= 0) ::close(writer);
  EXPECT_TRUE(nothing_left_running());
}

// Opening a FIFO waits until its other end is opened, so without a partner the program stops in
// openat, and with the held writer it gets as far as read. In the last case the shell has to start
// sleep as a process of its own, so ending the shell alone would leave something running.
INSTANTIATE_TEST_SUITE_P(Faults, SignalWhileBlocked,
                         ::testing::Values(SignalCase{"data_file_fifo_that_never_delivers",
                                                      {"m.fifo"},
                                                      true,
                                                      {"m.fifo"},
                                                      {},
                                                      "",
                                                      READ,
                                                      SIGTERM},
                                           SignalCase{"data_file_fifo_without_a_writer",
                                                      {"in.fifo"},
                                                      false,
                                                      {"in.fifo"},
                                                      {},
                                                      "",
                                                      OPEN,
                                                      SIGINT},
                                           SignalCase{"save_to_a_fifo_without_a_reader",
                                                      {"f.fifo"},
                                                      false,
                                                      {DEMO_FILE},
                                                      {},
                                                      "sf.fifo\n",
                                                      OPEN,
                                                      SIGHUP},
                                           SignalCase{"printer_fifo_without_a_reader",
                                                      {"p.fifo"},
                                                      false,
                                                      {DEMO_FILE},
                                                      {{"PMDC_PRINTER", "p.fifo"}},
                                                      "p",
                                                      OPEN,
                                                      SIGTERM},
                                           SignalCase{"printer_command_that_never_reads",
                                                      {},
                                                      false,
                                                      {DEMO_FILE},
                                                      {{"PMDC_PRINTER", "|sleep 1000"}},
                                                      "p",
                                                      WAIT,
                                                      SIGTERM},
                                           SignalCase{
                                               "slow_printer_command",
                                               {},
                                               false,
                                               {DEMO_FILE},
                                               {{"PMDC_PRINTER", "|sleep 1000; cat >/dev/null"}},
                                               "p",
                                               WAIT,
                                               SIGINT}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SignalsIgnoredAtStart, stay_ignored) {
  TempDir dir;
  Launch launch;
  launch.args = {DEMO_FILE};
  // An ignored signal stays ignored across exec, which is how nohup works. A program that installs
  // its handlers without looking at the inherited setting would react to these again.
  launch.ignored = {SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGALRM};
  ProgramRun run(dir.path(), launch);
  ASSERT_TRUE(run.wait_for_output(INSTRUCTIONS));
  ASSERT_TRUE(run.wait_for([&] { return run.blocked_in(KEY_WAIT); }));
  // All the signals go out before the key is typed, so the ordinary exit code 0 shows that none of
  // them ended the run.
  for (const int number : launch.ignored) run.signal(number);
  run.type("x");
  EXPECT_EQ(run.finish().code, 0);
}

// --- A terminal ----------------------------------------------------------------

// The modes `stty -a` shows, as one comparable text.
std::string modes(int fd) {
  termios mode{};
  if (::tcgetattr(fd, &mode) != 0) return "no terminal";
  std::string text = std::to_string(mode.c_iflag) + " " + std::to_string(mode.c_oflag) + " " +
                     std::to_string(mode.c_cflag) + " " + std::to_string(mode.c_lflag);
  // The control characters include VMIN and VTIME, which a program that reads single keys usually
  // changes. Comparing the flags alone would miss them.
  for (const cc_t c : mode.c_cc) {
    text += ' ';
    // cc_t is a character type, so it goes through to_string to be added as a number and not as a
    // raw byte.
    text += std::to_string(c);
  }
  return text;
}

// The modes a new terminal starts with, as the run's terminal did before the
// program touched it: read from the run's own terminal, they race the
// program's first change of them.
std::string fresh_terminal_modes() {
  int master = -1, slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return "no terminal";
  // Has to be read before the descriptors are closed. No settings were passed to openpty, so these
  // are the system's defaults.
  std::string text = modes(slave);
  ::close(slave);
  ::close(master);
  return text;
}

struct HangUpCase {
  const char* name;
  std::vector<std::string> args;
  std::string wait_for;
};

void PrintTo(const HangUpCase& c, std::ostream* os) {
  *os << c.name;
}

class HangUp : public ::testing::TestWithParam<HangUpCase> {};

TEST_P(HangUp, ends_the_run_with_129) {
  TempDir dir;
  Launch launch;
  launch.args = GetParam().args;
  launch.in = launch.out = Stream::terminal;
  ProgramRun run(dir.path(), launch);
  ASSERT_TRUE(run.wait_for_output(GetParam().wait_for));
  // Both cases wait in ppoll, the value prompt as well as the key wait, so one check serves them
  // both.
  ASSERT_TRUE(run.wait_for([&] { return run.blocked_in(KEY_WAIT); }));
  run.hang_up();
  // SIGHUP is 1, hence 129. This is an ordinary exit with a code, not an end by the signal.
  EXPECT_EQ(run.finish().code, 128 + SIGHUP);
}

// The second case looks for the tail of a line only. A terminal by default turns a line feed into
// CR LF on output, so the whole INSTRUCTIONS text would not match there.
INSTANTIATE_TEST_SUITE_P(Faults, HangUp,
                         ::testing::Values(HangUpCase{"at_a_value_prompt", {}, VS},
                                           HangUpCase{
                                               "at_the_key_wait", {DEMO_FILE}, "text file."}),
                         [](const auto& info) { return std::string(info.param.name); });

struct WayOutCase {
  const char* name;
  Launch launch;  // the data file is the example, the terminal is the input
  std::function<void(ProgramRun&)> drive;  // types P and what follows
  int code;
};

void PrintTo(const WayOutCase& c, std::ostream* os) {
  *os << c.name;
}

class WayOutAfterTheKey : public ::testing::TestWithParam<WayOutCase> {};

TEST_P(WayOutAfterTheKey, leaves_the_terminal_as_it_was) {
  TempDir dir;
  Launch launch = GetParam().launch;
  // The arguments and the input stream are set here for each case, over whatever its launch holds.
  // A case supplies only the limit or the environment that leads to its way out.
  launch.args = {DEMO_FILE};
  launch.in = Stream::terminal;
  ProgramRun run(dir.path(), launch);
  const std::string before = fresh_terminal_modes();
  ASSERT_TRUE(run.wait_for([&] { return run.blocked_in(KEY_WAIT); }));
  GetParam().drive(run);
  const Ended ended = run.finish();
  EXPECT_EQ(ended.code, GetParam().code);
  // Read from the run's own terminal after the program has ended, so a restore that was skipped on
  // the way out shows up as a difference.
  EXPECT_EQ(modes(run.terminal()), before);
}

Launch with_printer(const std::string& destination) {
  Launch launch;
  launch.env = {{"PMDC_PRINTER", destination}};
  return launch;
}

Launch with_file_limit(rlim_t bytes) {
  Launch launch;
  launch.file_limit = bytes;
  return launch;
}

// The cases fail at different points after P: at a limit of 1024 bytes, which is less than a
// printout, while waiting for a command, and while the failure message is written. Each has its
// own exit code.
INSTANTIATE_TEST_SUITE_P(
    Faults, WayOutAfterTheKey,
    ::testing::Values(WayOutCase{"file_size_limit_while_printing", with_file_limit(1024),
                                 [](ProgramRun& run) { run.type("p"); }, 1},
                      WayOutCase{"two_ctrl_c_while_printing_to_a_command_that_ignores_them",
                                 with_printer("|trap '' INT; sleep 1000"),
                                 [](ProgramRun& run) {
                                   run.type("p");
                                   // The signals may go out only once the command is being waited
                                   // for; sent earlier, they would test the key wait instead.
                                   ASSERT_TRUE(run.wait_for([&] { return run.blocked_in(WAIT); }));
                                   run.signal(SIGINT);
                                   // The command ignores SIGINT, and so does its sleep, because an
                                   // ignored signal is inherited. The run therefore has to end
                                   // without the command's cooperation. A second SIGINT sent while
                                   // the first is pending merges with it, so the program may see
                                   // one or two.
                                   run.signal(SIGINT);
                                 },
                                 128 + SIGINT},
                      WayOutCase{"closed_output_pipe_at_the_failure_line",
                                 with_printer("/nonexistent/x"),
                                 [](ProgramRun& run) {
                                   // Closed before the key is typed, so the failure message is
                                   // what meets the broken pipe. SIGPIPE is 13, which gives 141.
                                   run.close_output_reader();
                                   run.type("p");
                                 },
                                 128 + SIGPIPE}),
    [](const auto& info) { return std::string(info.param.name); });

struct EndingCase {
  const char* name;
  int signal_number;
  const char* display;  // PMDC_DISPLAY: the preview holds the alternate screen
  const char* printer;  // PMDC_PRINTER; "p" is typed when it is a command
};

void PrintTo(const EndingCase& c, std::ostream* os) {
  *os << c.name;
}

class EndingSignal : public ::testing::TestWithParam<EndingCase> {};

// Any signal whose default ends the process: the terminal as it was, no
// printer command left running, and the process ended by that very signal.
TEST_P(EndingSignal, puts_the_terminal_back_and_ends_the_run_by_that_signal) {
  const EndingCase& c = GetParam();
  // Needed before the launch, as in SignalWhileBlocked, for the check at the end to see a printer
  // command that was left behind.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  TempDir dir;
  Launch launch;
  launch.args = {DEMO_FILE};
  launch.in = launch.out = Stream::terminal;
  // TERM is fixed so that the result does not depend on the terminal the tests themselves are
  // started from.
  launch.env = {{"PMDC_DISPLAY", c.display}, {"PMDC_PRINTER", c.printer}, {"TERM", "xterm"}};
  {
    ProgramRun run(dir.path(), launch);
    const std::string before = fresh_terminal_modes();
    ASSERT_TRUE(run.wait_for_output("text file."));
    ASSERT_TRUE(run.wait_for([&] { return run.blocked_in(KEY_WAIT); }));
    // A leading bar marks the printer setting as a command. Only then is p typed, and the signal
    // arrives while the command is being waited for; otherwise it arrives at the key wait.
    const bool command = c.printer[0] == '|';
    if (command) {
      run.type("p");
      ASSERT_TRUE(run.wait_for([&] { return run.blocked_in(WAIT); }));
    }
    run.signal(c.signal_number);
    const Ended ended = run.finish();
    EXPECT_FALSE(ended.timed_out);
    // Compares the signal that ended the process and not its exit code. Cleaning up and then
    // exiting with 128 + n would look alike in a shell but fails here.
    EXPECT_EQ(ended.signal, c.signal_number) << "exit code " << ended.code;
    EXPECT_EQ(modes(run.terminal()), before);
    const std::string_view shown = ended.out;
    // The last screen switch the terminal saw leaves the alternate screen.
    EXPECT_EQ(shown.rfind("\x1b[?1049h") == std::string_view::npos ||
                  shown.rfind("\x1b[?1049l") > shown.rfind("\x1b[?1049h"),
              true);
  }
  // Allows 30 seconds, while the commands sleep for 1000, so one that was not ended cannot pass by
  // finishing on its own.
  EXPECT_TRUE(nothing_left_running());
}

// The terminal cases have the alternate screen to leave as well as the modes to restore; the none
// cases have only the modes. SIGRTMIN is a run-time value in glibc, so it can stand in this list
// but could not be a case label.
INSTANTIATE_TEST_SUITE_P(
    Faults, EndingSignal,
    ::testing::Values(EndingCase{"quit", SIGQUIT, "terminal", "out.prn"},
                      EndingCase{"quit_without_a_display", SIGQUIT, "none", "out.prn"},
                      EndingCase{"user_1", SIGUSR1, "terminal", "out.prn"},
                      EndingCase{"user_2", SIGUSR2, "none", "out.prn"},
                      EndingCase{"alarm", SIGALRM, "terminal", "out.prn"},
                      EndingCase{"virtual_alarm", SIGVTALRM, "none", "out.prn"},
                      EndingCase{"profiling", SIGPROF, "terminal", "out.prn"},
                      EndingCase{"pipe", SIGPIPE, "terminal", "out.prn"},
                      EndingCase{"cpu_time", SIGXCPU, "none", "out.prn"},
                      EndingCase{"real_time", SIGRTMIN + 1, "none", "out.prn"},
                      EndingCase{"interrupt", SIGINT, "terminal", "out.prn"},
                      // A fault of the program's own is not gone on from.
                      EndingCase{"abort", SIGABRT, "terminal", "out.prn"},
                      EndingCase{"quit_while_a_command_prints", SIGQUIT, "none", "|sleep 1000"},
                      // A fault cannot wait for the command: it is ended all the same.
                      EndingCase{"abort_while_a_command_prints", SIGABRT, "none", "|sleep 1000"},
                      EndingCase{"user_1_while_a_command_prints", SIGUSR1, "none", "|sleep 1000"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pmdc::testing

namespace pmdc::testing {
namespace {

// --- The save name -------------------------------------------------------------

struct NameEndCase {
  const char* name;
  const char* display;  // PMDC_DISPLAY; auto with the output on a terminal shows the preview
  std::string ending;   // after the name; empty: the input just ends
};

void PrintTo(const NameEndCase& c, std::ostream* os) {
  *os << c.name;
}

class SaveNameEnd : public ::testing::TestWithParam<NameEndCase> {};

TEST_P(SaveNameEnd, ends_the_name_on_every_presenter) {
  TempDir dir;
  Launch plain;
  // This run uses pipes only and an ordinary line feed after the name; its file is what the other
  // endings have to reproduce.
  const Ended reference = run_to_end(dir.path(), plain, "12\n5\n2\n0.5\n2\nsreference.dat\n");
  // Stops here on failure, since a missing reference and a missing motor.dat would otherwise
  // compare equal.
  ASSERT_EQ(reference.code, 0);
  Launch launch;
  // With both display variables empty no window can be opened, so auto is left with the terminal
  // even when the tests are started on a desktop.
  launch.env = {{"PMDC_DISPLAY", GetParam().display}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
  launch.out = Stream::terminal;
  const Ended ended =
      run_to_end(dir.path(), launch, "12\n5\n2\n0.5\n2\nsmotor.dat" + GetParam().ending);
  EXPECT_EQ(ended.code, 0) << ended.out;
  // Were the carriage return kept as part of the name, the file would be called "motor.dat\r" and
  // this read would come back empty.
  EXPECT_EQ(read_file(dir.path("motor.dat")), read_file(dir.path("reference.dat")));
}

// Each ending is tried on the preview and on the plain console. CR LF must count as one ending,
// and the end of input must complete the name instead of discarding it.
INSTANTIATE_TEST_SUITE_P(Faults, SaveNameEnd,
                         ::testing::Values(NameEndCase{"preview_line_feed", "auto", "\n"},
                                           NameEndCase{"preview_carriage_return", "auto", "\r"},
                                           NameEndCase{"preview_cr_lf", "auto", "\r\n"},
                                           NameEndCase{"preview_end_of_input", "auto", ""},
                                           NameEndCase{"console_line_feed", "none", "\n"},
                                           NameEndCase{"console_carriage_return", "none", "\r"},
                                           NameEndCase{"console_cr_lf", "none", "\r\n"},
                                           NameEndCase{"console_end_of_input", "none", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SaveName, a_name_longer_than_255_characters_is_never_cut) {
  TempDir dir;
  // 255 bytes is the longest file name on the usual Linux file systems. This file has exactly the
  // name that the 300-character answer would shrink to if it were cut, so a cut would replace its
  // contents.
  const std::string cut(255, 'n');
  dir.file(cut, "EARLIER\n");
  Launch launch;
  launch.args = {DEMO_FILE};
  std::string answer(1, 's');
  // The answer is the key s, 300 letters and the line end, 302 characters in all.
  answer.append(300, 'n').push_back('\n');
  const Ended ended = run_to_end(dir.path(), launch, answer);
  EXPECT_EQ(ended.code, 1);
  EXPECT_NE(ended.out.find("Unable to create motor data file " + std::string(300, 'n') +
                           ": File name too long.\n"),
            std::string::npos);
  EXPECT_EQ(read_file(dir.path(cut)), "EARLIER\n");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{cut});
}

}  // namespace
}  // namespace pmdc::testing

namespace pmdc::testing {
namespace {

// --- One writer: descriptor aliases -------------------------------------------

struct AliasCase {
  const char* name;
  std::string save_name;   // typed at the save prompt; empty: no save
  std::string screenshot;  // PMDC_SCREENSHOT; empty: none
  // Holds a kind and not the bytes themselves: "data" selects the saved motor data as the expected
  // tail, and any other value selects the screenshot.
  std::string written;     // what must follow the transcript in the log
};

void PrintTo(const AliasCase& c, std::ostream* os) {
  *os << c.name;
}

class DescriptorAlias : public ::testing::TestWithParam<AliasCase> {};

// The run's output is appended to a log; a name that stands for that very
// descriptor adds to the log instead of replacing the file behind it.
TEST_P(DescriptorAlias, is_written_directly_and_the_file_behind_it_kept) {
  const AliasCase& c = GetParam();
  TempDir dir;
  // The same run with plain file names gives the bytes that must arrive.
  Launch reference;
  reference.args = {DEMO_FILE};
  const bool data = c.written == "data";
  if (!data) reference.env = {{"PMDC_SCREENSHOT", dir.path("reference.png")}};
  // For a screenshot the key x is enough, because the picture is written without a request. For
  // motor data the save has to be asked for.
  ASSERT_EQ(run_to_end(dir.path(), reference, data ? "sreference.dat\n" : "x").code, 0);
  const std::string expected_tail = read_file(dir.path(data ? "reference.dat" : "reference.png"));

  // The earlier line shows what happened to the log: it is lost if the file is truncated, replaced
  // or written from the start.
  const std::string log = dir.file("run.log", "EARLIER\n");
  // As /dev/stdout is, but where a regressed program run as root could only
  // replace a link of the test's own.
  ASSERT_EQ(::symlink("/proc/self/fd/1", dir.path("stdout").c_str()), 0);
  Launch launch;
  launch.args = {DEMO_FILE};
  launch.out = Stream::appended_file;
  launch.out_file = log;
  if (!c.screenshot.empty()) launch.env = {{"PMDC_SCREENSHOT", c.screenshot}};
  // Without a save name the run is ended by x, and the screenshot variable alone produces the
  // output.
  const std::string input = c.save_name.empty() ? "x" : "s" + c.save_name + "\n";
  EXPECT_EQ(run_to_end(dir.path(), launch, input).code, 0);
  const std::string logged = read_file(log);
  // 8 is the length of "EARLIER\n". The old line and the instructions have to stand first, in that
  // order.
  EXPECT_EQ(logged.substr(0, 8 + INSTRUCTIONS.size()), "EARLIER\n" + INSTRUCTIONS);
  // An assertion that stops the test, because the unsigned subtraction below would wrap on a
  // shorter log and substr would throw.
  ASSERT_GE(logged.size(), expected_tail.size());
  EXPECT_EQ(logged.substr(logged.size() - expected_tail.size()), expected_tail);
}

// On Linux, opening /proc/self/fd/1 opens the file behind it anew, with an offset of its own. A
// plain open for writing would start at the top of the log, and one that truncates would empty it.
INSTANTIATE_TEST_SUITE_P(
    Faults, DescriptorAlias,
    ::testing::Values(AliasCase{"save_to_a_link_like_dev_stdout", "stdout", "", "data"},
                      AliasCase{"save_to_dev_fd_1", "/dev/fd/1", "", "data"},
                      AliasCase{"save_to_proc_self_fd_1", "/proc/self/fd/1", "", "data"},
                      AliasCase{"screenshot_to_a_link_like_dev_stdout", "", "stdout", "png"},
                      AliasCase{"screenshot_to_proc_self_fd_1", "", "/proc/self/fd/1", "png"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pmdc::testing

namespace pmdc::testing {
namespace {

// The terminal preview asks the terminal what it can draw; on a slow link
// the answer comes after the question's wait, while the key is awaited.
TEST(TerminalAnswer, arriving_late_is_never_the_command_key) {
  TempDir dir;
  Launch plain;
  plain.args = {DEMO_FILE};
  plain.env = {{"PMDC_PRINTER", dir.path("reference.prn")}};
  // A run without a terminal gives the printout that the late answer must not disturb.
  ASSERT_EQ(run_to_end(dir.path(), plain, "p").code, 0);
  Launch launch;
  launch.args = {DEMO_FILE};
  launch.in = launch.out = Stream::terminal;
  launch.env = {{"PMDC_DISPLAY", "terminal"},
                {"PMDC_PRINTER", dir.path("printer.prn")},
                {"TERM", "xterm"},
                {"DISPLAY", ""},
                {"WAYLAND_DISPLAY", ""}};
  ProgramRun run(dir.path(), launch);
  // At this point the program awaits the key, so whatever is typed next arrives as a late answer
  // would.
  ASSERT_TRUE(run.wait_for([&] { return run.blocked_in(KEY_WAIT); }));
  // This is the form of a terminal's reply to a device attributes request. If its first byte were
  // taken as an escape key, the run would end without a printout and the p below would come too
  // late.
  run.type("\x1b[?62;4c");
  run.type("p");
  EXPECT_EQ(run.finish().code, 0);
  EXPECT_FALSE(read_file(dir.path("reference.prn")).empty());
  EXPECT_EQ(read_file(dir.path("printer.prn")), read_file(dir.path("reference.prn")));
}

}  // namespace
}  // namespace pmdc::testing

namespace pmdc::testing {
namespace {

// --- Outside text in messages ----------------------------------------------------

// A name that would retitle the terminal and clear it if it reached it raw.
const std::string EVIL = "evil\x1b]0;PWNED\a\x1b[2J";
// Each control byte becomes a backslash, an x and two capital hex digits, so the bell shows as
// \x07. The printable characters between them stay as they are.
const std::string EVIL_SHOWN = "evil\\x1B]0;PWNED\\x07\\x1B[2J";

struct ShownCase {
  const char* name;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;
  std::string input;
  std::string message;  // where the name is, in its escaped form
};

void PrintTo(const ShownCase& c, std::ostream* os) {
  *os << c.name;
}

class OutsideText : public ::testing::TestWithParam<ShownCase> {};

TEST_P(OutsideText, reaches_the_terminal_escaped) {
  const ShownCase& c = GetParam();
  TempDir dir;
  Launch launch;
  launch.args = c.args;
  launch.env = c.env;
  const Ended ended = run_to_end(dir.path(), launch, c.input);
  // Some messages belong to the dialogue on standard output and others go to standard error.
  // Joining the two lets one set of checks serve all the cases.
  const std::string said = ended.out + ended.err;
  EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;
  // A bell alone is no failure, because the program's own messages start with one. Only the bell
  // that belongs to the name is looked for.
  EXPECT_EQ(said.find("PWNED\a"), std::string::npos) << said;
  EXPECT_NE(said.find(c.message), std::string::npos) << said;
}

// The save and screenshot cases use the name as a directory that does not exist, which makes the
// write fail and brings the name into a message.
INSTANTIATE_TEST_SUITE_P(
    Faults, OutsideText,
    ::testing::Values(
        ShownCase{
            "data_file", {EVIL}, {}, "", "Unable to find motor data file " + EVIL_SHOWN + "."},
        ShownCase{"unknown_option", {"--" + EVIL}, {}, "", "unknown option --" + EVIL_SHOWN + " ("},
        ShownCase{"option_after_the_file",
                  {DEMO_FILE, "--" + EVIL},
                  {},
                  "x",
                  "warning: --" + EVIL_SHOWN + " comes after"},
        ShownCase{"at_value", {"--at", EVIL, DEMO_FILE}, {}, "", "--at " + EVIL_SHOWN + ": a load"},
        ShownCase{"option_after_the_motors",
                  {"--compare", DEMO_FILE, "--" + EVIL},
                  {},
                  "",
                  "--" + EVIL_SHOWN + " comes after the motor files"},
        ShownCase{"at_number",
                  {"--at", "current=" + EVIL, DEMO_FILE},
                  {},
                  "",
                  "--at current=" + EVIL_SHOWN + ": current must"},
        ShownCase{"csv_and_json_alike",
                  {"--csv", EVIL, "--json", EVIL, DEMO_FILE},
                  {},
                  "",
                  "name the same file " + EVIL_SHOWN},
        ShownCase{"save_name",
                  {DEMO_FILE},
                  {},
                  "s" + EVIL + "/motor.dat\n",
                  "Unable to create motor data file " + EVIL_SHOWN + "/motor.dat."},
        ShownCase{"screenshot_name",
                  {DEMO_FILE},
                  {{"PMDC_SCREENSHOT", EVIL + "/chart.png"}},
                  "x",
                  "Unable to write screenshot " + EVIL_SHOWN + "/chart.png: "}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pmdc::testing

namespace pmdc::testing {
namespace {

// --- Without /proc ------------------------------------------------------------

constexpr const char* UNSHARE = "/usr/bin/unshare";
#if defined(__SANITIZE_ADDRESS__)
// GCC defines this macro under AddressSanitizer, while Clang answers through __has_feature. The
// feature test has its own nested #if because a preprocessor that lacks __has_feature could not
// parse the call in a combined condition.
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif
#else
constexpr bool SANITIZED = false;
#endif
// In a mount namespace of its own, with an empty file system over /proc, as
// in a chroot that has none. A sanitized run reads its options and threads
// from /proc: there only the run's own descriptors (where a file without a
// name is named) are hidden.
const std::vector<std::string> HIDE_PROC = {"--mount",
                                            "--propagation",
                                            "private",
                                            "/bin/sh",
                                            "-c",
                                            SANITIZED
                                                ? "mount -t tmpfs none /proc/$$/fd && exec \"$@\""
                                                : "mount -t tmpfs none /proc && exec \"$@\"",
                                            "sh"};

bool proc_can_be_hidden() {
  TempDir dir;
  Launch probe;
  probe.program = UNSHARE;
  probe.args = HIDE_PROC;
  // In sh -c, the word after the script becomes $0 and the rest become "$@", so the command
  // appended here is what the script executes once /proc is covered. It succeeds only if the
  // descriptor entry is really gone.
  probe.args.insert(probe.args.end(), {"/bin/sh", "-c", "! test -e /proc/self/fd/0"});
  // Code 0 needs every step to work: the namespace, the mount and the missing entry. A failure of
  // any of them leads to a skip and not to a failed test.
  return exists(UNSHARE) && run_to_end(dir.path(), probe, "").code == 0;
}

TEST(WithoutProc, the_save_the_results_and_the_screenshot_are_written) {
  if (!proc_can_be_hidden()) {
    GTEST_SKIP() << "no mount namespace can be made here (unshare --mount needs root or user "
                    "namespaces), so /proc cannot be hidden from the run";
  }
  // Two directories let both runs use the same relative names, so their arguments are identical
  // and the files can be compared name by name.
  TempDir with, without;
  Launch reference;
  reference.args = {"--csv", "r.csv", "--json", "r.json", DEMO_FILE};
  reference.env = {{"PMDC_SCREENSHOT", "chart.png"}};
  ASSERT_EQ(run_to_end(with.path(), reference, "sm.dat\n").code, 0);

  Launch launch = reference;
  launch.program = UNSHARE;
  launch.args = HIDE_PROC;
  // The full line is unshare, its options, the shell with its script, then the program and the
  // reference arguments. The script uses exec, so the program takes the shell's place and its exit
  // code is the one checked.
  launch.args.push_back(program_path());
  launch.args.insert(launch.args.end(), reference.args.begin(), reference.args.end());
  const Ended ended = run_to_end(without.path(), launch, "sm.dat\n");
  EXPECT_EQ(ended.code, 0) << ended.out << ended.err;
  for (const char* name : {"m.dat", "r.csv", "r.json", "chart.png"}) {
    EXPECT_EQ(read_file(without.path(name)), read_file(with.path(name))) << name;
  }
  // Four is the number of names compared above. It rules out a temporary file, and also the case
  // where a file is missing from both directories and reads as equal.
  EXPECT_EQ(names_in(without.path()).size(), 4u) << "a temporary file left behind";
}

}  // namespace
}  // namespace pmdc::testing

namespace pmdc::testing {
namespace {

// --- A chart nobody can see -------------------------------------------------------

const std::string UNSEEN =
    "pmdc: the chart cannot be shown here (no window, and no terminal to draw it in); a key is "
    "awaited: P prints the chart, S saves the motor data, any other key ends\n";

struct UnseenCase {
  const char* name;
  Stream in;
  std::string keys;
  std::string err;  // on standard error besides the transcript
};

void PrintTo(const UnseenCase& c, std::ostream* os) {
  *os << c.name;
}

class UnseenChart : public ::testing::TestWithParam<UnseenCase> {};

// Output to a pipe (a tee), no display server: whoever types is told once
// what is awaited; a script that pipes its keys is not.
TEST_P(UnseenChart, is_said_once_where_someone_types_the_key) {
  const UnseenCase& c = GetParam();
  TempDir dir;
  Launch launch;
  launch.args = {DEMO_FILE};
  launch.in = c.in;
  launch.env = {{"PMDC_DISPLAY", "auto"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
  // Copied before the one change, so the two runs differ only in PMDC_DISPLAY and any difference
  // in output comes from that.
  Launch plain = launch;
  plain.env["PMDC_DISPLAY"] = "none";
  const auto run_with = [&](const Launch& l, const std::string& folder) {
    // Each run has its own directory, so the m.dat saved by the first is not already there when
    // the second saves its own.
    std::filesystem::create_directory(dir.path(folder));
    ProgramRun run(dir.path(folder), l);
    // The keys are typed only once they are awaited, so the program cannot find them ready before
    // it has decided whether to give the notice.
    EXPECT_TRUE(run.wait_for([&] { return run.blocked_in(KEY_WAIT); }));
    run.type(c.keys);
    return run.finish();
  };
  const Ended reference = run_with(plain, "none");
  const Ended ended = run_with(launch, "auto");
  EXPECT_EQ(ended.code, 0);
  EXPECT_EQ(ended.out, reference.out);
  // With the display turned off on purpose nothing is said, so whatever the other run writes to
  // standard error is the notice alone.
  EXPECT_EQ(reference.err, "");
  EXPECT_EQ(ended.err, c.err);
}

// The save case types several more characters after its key, which shows that the notice is not
// repeated for each of them.
INSTANTIATE_TEST_SUITE_P(Faults, UnseenChart,
                         ::testing::Values(UnseenCase{"a_key_from_the_terminal", Stream::terminal,
                                                      "x", UNSEEN},
                                           UnseenCase{"a_name_saved_from_the_terminal",
                                                      Stream::terminal, "sm.dat\n", UNSEEN},
                                           UnseenCase{"keys_from_a_pipe", Stream::pipe, "x", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pmdc::testing

namespace pmdc::testing {
namespace {

// --- Outputs compared by the file ----------------------------------------------

// A name for the run's own standard output is standard output: the
// dialogue then goes to standard error, as with "-".
TEST(OwnStandardOutput, named_by_a_path_is_standard_output) {
  TempDir dir;
  Launch dash;
  dash.args = {"--csv", "-", "--no-chart", DEMO_FILE};
  const Ended reference = run_to_end(dir.path(), dash, "");
  ASSERT_EQ(reference.code, 0);
  // Makes sure the reference really holds the table; the paths below are measured against it, and
  // two empty outputs would agree as well.
  ASSERT_EQ(reference.out.rfind("current_A,", 0), 0u) << reference.out;
  for (const char* name : {"/dev/stdout", "/proc/self/fd/1", "/dev/fd/1"}) {
    SCOPED_TRACE(name);
    Launch launch = dash;
    // Element 1 is the "-" after --csv, so only the name of the destination changes.
    launch.args[1] = name;
    const Ended ended = run_to_end(dir.path(), launch, "");
    EXPECT_EQ(ended.code, 0);
    EXPECT_EQ(ended.out, reference.out);
    EXPECT_EQ(ended.err, reference.err);
    // Now the report wants standard output too. The path has to count as a second claim on it, and
    // the run is refused with code 2 just as it would be for "-".
    launch.args = {"--csv", name, "--report", DEMO_FILE};
    const Ended two = run_to_end(dir.path(), launch, "");
    EXPECT_EQ(two.code, 2);
    EXPECT_EQ(two.err,
              "pmdc: standard output can take only one of --report/--at, --csv - and --json -; "
              "write the others to files\n");
  }
}

TEST(OutputsByTheFile, a_screenshot_never_replaces_the_motor_data_file_or_a_result) {
  TempDir dir;
  // Works on a copy, so a run that wrongly replaced its data file would not damage the shared
  // example.
  const std::string data = dir.file("motor.dat", read_file(DEMO_FILE));
  const struct {
    std::vector<std::string> args;
    std::string screenshot;
    std::string err;
  } cases[] = {
      {{data}, "motor.dat", "pmdc: PMDC_SCREENSHOT motor.dat: that is the motor data file\n"},
      {{data},
       "./sub/../motor.dat",
       "pmdc: PMDC_SCREENSHOT ./sub/../motor.dat: that is the motor data file\n"},
      {{"--csv", "r.csv", data},
       "./r.csv",
       "pmdc: PMDC_SCREENSHOT ./r.csv: --csv names the same file\n"},
  };
  // The name ./sub/../motor.dat can be resolved only if sub exists. With it in place, three
  // different spellings lead to files the run already uses, which comparing the names as text
  // would miss.
  std::filesystem::create_directory(dir.path("sub"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screenshot);
    Launch launch;
    launch.args = c.args;
    launch.env = {{"PMDC_SCREENSHOT", c.screenshot}};
    // The x is offered but not needed, since the refusal comes before the dialogue starts.
    const Ended ended = run_to_end(dir.path(), launch, "x");
    EXPECT_EQ(ended.code, 2);
    EXPECT_EQ(ended.err, c.err);
    EXPECT_EQ(ended.out, "");  // nothing asked
    EXPECT_EQ(read_file(data), read_file(DEMO_FILE));
    // The refusal also precedes the creation of any result, so not even an empty r.csv may be
    // left.
    EXPECT_FALSE(exists(dir.path("r.csv")));
  }
}

}  // namespace
}  // namespace pmdc::testing
