// The built program on a pipe that closes early, as a script would feed it:
// it ends by itself, in bounded time, with the code its stage calls for.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

struct Case {
  const char* name;
  const char* data_file;  // nullptr: no argument
  const char* stdin_bytes;
  // The program's expected exit status. Running out of input at the command key is the one case
  // here that counts as a normal end, with 0.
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

// Exit code of the child, or -1 when it had to be killed after the limit.
int run_bounded(const std::vector<std::string>& argv, const std::string& stdin_path,
                const std::string& dir) {
  // The child only sets up its descriptors, directory and environment before it turns into the
  // program; the parent watches it.
  const pid_t pid = fork();
  if (pid == 0) {
    // Opened before the chdir below, so a relative path would still be resolved against the test's
    // own directory.
    const int in = open(stdin_path.c_str(), O_RDONLY);
    const int out = open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0 ||
        chdir(dir.c_str()) != 0) {
      // _exit skips the exit handlers inherited from the test process. No case expects 127, so a
      // failed setup shows up as a wrong code.
      _exit(127);
    }
    // execv wants a null-terminated array of pointers. These point into argv's strings, which stay
    // alive until the process image is replaced.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    setenv("PMDC_DISPLAY", "none", 1);
    setenv("PMDC_PRINTER", (dir + "/printout.prn").c_str(), 1);
    execv(args[0], args.data());
    _exit(127);
  }
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int status = 0;
  // With WNOHANG, waitpid gives 0 while the child still runs and its pid once it has ended, which
  // leaves the loop with status filled in.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > limit) {
      kill(pid, SIGKILL);
      // The killed child is still waited for, so that it does not stay behind as a zombie.
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Death by a signal gives -2, which differs both from the time-out's -1 and from the expected
  // codes.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

class BinaryEndOfInput : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { ASSERT_FALSE(temp_.path().empty()); }
  pmdc::testing::TempDir temp_;
  // Must stay declared after temp_, because members are initialised in declaration order.
  const std::filesystem::path dir_{temp_.path()};
};

TEST_P(BinaryEndOfInput, program_ends_by_itself_with_the_stage_code) {
  const char* binary_dir = std::getenv("PMDC_BINARY_DIR");
  ASSERT_NE(binary_dir, nullptr);
  const std::string binary = std::string(binary_dir) + "/pmdc";
  ASSERT_TRUE(std::filesystem::exists(binary)) << binary;

  const Case& c = GetParam();
  std::vector<std::string> argv = {binary};
  if (c.data_file) {
    // The unnamed stream is closed at the end of the statement, so the bytes are on disk before
    // the child starts. Binary mode keeps each \r\n as written.
    std::ofstream(dir_ / "motor.dat", std::ios::binary) << c.data_file;
    argv.push_back((dir_ / "motor.dat").string());
  }
  std::ofstream(dir_ / "stdin.txt", std::ios::binary) << c.stdin_bytes;

  const int code = run_bounded(argv, (dir_ / "stdin.txt").string(), dir_.string());
  EXPECT_NE(code, -1) << "still running after 20 s: killed";
  EXPECT_EQ(code, c.exit_code);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "printout.prn"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "Quenvali.Dat"));
}

INSTANTIATE_TEST_SUITE_P(Pipes, BinaryEndOfInput, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
