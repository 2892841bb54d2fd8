#include "platform/console/terminal_console.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>

#include "platform/console/key_decoder.h"
#include "platform/program_stop.h"

namespace pmdc {
namespace {

// The one piece of mutable global state: a signal handler can reach nothing
// else. It only records the signal; the console turns it into ProgramStop at
// its next read, where every destructor can still run.
volatile std::sig_atomic_t caught_signal = 0;

// A second signal before the console got to the first means the run is
// stuck outside the console (a printer command that never reads, say): it
// then ends the way the signal normally would.
extern "C" void record_signal(int signal_number) {
  if (caught_signal != 0) {
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
    return;
  }
  caught_signal = signal_number;
}

constexpr int HANDLED_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

// DOS colours count blue, green, red upwards; ANSI counts red, green, blue.
int ansi_colour(int dos_colour) {
  const int low = dos_colour & 7;
  return ((low & 1) << 2) | (low & 2) | ((low & 4) >> 2);
}

}  // namespace

int interrupted_exit_code(int signal_number) {
  return 128 + signal_number;
}

struct TerminalConsole::Saved {
  termios terminal{};
  struct sigaction handlers[std::size(HANDLED_SIGNALS)] = {};
};

TerminalConsole::TerminalConsole(int in_fd, int out_fd, bool handle_signals)
    : in_fd_(in_fd), out_fd_(out_fd), saved_(std::make_unique<Saved>()) {
  input_is_terminal_ = ::isatty(in_fd_) == 1 && ::tcgetattr(in_fd_, &saved_->terminal) == 0;
  output_is_terminal_ = ::isatty(out_fd_) == 1;
  if (handle_signals) {
    caught_signal = 0;
    struct sigaction action {};
    action.sa_handler = record_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked read must come back with EINTR
    for (std::size_t i = 0; i < std::size(HANDLED_SIGNALS); ++i) {
      ::sigaction(HANDLED_SIGNALS[i], &action, &saved_->handlers[i]);
    }
    handle_signals_ = true;
  }
}

TerminalConsole::~TerminalConsole() {
  leave_raw();
  if (colours_changed_) send("\x1b[0m");
  if (handle_signals_) {
    for (std::size_t i = 0; i < std::size(HANDLED_SIGNALS); ++i) {
      ::sigaction(HANDLED_SIGNALS[i], &saved_->handlers[i], nullptr);
    }
  }
}

void TerminalConsole::send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(out_fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return;  // a closed or full output loses the text; the run goes on
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void TerminalConsole::write(std::string_view text) {
  send(text);
}

void TerminalConsole::clear_screen() {
  if (output_is_terminal_) send("\x1b[2J\x1b[H");
}

void TerminalConsole::goto_xy(int column, int row) {
  if (!output_is_terminal_) return;
  send("\x1b[" + std::to_string(std::max(row, 1)) + ";" + std::to_string(std::max(column, 1)) +
       "H");
}

void TerminalConsole::text_color(int foreground, int background) {
  if (!output_is_terminal_) return;
  const int fg = (foreground & 8 ? 90 : 30) + ansi_colour(foreground);
  const int bg = (background & 8 ? 100 : 40) + ansi_colour(background);
  send("\x1b[0;" + std::to_string(fg) + ";" + std::to_string(bg) + "m");
  colours_changed_ = true;
}

void TerminalConsole::check_interrupt() {
  const int signal_number = caught_signal;
  if (signal_number == 0) return;
  caught_signal = 0;
  leave_raw();
  if (colours_changed_) send("\x1b[0m");
  colours_changed_ = false;
  if (output_is_terminal_) send("\n");  // the shell's prompt starts on a line of its own
  throw ProgramStop{interrupted_exit_code(signal_number)};
}

void TerminalConsole::enter_raw() {
  if (raw_ || !input_is_terminal_) return;
  termios raw = saved_->terminal;
  // One key at a time without echo; signals stay on so Ctrl-C still stops.
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK);
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(in_fd_, TCSANOW, &raw) == 0) raw_ = true;
}

void TerminalConsole::leave_raw() {
  if (!raw_) return;
  ::tcsetattr(in_fd_, TCSANOW, &saved_->terminal);
  raw_ = false;
}

