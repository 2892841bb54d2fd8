#include "tests/support/program_launch.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <fstream>
#include <string_view>

#include "tests/support/paths.h"

namespace pmdc::testing {
namespace {

constexpr auto GENEROUS = std::chrono::seconds(PROGRAM_BOUND_SECONDS);
// Never more than the pipe takes at once, so a write that poll allowed cannot block.
constexpr std::size_t WRITE_CHUNK = PIPE_BUF;

// The environment of the child: the caller's without its PMDC_ settings,
// then PMDC_DISPLAY=none, then the run's own. A variable the run sets is
// left out of the caller's too: getenv finds the first of two entries, and
// package builds export SOURCE_DATE_EPOCH to every test.
std::vector<std::string> child_environment(const std::map<std::string, std::string>& extra) {
  std::map<std::string, std::string> env{{"PMDC_DISPLAY", "none"}};
  for (const auto& [name, value] : extra) env[name] = value;
  std::vector<std::string> entries;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    const std::string name(entry.substr(0, entry.find('=')));
    if (name.rfind("PMDC_", 0) != 0 && env.count(name) == 0) entries.emplace_back(*e);
  }
  for (const auto& [name, value] : env) {
    std::string entry = name;
    entry += '=';
    entry += value;
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Everything the child needs, made before the fork: between fork and exec
// a multithreaded parent's child may only make async-signal-safe calls.
struct Exec {
  std::vector<std::string> args;
  std::vector<std::string> env;
  std::vector<char*> argv;
  std::vector<char*> envp;
};

Exec prepare(const Launch& launch) {
  Exec exec;
  exec.args.push_back(launch.program.empty() ? program_path() : launch.program);
  exec.args.insert(exec.args.end(), launch.args.begin(), launch.args.end());
  exec.env = child_environment(launch.env);
  exec.argv = pointers(exec.args);
  exec.envp = pointers(exec.env);
  return exec;
}

void set_limit(int resource, const std::optional<rlim_t>& bytes) {
  if (!bytes) return;
  const rlimit limit{*bytes, *bytes};
  ::setrlimit(resource, &limit);
}

[[noreturn]] void start_child(const std::string& directory, const Launch& launch, const Exec& exec,
                              int in_read, int out_write, int err_write, int slave) {
  if (launch.in == Stream::terminal || launch.out == Stream::terminal) {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
  }
  const int full = ::open("/dev/full", O_WRONLY);
  const int appended = launch.out_file.empty()
                           ? -1
                           : ::open(launch.out_file.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0666);
  const int file_in =
      launch.stdin_path.empty() ? in_read : ::open(launch.stdin_path.c_str(), O_RDONLY);
  if (file_in < 0) ::_exit(126);
  const auto place = [&](Stream kind, int fd, int pipe_end) {
    if (kind == Stream::pipe) ::dup2(pipe_end, fd);
    if (kind == Stream::terminal) ::dup2(slave, fd);
    if (kind == Stream::dev_full) ::dup2(full, fd);
    if (kind == Stream::appended_file) ::dup2(appended, fd);
  };
  place(launch.in, 0, file_in);
  place(launch.out, 1, out_write);
  ::dup2(launch.merge_err ? 1 : err_write, 2);
  for (int fd = 3; fd < 1024; ++fd) ::close(fd);
  if (launch.in == Stream::closed) ::close(0);
  if (launch.out == Stream::closed) ::close(1);
  if (launch.out == Stream::closed && launch.merge_err) ::close(2);
  if (::chdir(directory.c_str()) != 0) ::_exit(126);
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  for (int number = 1; number < NSIG; ++number) ::sigaction(number, &standard, nullptr);
  for (const int number : launch.ignored) ::signal(number, SIG_IGN);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  set_limit(RLIMIT_FSIZE, launch.file_limit);
  set_limit(RLIMIT_STACK, launch.stack_limit);
  set_limit(RLIMIT_CORE, rlim_t{0});  // a run ended by SIGQUIT leaves no core behind
  ::execve(exec.argv[0], exec.argv.data(), exec.envp.data());
  ::_exit(127);
}

}  // namespace

ProgramRun::ProgramRun(const std::string& directory, const Launch& launch) {
  // A program that stops reading must not end the test with SIGPIPE.
  ::signal(SIGPIPE, SIG_IGN);
  const Exec exec = prepare(launch);
  int in[2], out[2], err[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) return;
  if (launch.in == Stream::terminal || launch.out == Stream::terminal) {
    if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
  }
  pid_ = ::fork();
  if (pid_ == 0) start_child(directory, launch, exec, in[0], out[1], err[1], slave_);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  input_ = launch.in == Stream::terminal ? master_ : in[1];
  if (launch.in == Stream::terminal) ::close(in[1]);
  terminal_output_ = launch.out == Stream::terminal;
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
  const auto deadline = std::chrono::steady_clock::now() + GENEROUS;
  std::size_t written = 0;
  while (input_ >= 0 && written < bytes.size() && std::chrono::steady_clock::now() <= deadline) {
    pollfd ready{input_, POLLOUT, 0};
    if (::poll(&ready, 1, 0) <= 0 || !(ready.revents & (POLLOUT | POLLERR | POLLHUP))) {
      pump(10);
      continue;
    }
    const std::size_t size = std::min(WRITE_CHUNK, bytes.size() - written);
    const ssize_t put = ::write(input_, bytes.data() + written, size);
    if (put < 0) return;  // the program is gone or closed its input
    written += static_cast<std::size_t>(put);
    pump(0);
  }
}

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

bool ProgramRun::pump(int timeout_ms, int also) {
  pollfd fds[3] = {{output_, POLLIN, 0}, {error_, POLLIN, 0}, {also, POLLIN, 0}};
  if (::poll(fds, 3, timeout_ms) <= 0) return false;
  for (int i = 0; i < 2; ++i) {
    if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    char chunk[4096];
    const ssize_t got = ::read(fds[i].fd, chunk, sizeof chunk);
    int& fd = i == 0 ? output_ : error_;
    if (got <= 0) {
      ::close(fd);
      fd = -1;
    } else {
      (i == 0 ? ended_.out : ended_.err).append(chunk, static_cast<std::size_t>(got));
    }
  }
  return true;
}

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

// Woken by the program's end as well as by its output: without a process
// descriptor (a kernel before 5.3) the wait looks again every 10 ms.
int ProgramRun::wait_exit(const std::chrono::steady_clock::time_point& deadline) {
#if defined(SYS_pidfd_open)
  const int ended = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
#else
  const int ended = -1;
#endif
  int status = 0;
  for (;;) {
    if (::waitpid(pid_, &status, WNOHANG) == pid_) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ended_.timed_out = true;
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    pump(ended >= 0 ? 100 : 10, ended);
  }
  if (ended >= 0) ::close(ended);
  pid_ = -1;
  return status;
}

// A terminal whose side the test holds open never ends. A mark written to
// it now comes out behind everything the program wrote, so once the mark
// is read, so is the rest; a terminal whose output is stopped never shows
// it, and is read until it stays quiet instead.
void ProgramRun::drain_terminal() {
  static constexpr std::string_view MARK = "<pmdc-test-end-of-output>";
  const std::size_t from = ended_.out.size();
  if (slave_ >= 0 &&
      ::write(slave_, MARK.data(), MARK.size()) == static_cast<ssize_t>(MARK.size())) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (output_ >= 0 && std::chrono::steady_clock::now() < deadline) {
      const std::size_t at = ended_.out.find(MARK, from);
      if (at != std::string::npos) {
        ended_.out.erase(at, MARK.size());
        return;
      }
      pump(100);
    }
  }
  for (int rounds = 0; rounds < 1000 && output_ >= 0; ++rounds)
    if (!pump(10)) break;
}

Ended ProgramRun::finish() {
  close_input();
  const int status = wait_exit(std::chrono::steady_clock::now() + GENEROUS);
  // What it wrote last is still in the pipes, read to their end (a
  // terminal's master may say EIO instead of EOF).
  if (terminal_output_) drain_terminal();
  for (int rounds = 0; rounds < 1000; ++rounds) {
    if (error_ < 0 && (output_ < 0 || terminal_output_)) break;
    pump(10);
  }
  ended_.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  ended_.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return ended_;
}

}  // namespace pmdc::testing
