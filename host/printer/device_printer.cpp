// The printer on this machine: a file or device appended to, or a command
// fed through a pipe. Nothing is opened until a byte must go out, and a
// failing destination only ever costs the printout, never the run.
#include "host/printer/device_printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "common/shown_text.h"
#include "host/files/sigpipe_guard.h"
#include "host/program_stop.h"
#include "host/signals/signals.h"

namespace pmdc {

namespace {

// A whole Epson printout (38,828 bytes) fits, so it leaves in one write
// where the destination takes it; a command is written as it reads.
constexpr std::size_t BUFFER_BYTES = 65536;
// A command that ignores SIGTERM gets SIGKILL after this long.
constexpr int END_WAIT_TRIES = 100;
constexpr useconds_t END_WAIT_STEP_US = 10000;
constexpr std::size_t OUTPUT_SHOWN = 64 * 1024;

std::string reason(int error) {
  return std::strerror(error);
}

// Writes all of data; the errno of the first failure, or 0.
int write_all(int fd, const std::uint8_t* data, std::size_t size) {
  SigpipeIgnored guard;
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno != EINTR) return errno;
      stop_if_signalled();
      continue;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

class DevicePrinter final : public Printer {
 public:
  DevicePrinter(std::string destination, bool collect_output)
      : destination_(std::move(destination)), collect_output_(collect_output) {
    if (!destination_.empty() && destination_.front() == '|') {
      command_ = destination_.substr(1);
      is_command_ = true;
    }
  }

  ~DevicePrinter() override {
    // The run may end by a stop before main flushes: what was printed still
    // goes out, unless a signal ends the run, which ends the command too.
    try {
      if (arrived_signal() == 0) finish();
    } catch (const ProgramStop&) {
    }
    end_command();
    if (fd_ >= 0) ::close(fd_);
    if (output_fd_ >= 0) ::close(output_fd_);
  }
  DevicePrinter(const DevicePrinter&) = delete;
  DevicePrinter& operator=(const DevicePrinter&) = delete;

  void write(std::span<const std::uint8_t> bytes) override {
    if (failure_ || bytes.empty()) return;
    if (fd_ < 0 && !open()) return;
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    if (buffer_.size() >= BUFFER_BYTES) drain();
  }

  void write_document(std::span<const std::uint8_t> document) override {
    drain();
    if (failure_ || document.empty()) return;
    if (fd_ < 0 && !open()) return;
    if (is_command_) {
      write(document);
      drain();
      return;
    }
    append_whole(document);
  }

  void flush() override { finish(); }

  void abandon(const std::string& why) override { fail(why); }

  Status status() const override {
    if (failure_) return Failure{*failure_};
    return {};
  }

  std::optional<std::string> delivery() const override {
    if (sent_ == 0) return std::nullopt;
    const std::string where =
        is_command_ ? "the command \"" + printable(command_) + "\"" : printable(destination_);
    return std::to_string(sent_) + " bytes to " + where;
  }

  std::string command_output() const override { return read_output(); }

 private:
  std::string name() const {
    return is_command_ ? "Printer command \"" + printable(command_) + "\""
                       : "Printer \"" + printable(destination_) + "\"";
  }

  void fail(const std::string& what) {
    if (!failure_) failure_ = name() + " " + what;
    buffer_.clear();
  }

  bool open() { return is_command_ ? start_command() : open_path(); }

  bool open_path() {
    // O_APPEND: earlier printouts in the file stay; a device takes the bytes as they are.
    const int fd =
        ::open(destination_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
      // A FIFO with no reader blocks the open until a signal ends the wait.
      if (errno == EINTR) stop_if_signalled();
      fail("could not be opened: " + reason(errno) + ".");
      return false;
    }
    fd_ = fd;
    return true;
  }

  bool start_command() {
    if (command_.find_first_not_of(" \t") == std::string::npos) {
      fail("is empty: nothing to print to.");
      return false;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
      fail("could not be started: " + reason(errno) + ".");
      return false;
    }
    if (collect_output_ && output_fd_ < 0) output_fd_ = ::memfd_create("pmdc-printer", MFD_CLOEXEC);
    const pid_t pid = ::fork();
    if (pid < 0) {
      const int error = errno;
      ::close(fds[0]);
      ::close(fds[1]);
      fail("could not be started: " + reason(error) + ".");
      return false;
    }
    if (pid == 0) run_child(fds[0]);
    // Its own process group, so that ending the run ends everything the
    // command started; set on both sides, whichever runs first.
    ::setpgid(pid, pid);
    // We keep a read end of our own: then a command that exits without
    // reading everything leaves the rest in the pipe, where we can see it,
    // instead of racing us to close the pipe before we have written.
    probe_fd_ = fds[0];
    fd_ = fds[1];
    child_ = pid;
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    return true;
  }