// poll, with the signals we catch held back between the last look at the
// flag and the start of the wait, so a Ctrl-C can never slip in between and
// leave the wait blocked.
int TerminalConsole::wait_for_input(int timeout_ms) {
  pollfd waiting{in_fd_, POLLIN, 0};
  if (!handle_signals_) {
    check_interrupt();
    return ::poll(&waiting, 1, timeout_ms);
  }
  sigset_t held, before;
  sigemptyset(&held);
  for (const int signal_number : HANDLED_SIGNALS) sigaddset(&held, signal_number);
  ::pthread_sigmask(SIG_BLOCK, &held, &before);
  if (caught_signal != 0) {
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    check_interrupt();
  }
  timespec limit{timeout_ms / 1000, static_cast<long>(timeout_ms % 1000) * 1000000L};
  const int ready = ::ppoll(&waiting, 1, timeout_ms < 0 ? nullptr : &limit, &before);
  const int saved_errno = errno;
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  errno = saved_errno;
  return ready;
}

// Waits up to timeout_ms (< 0: for ever) for input and appends what came.
TerminalConsole::Fill TerminalConsole::fill(int timeout_ms) {
  if (input_ended_) return Fill::end;
  for (;;) {
    const int ready = wait_for_input(timeout_ms);
    if (ready < 0) {
      if (errno == EINTR) continue;
      input_ended_ = true;
      return Fill::end;
    }
    if (ready == 0) return Fill::timeout;
    char chunk[4096];
    const ssize_t got = ::read(in_fd_, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      input_ended_ = true;  // EIO after a hang-up, or any other read fault
      return Fill::end;
    }
    if (got == 0) {
      input_ended_ = true;
      return Fill::end;
    }
    buffer_.append(chunk, static_cast<std::size_t>(got));
    return Fill::data;
  }
}

std::optional<std::string> TerminalConsole::read_line() {
  leave_raw();  // the terminal's own line editing
  pending_keys_.clear();
  std::string line;
  std::size_t scanned = 0;
  for (;;) {
    const std::size_t end = buffer_.find('\n');
    const std::size_t take = end == std::string::npos ? buffer_.size() : end;
    line.append(buffer_, 0, std::min(take, MAX_LINE - std::min(line.size(), MAX_LINE)));
    scanned += take;
    if (end != std::string::npos) {
      buffer_.erase(0, end + 1);
      break;
    }
    buffer_.clear();
    if (scanned > MAX_LINE_SCAN) {
      input_ended_ = true;
      return std::nullopt;
    }
    if (fill(-1) == Fill::end) {
      if (scanned == 0) return std::nullopt;
      break;  // a last line without its line end still counts
    }
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

KeyRead TerminalConsole::read_key(int timeout_ms) {
  check_interrupt();
  if (!pending_keys_.empty()) {
    const std::uint8_t code = pending_keys_.front();
    pending_keys_.pop_front();
    return {KeyRead::Kind::key, code};
  }
  enter_raw();
  if (buffer_.empty()) {
    const Fill got = fill(timeout_ms);
    if (got == Fill::timeout) return {KeyRead::Kind::timeout, 0};
    if (got == Fill::end) return {KeyRead::Kind::end, 0};
  }
  for (;;) {
    const std::size_t available = std::min(buffer_.size(), MAX_KEY_SEQUENCE);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer_.data());
    const bool more_may_come = !input_ended_ && available < MAX_KEY_SEQUENCE;
    const DecodedKey key = decode_key({bytes, available}, more_may_come);
    if (key.status == DecodedKey::Status::need_more) {
      if (fill(ESCAPE_WAIT_MS) != Fill::data) {
        // Nothing more in time: decode what is there as it stands.
        const DecodedKey alone = decode_key({bytes, available}, false);
        buffer_.erase(0, alone.consumed);
        pending_keys_.assign(alone.codes.begin(), alone.codes.end());
        break;
      }
      continue;
    }
    buffer_.erase(0, key.consumed);
    pending_keys_.assign(key.codes.begin(), key.codes.end());
    break;
  }
  const std::uint8_t code = pending_keys_.front();
  pending_keys_.pop_front();
  return {KeyRead::Kind::key, code};
}

}  // namespace pmdc
