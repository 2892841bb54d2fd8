#include "host/printer/printer_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/files/sigpipe_guard.h"
#include "host/signals/signals.h"
#include "host/signals/terminal_rescue.h"

namespace pmdc {
namespace {

// A command that ignores SIGTERM gets SIGKILL after this long.
constexpr int END_WAIT_TRIES = 100;
constexpr useconds_t END_WAIT_STEP_US = 10000;
constexpr int ROOM_WAIT_MS = 100;

Failure failure(const char* what, int error) {
  return Failure{std::string(what) + std::strerror(error) + "."};
}

std::string signal_name(int signal) {
  const char* text = ::strsignal(signal);
  return text ? text : "unknown signal";
}

// In the child between fork and exec: async-signal-safe calls only.
[[noreturn]] void run_child(int read_fd, int output_fd, const char* command) {
  ::setpgid(0, 0);
  if (read_fd == STDIN_FILENO) {
    ::fcntl(read_fd, F_SETFD, 0);
  } else {
    ::dup2(read_fd, STDIN_FILENO);
  }
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  ::sigaction(SIGPIPE, &standard, nullptr);
  if (output_fd >= 0) {
    ::dup2(output_fd, STDOUT_FILENO);
    ::dup2(output_fd, STDERR_FILENO);
  }
  ::execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
  ::_exit(127);
}

}  // namespace

PrinterCommand::~PrinterCommand() {
  end_now();
  if (fd_ >= 0) ::close(fd_);
}

Status PrinterCommand::start(const std::string& command, int output_fd) {
  // The command may write to the terminal too, after what the console wrote.
  terminal_rescue::send_held_output();
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return failure("could not be started: ", errno);
  const pid_t pid = ::fork();
  if (pid < 0) {
    const int error = errno;
    ::close(fds[0]);
    ::close(fds[1]);
    return failure("could not be started: ", error);
  }
  if (pid == 0) run_child(fds[0], output_fd, command.c_str());
  // Its own process group, so that ending the run ends everything the
  // command started; set on both sides, whichever runs first.
  ::setpgid(pid, pid);
  command_started(pid);
  // We keep a read end of our own: then a command that exits without
  // reading everything leaves the rest in the pipe, where we can see it,
  // instead of racing us to close the pipe before we have written.
  probe_ = fds[0];
  fd_ = fds[1];
  child_ = pid;
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  return {};
}

// The pipe is non-blocking so that a full pipe whose command has exited
// does not hang us: we wait for room, and look at the command meanwhile.
Status PrinterCommand::write(std::span<const std::uint8_t> bytes) {
  SigpipeIgnored guard;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n >= 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (errno == EINTR) {
      stop_if_signalled();
      continue;
    }
    if (errno == EPIPE && child_ == 0) return Failure{"exited before reading all of the printout."};
    if (errno != EAGAIN) return failure("could not be written: ", errno);
    if (child_ > 0 && reap(WNOHANG)) {
      // The command has gone; what it handed its input to may read on.
      if (Status ended = exit_status(); !ended) return ended;
      if (!others_read()) return Failure{"exited before reading all of the printout."};
    }
    wait_for_room();
  }
  return {};
}

Status PrinterCommand::finish() {
  Status closed;
  if (fd_ >= 0 && ::close(fd_) != 0 && errno != EINTR)
    closed = failure("could not be written: ", errno);
  fd_ = -1;
  reap(0);
  if (!closed) return closed;
  if (Status ended = exit_status(); !ended) return ended;
  // Bytes still in the pipe count as delivered only where a process the
  // command started holds the pipe and reads on.
  int unread = 0;
  if (probe_ >= 0 && ::ioctl(probe_, FIONREAD, &unread) == 0 && unread > 0 && !others_read()) {
    return Failure{"exited before reading all of the printout (" + std::to_string(unread) +
                   " bytes left unread)."};
  }
  close_probe();
  return {};
}

// True once the command has ended (status_ then holds how).
bool PrinterCommand::reap(int options) {
  if (child_ <= 0) return true;
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(child_, &status, options);
    if (r == child_) {
      status_ = status;
      child_ = 0;
      command_ended();
      return true;
    }
    if (r == 0) return false;
    if (errno == EINTR) {
      stop_if_signalled();
      continue;
    }
    child_ = 0;  // not ours to wait for any more; nothing to report
    command_ended();
    status_ = 0;
    return true;
  }
}

Status PrinterCommand::exit_status() const {
  if (WIFEXITED(status_) && WEXITSTATUS(status_) != 0) {
    return Failure{"exited with status " + std::to_string(WEXITSTATUS(status_)) + "."};
  }
  if (WIFSIGNALED(status_)) {
    return Failure{"was ended by signal " + std::to_string(WTERMSIG(status_)) + " (" +
                   signal_name(WTERMSIG(status_)) + ")."};
  }
  return {};
}

// After the command has exited: whether a process it started still holds
// the pipe's read end. A second write end, opened through the probe, sees
// that: with the probe closed, it reports an error only when no reader is
// left. Without /proc this cannot be told, and the bytes count as unread.
// The probe is closed either way.
bool PrinterCommand::others_read() {
  if (probe_ < 0) return true;
  const std::string path = "/proc/self/fd/" + std::to_string(probe_);
  const int second = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  close_probe();
  if (second < 0) return false;
  pollfd end{second, POLLOUT, 0};
  const bool read_on = ::poll(&end, 1, 0) >= 0 && (end.revents & POLLERR) == 0;
  ::close(second);
  return read_on;
}

void PrinterCommand::wait_for_room() const {
  pollfd room{fd_, POLLOUT, 0};
  ::poll(&room, 1, ROOM_WAIT_MS);
  stop_if_signalled();
}

void PrinterCommand::close_probe() {
  if (probe_ >= 0) ::close(probe_);
  probe_ = -1;
}

// The run ends while the command still runs: it and whatever it started
// are ended and reaped, so nothing is left behind waiting for a printout.
void PrinterCommand::end_now() {
  if (child_ <= 0) {
    close_probe();
    return;
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  ::kill(-child_, SIGTERM);
  ::kill(child_, SIGCONT);
  for (int tries = 0; tries < END_WAIT_TRIES; ++tries) {
    if (::waitpid(child_, nullptr, WNOHANG) == child_) {
      child_ = 0;
      break;
    }
    ::usleep(END_WAIT_STEP_US);
  }
  if (child_ > 0) {
    ::kill(-child_, SIGKILL);
    while (::waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
    }
    child_ = 0;
  }
  command_ended();
  close_probe();
}

}  // namespace pmdc
