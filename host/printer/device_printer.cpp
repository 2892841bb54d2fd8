// The printer on this machine: a file or device appended to (a page
// document replaces a file whole), or a command fed through a pipe.
// Nothing is opened until a byte must go out, and a failing destination
// only ever costs the printout, never the run.
#include "host/printer/device_printer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "common/shown_text.h"
#include "host/files/output_file.h"
#include "host/files/sigpipe_guard.h"
#include "host/printer/printer_command.h"
#include "host/program_stop.h"
#include "host/signals/signals.h"
#include "host/signals/terminal_rescue.h"

namespace pmdc {

namespace {

// A whole Epson printout (38,828 bytes) fits, so it leaves in one write
// where the destination takes it; a command is written as it reads.
constexpr std::size_t BUFFER_BYTES = 65536;
constexpr std::size_t OUTPUT_SHOWN = 64 * 1024;

std::string reason(int error) {
  return std::strerror(error);
}

// Writes all of data; the errno of the first failure, or 0.
int write_all(int fd, const std::uint8_t* data, std::size_t size) {
  terminal_rescue::send_held_output();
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

// A document goes to a regular file, or a file yet to be made, as a whole
// file: replaced at once, never glued to an earlier one. Everything else
// (a device, a FIFO) takes it as a stream.
bool takes_whole_files(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT;
  return S_ISREG(st.st_mode);
}

class DevicePrinter final : public Printer {
 public:
  DevicePrinter(std::string destination, bool collect_output)
      : destination_(std::move(destination)), collect_output_(collect_output) {
    if (!destination_.empty() && destination_.front() == '|') {
      command_text_ = destination_.substr(1);
      is_command_ = true;
    }
  }

  ~DevicePrinter() override {
    // The run may end by a stop before the printout is flushed: what was
    // printed still goes out, unless a signal ends the run, which ends the
    // command too.
    try {
      if (arrived_signal() == 0) finish();
    } catch (const ProgramStop&) {
    }
    command_.end_now();
    if (fd_ >= 0) ::close(fd_);
    if (output_fd_ >= 0) ::close(output_fd_);
  }
  DevicePrinter(const DevicePrinter&) = delete;
  DevicePrinter& operator=(const DevicePrinter&) = delete;

  void write(std::span<const std::uint8_t> bytes) override {
    if (failure_ || bytes.empty()) return;
    if (!opened_ && !open()) return;
    // Room for the whole buffer at once: grown step by step, it would copy
    // itself and touch twice the pages it ends up using.
    if (buffer_.capacity() < BUFFER_BYTES) buffer_.reserve(BUFFER_BYTES);
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    if (buffer_.size() >= BUFFER_BYTES) drain();
  }

  void write_document(std::span<const std::uint8_t> document) override {
    drain();
    if (failure_ || document.empty()) return;
    if (!is_command_ && !opened_ && takes_whole_files(destination_)) {
      replace_whole(document);
      return;
    }
    if (!opened_ && !open()) return;
    if (is_command_) {
      write(document);
      drain();
      return;
    }
    stream_whole(document);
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
        is_command_ ? "the command \"" + printable(command_text_) + "\"" : printable(destination_);
    return std::to_string(sent_) + " bytes to " + where;
  }

  std::string command_output() const override { return read_output(); }

 private:
  std::string name() const {
    return is_command_ ? "Printer command \"" + printable(command_text_) + "\""
                       : "Printer \"" + printable(destination_) + "\"";
  }

  void fail(const std::string& what) {
    if (!failure_) failure_ = name() + " " + what;
    buffer_.clear();
  }

  bool open() {
    terminal_rescue::send_held_output();  // an open that may wait (a FIFO)
    opened_ = is_command_ ? start_command() : open_path();
    return opened_;
  }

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
    if (command_text_.find_first_not_of(" \t") == std::string::npos) {
      fail("is empty: nothing to print to.");
      return false;
    }
    if (collect_output_ && output_fd_ < 0) output_fd_ = ::memfd_create("pmdc-printer", MFD_CLOEXEC);
    if (Status started = command_.start(command_text_, output_fd_); !started) {
      fail(started.error());
      return false;
    }
    return true;
  }

  // A PDF or PNG page in a file: the file holds this document alone, put
  // in place whole by the one file writer, or stays as it was. A printout
  // can be made again, so no sync (as for the screenshot).
  void replace_whole(std::span<const std::uint8_t> document) {
    OutputFile file;
    if (Status created = file.create(destination_, OutputFile::Sync::none); !created) {
      fail("could not be opened: " + created.error() + ".");
      return;
    }
    file.write(document);
    if (Status closed = file.close(); !closed) {
      fail("could not be written: " + closed.error() + "; the printout was dropped.");
      return;
    }
    sent_ += document.size();
  }

  // A device or a FIFO takes the document as it comes; what it did not
  // take is dropped.
  void stream_whole(std::span<const std::uint8_t> document) {
    const int error = write_all(fd_, document.data(), document.size());
    if (error == 0) {
      sent_ += document.size();
      return;
    }
    fail("could not be written: " + reason(error) + "; the rest of the printout was dropped.");
  }

  void drain() {
    if (buffer_.empty() || !opened_) return;
    if (is_command_) {
      const Status written = command_.write(buffer_);
      if (written && !failure_) sent_ += buffer_.size();
      if (!written) fail(written.error());
      buffer_.clear();
      return;
    }
    const int error = write_all(fd_, buffer_.data(), buffer_.size());
    if (error == 0 && !failure_) sent_ += buffer_.size();
    buffer_.clear();
    if (error != 0)
      fail("could not be written: " + reason(error) + "; the rest of the printout was dropped.");
  }

  void finish() {
    drain();
    // A file stays open for later printouts of the run; nothing is cached
    // in between, so there is nothing more to do.
    if (!is_command_ || !opened_ || finished_) return;
    finished_ = true;
    if (Status delivered = command_.finish(); !delivered) fail(delivered.error());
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
  std::string command_text_;
  bool is_command_ = false;
  bool opened_ = false;
  bool finished_ = false;
  int fd_ = -1;
  PrinterCommand command_;
  std::vector<std::uint8_t> buffer_;
  std::optional<std::string> failure_;
};

}  // namespace

std::unique_ptr<Printer> make_printer(const std::string& destination, bool collect_output) {
  return std::make_unique<DevicePrinter>(destination.empty() ? DEFAULT_PRINTER : destination,
                                         collect_output);
}

}  // namespace pmdc
