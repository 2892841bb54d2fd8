#include "host/console/terminal_console.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "common/environment.h"
#include "host/console/key_decoder.h"
#include "host/program_stop.h"
#include "host/signals/signals.h"
#include "host/signals/terminal_rescue.h"

namespace pmdc {
namespace {

// DOS colours count blue, green, red upwards; ANSI counts red, green, blue.
int ansi_colour(int dos_colour) {
  const int low = dos_colour & 7;
  return ((low & 1) << 2) | (low & 2) | ((low & 4) >> 2);
}

}  // namespace

struct TerminalConsole::Saved {
  termios terminal{};
  std::optional<SignalCatcher> signals;
};

TerminalConsole::TerminalConsole(int in_fd, int out_fd, bool handle_signals)
    : in_fd_(in_fd), out_fd_(out_fd), saved_(std::make_unique<Saved>()) {
  // A terminal is what has modes to read (the one call isatty makes too).
  input_is_terminal_ = ::tcgetattr(in_fd_, &saved_->terminal) == 0;
  output_is_terminal_ = ::isatty(out_fd_) == 1;
  // A dumb terminal shows colour sequences as litter.
  colours_ = output_is_terminal_ && environment("TERM") != "dumb";
  if (handle_signals) {
    saved_->signals.emplace();
    handle_signals_ = true;
  }
  terminal_rescue::output_held_by(write_held_of, this);
}

TerminalConsole::~TerminalConsole() {
  leave_raw();
  if (colours_changed_) send("\x1b[0m");
  write_held();
  terminal_rescue::output_not_held_by(this);
}

// A line or a few, each a write of its own, would each wake whoever reads
// the terminal or the pipe: they are held until something waits, reads or
// writes elsewhere, and go out together.
void TerminalConsole::send(std::string_view bytes) {
  const auto held = static_cast<std::size_t>(held_size_);
  if (bytes.size() > HELD_BYTES - held) {
    write_held();
    if (bytes.size() > HELD_BYTES) {
      write_out(bytes);
      return;
    }
  }
  const auto now_held = static_cast<std::size_t>(held_size_);
  std::memcpy(held_.data() + now_held, bytes.data(), bytes.size());
  std::atomic_signal_fence(std::memory_order_seq_cst);
  held_size_ = static_cast<std::sig_atomic_t>(now_held + bytes.size());
}

// Taken from the note before it is written: a handler that ends the run
// meanwhile cannot write it a second time (the rest is lost, as a write cut
// short by the signal would have lost it).
void TerminalConsole::write_held() {
  const auto held = static_cast<std::size_t>(held_size_);
  if (held == 0) return;
  held_size_ = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  write_out({held_.data(), held});
}

void TerminalConsole::write_held_of(void* console) {
  static_cast<TerminalConsole*>(console)->write_held();
}

void TerminalConsole::leave_signals_to_the_end() {
  if (saved_->signals) saved_->signals->leave_to_the_end();
}

int TerminalConsole::output_error() {
  write_held();
  return output_error_;
}

void TerminalConsole::write_out(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(out_fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      // A closed or full output loses the text; the run goes on, and its
      // exit code says so at the end.
      if (output_error_ == 0) output_error_ = errno;
      return;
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
  if (!colours_) return;
  const int fg = (foreground & 8 ? 90 : 30) + ansi_colour(foreground);
  const int bg = (background & 8 ? 100 : 40) + ansi_colour(background);
  send("\x1b[0;" + std::to_string(fg) + ";" + std::to_string(bg) + "m");
  colours_changed_ = true;
}

void TerminalConsole::check_interrupt() {
  write_held();
  const int signal_number = arrived_signal();
  if (signal_number == 0) return;
  leave_raw();
  if (colours_changed_) send("\x1b[0m");
  colours_changed_ = false;
  if (output_is_terminal_) send("\n");  // the shell's prompt starts on a line of its own
  throw ProgramStop{interrupted_exit_code(signal_number)};
}

void TerminalConsole::enter_raw() {
  write_held();
  if (raw_ || !input_is_terminal_) return;
  termios raw = saved_->terminal;
  // One key at a time without echo; signals stay on so Ctrl-C still stops.
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK);
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  terminal_rescue::modes_changed(in_fd_, saved_->terminal, raw);
  if (::tcsetattr(in_fd_, TCSANOW, &raw) == 0) {
    raw_ = true;
  } else {
    terminal_rescue::modes_restored();
  }
}

void TerminalConsole::leave_raw() {
  write_held();
  if (!raw_) return;
  ::tcsetattr(in_fd_, TCSANOW, &saved_->terminal);
  terminal_rescue::modes_restored();
  raw_ = false;
}

// poll, with the signals we catch held back between the last look at the
// flag and the start of the wait, so a Ctrl-C can never slip in between and
// leave the wait blocked.
int TerminalConsole::wait_for_input(int timeout_ms, int other_fd) {
  write_held();
  // A negative descriptor is skipped by poll: the input once it has ended.
  pollfd waiting[2] = {{input_ended_ ? -1 : in_fd_, POLLIN, 0}, {other_fd, POLLIN, 0}};
  const nfds_t count = other_fd < 0 ? 1 : 2;
  if (!handle_signals_) {
    check_interrupt();
    return ::poll(waiting, count, timeout_ms);
  }
  const sigset_t held = caught_signal_set();
  sigset_t before;
  ::pthread_sigmask(SIG_BLOCK, &held, &before);
  if (arrived_signal() != 0) {
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    check_interrupt();
  }
  timespec limit{timeout_ms / 1000, static_cast<long>(timeout_ms % 1000) * 1000000L};
  const int ready = ::ppoll(waiting, count, timeout_ms < 0 ? nullptr : &limit, &before);
  const int saved_errno = errno;
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  errno = saved_errno;
  return ready;
}

// A terminal that hangs up ends its input and sends SIGHUP, in whichever
// order they reach us: the hang-up is what ended the run, so it ends as the
// signal does (unless hang-ups are ignored, as under nohup).
void TerminalConsole::stop_if_hung_up(bool read_failed) {
  if (!input_is_terminal_) {
    check_interrupt();  // a signal that came with the end of input wins
    return;
  }
  pollfd state{in_fd_, POLLIN, 0};
  const bool hung_up = read_failed || (::poll(&state, 1, 0) > 0 && (state.revents & POLLHUP) != 0);
  struct sigaction hang_up {};
  if (!hung_up || ::sigaction(SIGHUP, nullptr, &hang_up) != 0 || hang_up.sa_handler == SIG_IGN) {
    check_interrupt();
    return;
  }
  raw_ = false;  // the terminal is gone: there are no modes to put back
  terminal_rescue::modes_restored();
  throw ProgramStop{interrupted_exit_code(arrived_signal() != 0 ? arrived_signal() : SIGHUP)};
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
      stop_if_hung_up(errno == EIO);
      input_ended_ = true;  // any other read fault
      return Fill::end;
    }
    if (got == 0) {
      stop_if_hung_up(false);
      input_ended_ = true;
      return Fill::end;
    }
    buffer_.append(chunk, static_cast<std::size_t>(got));
    return Fill::data;
  }
}

