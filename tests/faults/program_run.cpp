/*
 * Runs the program in a child process whose standard streams are pipes, a pseudo-terminal or
 * files, and collects what it writes. The constructor forks, and the child side rebuilds a known
 * environment before exec. Output moves into ended_ only while pump runs, which the waiting calls
 * and finish do repeatedly. finish reaps the child and clears pid_; a run dropped before that is
 * killed by the destructor.
 */
#include "program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>

#include "tests/support/paths.h"

namespace pmdc::testing {
namespace {

// Each wait gets its own 30 seconds; the limit is not shared across a run.
constexpr auto GENEROUS = std::chrono::seconds(30);

[[noreturn]] void start_child(const std::string& directory, const Launch& launch, int in_read,
                              int out_write, int err_write, int slave) {
  // Only a session leader without a terminal can take one as its controlling terminal, hence
  // setsid before TIOCSCTTY.
  if (launch.in == Stream::terminal || launch.out == Stream::terminal) {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
  }
  const int full = ::open("/dev/full", O_WRONLY);
  const int appended = launch.out_file.empty()
                           ? -1
                           : ::open(launch.out_file.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0666);
  const auto place = [&](Stream kind, int fd, int pipe_end) {
    if (kind == Stream::pipe) ::dup2(pipe_end, fd);
    if (kind == Stream::terminal) ::dup2(slave, fd);
    if (kind == Stream::dev_full) ::dup2(full, fd);
    if (kind == Stream::appended_file) ::dup2(appended, fd);
  };
  place(launch.in, 0, in_read);
  place(launch.out, 1, out_write);
  ::dup2(err_write, 2);
  // Runs after the dup2 calls, which need these descriptors. A leftover write end of the child's
  // own input pipe would keep it from ever seeing end of input.
  for (int fd = 3; fd < 1024; ++fd) ::close(fd);
  if (launch.in == Stream::closed) ::close(0);
  if (launch.out == Stream::closed) ::close(1);
  // The append file is already open, so a relative out_file resolves against the test's directory,
  // not this one.
  if (::chdir(directory.c_str()) != 0) ::_exit(126);
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  // Ignored signals stay ignored across exec, and the constructor ignores SIGPIPE in the parent,
  // so defaults are restored before launch.ignored is applied.
  for (int number = 1; number < NSIG; ++number) ::sigaction(number, &standard, nullptr);
  for (const int number : launch.ignored) ::signal(number, SIG_IGN);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (launch.file_limit) {
    const rlimit limit{*launch.file_limit, *launch.file_limit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  if (launch.stack_limit) {
    const rlimit limit{*launch.stack_limit, *launch.stack_limit};
    ::setrlimit(RLIMIT_STACK, &limit);
  }
  ::unsetenv("PMDC_SCREENSHOT");
  ::setenv("PMDC_DISPLAY", "none", 1);
  // Applied last, so a test can override the PMDC_DISPLAY default set above.
  for (const auto& [name, value] : launch.env) ::setenv(name.c_str(), value.c_str(), 1);
  const std::string exe = program_path();
  std::vector<char*> argv{const_cast<char*>(exe.c_str())};
  for (const std::string& a : launch.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ::execv(exe.c_str(), argv.data());
  ::_exit(127);
}

}  // namespace

ProgramRun::ProgramRun(const std::string& directory, const Launch& launch) {
  ::signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) return;
  if (launch.in == Stream::terminal || launch.out == Stream::terminal) {
    if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
  }
  pid_ = ::fork();
  if (pid_ == 0) start_child(directory, launch, in[0], out[1], err[1], slave_);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  // With terminal input, input_ and master_ are the same descriptor; the closing code compares
  // them to avoid closing it twice.
  input_ = launch.in == Stream::terminal ? master_ : in[1];
  if (launch.in == Stream::terminal) ::close(in[1]);
  terminal_output_ = launch.out == Stream::terminal;
  // The duplicate lets output be closed on its own while master_ still carries the typing.
  output_ = terminal_output_ ? ::dup(master_) : out[0];
  if (launch.out == Stream::terminal) ::close(out[0]);
  error_ = err[0];
}

ProgramRun::~ProgramRun() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  for (const int fd : {input_, output_, error_, slave_}) {
    if (fd >= 0) ::close(fd);
  }
  if (master_ >= 0 && master_ != input_) ::close(master_);
}

void ProgramRun::type(const std::string& bytes) {
  if (input_ >= 0) (void)!::write(input_, bytes.data(), bytes.size());
}

// Does nothing for terminal input, because closing the master would hang up the terminal rather
// than just end the input.
void ProgramRun::close_input() {
  if (input_ >= 0 && input_ != master_) ::close(input_);
  if (input_ != master_) input_ = -1;
}

void ProgramRun::hang_up() {
  // The last descriptor of the master side closed hangs the terminal up.
  if (terminal_output_ && output_ >= 0) ::close(output_);
  if (terminal_output_) output_ = -1;
  if (master_ >= 0) ::close(master_);
  if (input_ == master_) input_ = -1;
  master_ = -1;
}

void ProgramRun::close_output_reader() {
  if (output_ >= 0) ::close(output_);
  output_ = -1;
}

// Makes one poll and at most one 4096-byte read per stream. poll skips negative descriptors, so a
// closed stream needs no special case.
void ProgramRun::pump(int timeout_ms) {
  pollfd fds[2] = {{output_, POLLIN, 0}, {error_, POLLIN, 0}};
  if (::poll(fds, 2, timeout_ms) <= 0) return;
  for (int i = 0; i < 2; ++i) {
    if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    char chunk[4096];
    const ssize_t got = ::read(fds[i].fd, chunk, sizeof chunk);
    int& fd = i == 0 ? output_ : error_;
    // End of file and a read error both retire the stream.
    if (got <= 0) {
      ::close(fd);
      fd = -1;
    } else {
      (i == 0 ? ended_.out : ended_.err).append(chunk, static_cast<std::size_t>(got));
    }
  }
}

// Tests the condition before pumping, so output already collected succeeds at once.
bool ProgramRun::wait_for(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + GENEROUS;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    pump(10);
  }
  return true;
}

bool ProgramRun::wait_for_output(const std::string& text) {
  return wait_for([&] { return ended_.out.find(text) != std::string::npos; });
}

bool ProgramRun::blocked_in(long syscall_number) const {
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The process name may itself contain a parenthesis, so the last one is taken: in "42 (a) b) S
  // 1" the state S stands two characters after it.
  const std::size_t after_name = line.rfind(')');
  if (after_name == std::string::npos || line.compare(after_name + 2, 1, "S") != 0) return false;
  std::ifstream current("/proc/" + std::to_string(pid_) + "/syscall");
  long number = -1;
  current >> number;
  return number == syscall_number;
}

void ProgramRun::signal(int number) const {
  ::kill(pid_, number);
}

Ended ProgramRun::finish() {
  close_input();
  const auto deadline = std::chrono::steady_clock::now() + GENEROUS;
  int status = 0;
  for (;;) {
    // Draining between checks keeps a child with much output from blocking on a full pipe and
    // never exiting.
    pump(10);
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ended_.timed_out = true;
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
  }
  pid_ = -1;
  // What it wrote last is still in the pipes (a terminal's master may say EIO instead of EOF).
  for (int rounds = 0; rounds < 1000 && (output_ >= 0 || error_ >= 0); ++rounds) pump(10);
  // A signal death follows the shell convention: SIGKILL, 9, gives 137, as after a timeout that
  // had to kill the child.
  ended_.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return ended_;
}

}  // namespace pmdc::testing
