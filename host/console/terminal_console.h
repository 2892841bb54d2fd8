// The console of a real run: standard input and output. On a terminal the
// screen calls send ANSI sequences, lines are read with the terminal's own
// editing and keys are read one at a time in raw mode; on a pipe or a file
// the screen calls write nothing and keys are the bytes as they come.
#pragma once

#include <array>
#include <csignal>
#include <cstddef>
#include <deque>
#include <memory>
#include <string>

#include "host/console/console.h"

namespace pmdc {

class TerminalConsole final : public Console {
 public:
  // handle_signals: catch Ctrl-C, hang-up, termination and the other ending
  // signals so that the run ends through ProgramStop (terminal restored,
  // window closed) instead of dying where it stands.
  explicit TerminalConsole(int in_fd = 0, int out_fd = 1, bool handle_signals = true);
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  void write(std::string_view text) override;
  void clear_screen() override;
  void goto_xy(int column, int row) override;
  void text_color(int foreground, int background) override;
  std::optional<std::string> read_line() override;
  KeyRead read_key(int timeout_ms) override;
  bool wait_for_key_or(int other_fd, int timeout_ms) override;
  void expect_key() override { enter_raw(); }
  bool is_terminal() const override { return output_is_terminal_; }
  bool input_is_terminal() const { return input_is_terminal_; }
  // The length of a terminal's answer at the start of bytes (0: none,
  // npos: one not complete yet), from whoever asks the terminal questions.
  using ReplyLength = std::size_t (*)(std::string_view bytes);
  // Answers of that form are dropped from the keys.
  void drop_replies_by(ReplyLength reply_length) { reply_length_ = reply_length; }

  // The run is over and the process only ends after it: the signal
  // handlers are left to its end (see SignalCatcher::leave_to_the_end).
  void leave_signals_to_the_end();

  // The errno of the first write to the output that failed, or 0 (the text
  // held back written first).
  int output_error();

  // Longest console line kept; the rest of a longer line is dropped.
  static constexpr std::size_t MAX_LINE = 4096;
  // A "line" this long without a line end is not typed input (say, a device
  // that never ends): the input counts as ended.
  static constexpr std::size_t MAX_LINE_SCAN = 1 << 20;
  // The most text held back to go out in one write.
  static constexpr std::size_t HELD_BYTES = 4096;
  // How long the rest of an escape sequence may take to arrive.
  static constexpr int ESCAPE_WAIT_MS = 100;
  // An unfinished terminal answer this long is surely one; longer than the
  // most an answer holds, it is taken as keys after all.
  static constexpr std::size_t REPLY_CERTAIN = 3;
  static constexpr std::size_t MAX_REPLY = 256;

 private:
  enum class Fill { data, timeout, end };
  Fill fill(int timeout_ms);
  int wait_for_input(int timeout_ms, int other_fd = -1);
  void check_interrupt();
  void stop_if_hung_up(bool read_failed);
  bool drop_replies();
  void enter_raw();
  void leave_raw();
  void send(std::string_view bytes);
  void write_held();
  static void write_held_of(void* console);
  void write_out(std::string_view bytes);

  int in_fd_;
  int out_fd_;
  bool input_is_terminal_ = false;
  bool output_is_terminal_ = false;
  bool colours_ = false;
  bool input_ended_ = false;
  bool raw_ = false;
  bool colours_changed_ = false;
  bool handle_signals_ = false;
  int output_error_ = 0;
  ReplyLength reply_length_ = nullptr;
  std::string buffer_;  // bytes read from in_fd_ and not used yet
  // Text written but not sent yet: a signal handler may send it, so its
  // size is what the handler reads, set once the bytes are in place.
  std::array<char, HELD_BYTES> held_;  // written before it is read
  volatile std::sig_atomic_t held_size_ = 0;
  std::deque<std::uint8_t> pending_keys_;
  // The terminal settings and signal handlers to put back (system types).
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

}  // namespace pmdc