bool TerminalConsole::wait_for_key_or(int other_fd, int timeout_ms) {
  check_interrupt();
  if (!pending_keys_.empty()) return true;
  // Raw while waiting, as while reading: one key wakes the wait, and keys
  // typed meanwhile are not echoed.
  enter_raw();
  const int ready = wait_for_input(timeout_ms, other_fd);
  leave_raw();
  check_interrupt();
  return ready > 0;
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

// An answer to a question the program asked the terminal may come late
// (a slow link), even in pieces: it is never a key, whenever it arrives.
// True while what is there is the unfinished start of one.
bool TerminalConsole::drop_replies() {
  while (reply_length_ && !buffer_.empty()) {
    const std::size_t n = reply_length_(buffer_);
    if (n == 0) return false;
    if (n == std::string_view::npos) {
      // Three bytes in, no key sends the like; shorter, it may be Escape.
      if (buffer_.size() >= REPLY_CERTAIN && buffer_.size() <= MAX_REPLY) return true;
      if (buffer_.size() > MAX_REPLY || input_ended_ || fill(ESCAPE_WAIT_MS) != Fill::data) {
        return false;
      }
      continue;
    }
    buffer_.erase(0, std::min(n, buffer_.size()));
  }
  return false;
}

KeyRead TerminalConsole::read_key(int timeout_ms) {
  check_interrupt();
  if (!pending_keys_.empty()) {
    const std::uint8_t code = pending_keys_.front();
    pending_keys_.pop_front();
    return {KeyRead::Kind::key, code};
  }
  enter_raw();
  for (;;) {
    const bool unfinished_reply = drop_replies();
    if (!buffer_.empty() && !unfinished_reply) break;
    const Fill got = fill(timeout_ms);
    if (got == Fill::timeout) return {KeyRead::Kind::timeout, 0};
    if (got == Fill::end) {
      leave_raw();
      return {KeyRead::Kind::end, 0};
    }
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
  // Raw only while a key is awaited: whatever ends the run after this key
  // (a stop, a crash, a library's exit) finds the terminal as it was.
  leave_raw();
  const std::uint8_t code = pending_keys_.front();
  pending_keys_.pop_front();
  return {KeyRead::Kind::key, code};
}

}  // namespace pmdc