  // In the child between fork and exec: async-signal-safe calls only.
  [[noreturn]] void run_child(int read_fd) {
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
    if (output_fd_ >= 0) {
      ::dup2(output_fd_, STDOUT_FILENO);
      ::dup2(output_fd_, STDERR_FILENO);
    }
    ::execl("/bin/sh", "sh", "-c", command_.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }

  // A regular file that takes only part of the document (disk full, file
  // too large) is cut back to where it was: the earlier printouts stay
  // readable and no half a document follows them.
  void append_whole(std::span<const std::uint8_t> document) {
    struct stat before {};
    const bool regular = ::fstat(fd_, &before) == 0 && S_ISREG(before.st_mode);
    const int error = write_all(fd_, document.data(), document.size());
    if (error == 0) {
      sent_ += document.size();
      return;
    }
    const bool cut_back = regular && ::ftruncate(fd_, before.st_size) == 0;
    const char* left = !regular   ? "; the rest of the printout was dropped."
                       : cut_back ? "; the printout was dropped."
                                  : "; part of the printout was left in the file.";
    fail("could not be written: " + reason(error) + left);
  }

  void drain() {
    if (buffer_.empty() || fd_ < 0) return;
    const int error =
        is_command_ ? drain_to_command() : write_all(fd_, buffer_.data(), buffer_.size());
    if (error == 0 && !failure_) sent_ += buffer_.size();
    buffer_.clear();
    if (error != 0)
      fail("could not be written: " + reason(error) + "; the rest of the printout was dropped.");
  }

  // The pipe is non-blocking so that a full pipe whose command has exited
  // does not hang us: we wait for room, and look at the command meanwhile.
  int drain_to_command() {
    SigpipeIgnored guard;
    std::size_t done = 0;
    while (done < buffer_.size()) {
      const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
      if (n >= 0) {
        done += static_cast<std::size_t>(n);
        continue;
      }
      if (errno == EINTR) {
        stop_if_signalled();
        continue;
      }
      if (errno != EAGAIN) return errno;
      if (reap(WNOHANG)) {
        report_exit();
        if (!failure_) fail("exited before reading all of the printout.");
        return 0;
      }
      wait_for_room();
    }
    return 0;
  }

  void wait_for_room() const {
    pollfd room{fd_, POLLOUT, 0};
    ::poll(&room, 1, 100);
    stop_if_signalled();
  }

  // True once the command has ended (status_ then holds how).
  bool reap(int options) {
    if (child_ <= 0) return true;
    for (;;) {
      int status = 0;
      const pid_t r = ::waitpid(child_, &status, options);
      if (r == child_) {
        status_ = status;
        child_ = 0;
        return true;
      }
      if (r == 0) return false;
      if (errno == EINTR) {
        stop_if_signalled();
        continue;
      }
      child_ = 0;  // not ours to wait for any more; nothing to report
      status_ = 0;
      return true;
    }
  }

  void report_exit() {
    if (WIFEXITED(status_) && WEXITSTATUS(status_) != 0) {
      fail("exited with status " + std::to_string(WEXITSTATUS(status_)) + ".");
    } else if (WIFSIGNALED(status_)) {
      fail("was ended by signal " + std::to_string(WTERMSIG(status_)) + " (" +
           reason_signal(WTERMSIG(status_)) + ").");
    }
  }

  // The run ends while the command still runs: it and whatever it started
  // are ended and reaped, so nothing is left behind waiting for a printout.
  void end_command() {
    if (child_ <= 0) return;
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
    if (probe_fd_ >= 0) ::close(probe_fd_);
    probe_fd_ = -1;
  }

  static std::string reason_signal(int signal) {
    const char* text = ::strsignal(signal);
    return text ? text : "unknown signal";
  }

  void finish() {
    drain();
    if (fd_ < 0) return;
    if (!is_command_) {
      // The file stays open for later printouts of the run; nothing is cached
      // in between, so there is nothing more to do.
      return;
    }
    if (::close(fd_) != 0 && errno != EINTR && !failure_) {
      fail("could not be written: " + reason(errno) + ".");
    }
    fd_ = -1;
    reap(0);
    report_exit();
    int unread = 0;
    if (!failure_ && ::ioctl(probe_fd_, FIONREAD, &unread) == 0 && unread > 0) {
      fail("exited before reading all of the printout (" + std::to_string(unread) +
           " bytes left unread).");
    }
    ::close(probe_fd_);
    probe_fd_ = -1;
  }

  // A command that writes without end is its user's to stop; what is
  // shown of it afterwards is bounded.
  std::string read_output() const {
    if (output_fd_ < 0) return {};
    std::string out(OUTPUT_SHOWN, '\0');
    std::size_t got = 0;
    while (got < out.size()) {
      const ssize_t n =
          ::pread(output_fd_, out.data() + got, out.size() - got, static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    return out;
  }

  std::string destination_;
  bool collect_output_ = false;
  int output_fd_ = -1;
  std::uint64_t sent_ = 0;
  std::string command_;
  bool is_command_ = false;
  int fd_ = -1;
  int probe_fd_ = -1;
  pid_t child_ = 0;
  int status_ = 0;
  std::vector<std::uint8_t> buffer_;
  std::optional<std::string> failure_;
};

}  // namespace

std::unique_ptr<Printer> make_printer(const std::string& destination, bool collect_output) {
  return std::make_unique<DevicePrinter>(destination.empty() ? DEFAULT_PRINTER : destination,
                                         collect_output);
}

}  // namespace pmdc
