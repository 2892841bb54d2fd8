// The built program (or another) started the way a hostile or unlucky user
// starts it: standard streams closed or full or on a terminal, limits set,
// signals ignored, and driven while it runs (keys typed, signals sent once
// it is blocked). Every test that runs a program goes through here.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pmdc::testing {

enum class Stream { pipe, closed, dev_full, terminal, appended_file };

struct Launch {
  std::vector<std::string> args;
  // Set on top of PMDC_DISPLAY=none; every other PMDC_ setting of the
  // caller's environment is left out, so the user's own cannot leak in.
  std::map<std::string, std::string> env;
  Stream in = Stream::pipe;
  Stream out = Stream::pipe;
  std::string out_file;               // for Stream::appended_file, as a shell's >> opens it
  std::string stdin_path;             // when set, standard input reads this file instead
  std::string program;                // empty: the built pmdc
  bool merge_err = false;             // standard error into out, in order with standard output
  std::optional<rlim_t> file_limit;   // RLIMIT_FSIZE, bytes
  std::optional<rlim_t> stack_limit;  // RLIMIT_STACK, bytes
  std::vector<int> ignored;           // signals ignored when the program starts
};

struct Ended {
  std::string out;  // standard output, or what the terminal received
  std::string err;
  int code = -1;   // exit code, or 128 + the signal that killed it
  int signal = 0;  // the signal that killed it, 0 when it exited
  bool timed_out = false;
};

// Far longer than any run takes, even under the sanitizers; a run still
// going then is killed and reported as timed out.
inline constexpr int PROGRAM_BOUND_SECONDS = 60;

class ProgramRun {
 public:
  ProgramRun(const std::string& directory, const Launch& launch);
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  // To the pipe or the terminal; output is read meanwhile, so a program
  // that answers before it has read everything cannot stall the writer.
  void type(const std::string& bytes);
  void close_input();
  // Reads output until the condition holds; false after one generous bound.
  bool wait_for(const std::function<bool()>& condition);
  bool wait_for_output(const std::string& text);
  // True while the program sleeps in the given system call.
  bool blocked_in(long syscall_number) const;
  void signal(int number) const;
  void hang_up();                          // closes the terminal's master side
  void close_output_reader();              // the reader of standard output goes away
  int terminal() const { return slave_; }  // the run's terminal, as seen from here
  const std::string& out() const { return ended_.out; }
  pid_t pid() const { return pid_; }
  Ended finish();  // input closed, output read to its end, the program reaped

 private:
  // Reads what came on standard output and error, waiting at most
  // timeout_ms, woken by `also` too when it is a descriptor; false when
  // nothing was ready in time.
  bool pump(int timeout_ms, int also = -1);
  int wait_exit(const std::chrono::steady_clock::time_point& deadline);  // the wait status
  void drain_terminal();

  pid_t pid_ = -1;
  int input_ = -1;   // our end of its standard input (pipe or terminal master)
  int output_ = -1;  // our end of its standard output
  int error_ = -1;
  int master_ = -1;
  int slave_ = -1;
  bool terminal_output_ = false;
  Ended ended_;
};

}  // namespace pmdc::testing
