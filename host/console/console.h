// The text console and keyboard as the dialogue sees them.
#pragma once

#include <poll.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pmdc {

// The character that begins every error message, so the console sounds first.
inline constexpr char BELL = '\x07';

// One read of the keyboard: a DOS key code, nothing yet (time-out), or the
// end of input (the pipe closed, the terminal hung up).
struct KeyRead {
  enum class Kind { key, timeout, end };
  Kind kind = Kind::end;
  std::uint8_t code = 0;
};

class Console {
 public:
  virtual ~Console() = default;

  // Text without a line end; BELL in the text sounds the bell.
  virtual void write(std::string_view text) = 0;
  void write_line(std::string_view text) {
    write(text);
    write("\n");
  }

  // Screen control: ANSI sequences on a terminal, nothing on a pipe or file.
  virtual void clear_screen() = 0;
  virtual void goto_xy(int column, int row) = 0;  // both counted from 1
  virtual void text_color(int foreground, int background) = 0;

  // One typed line without its line end; nullopt when input has ended.
  virtual std::optional<std::string> read_line() = 0;

  // One key as a DOS code: an extended key gives 0 on one call and its second
  // code on the next. timeout_ms < 0 blocks until a key or the end of input.
  virtual KeyRead read_key(int timeout_ms) = 0;

  // Waits up to timeout_ms (for ever when negative) until a key may be
  // there or other_fd is readable, whichever comes first, and reads
  // nothing: for waiting on the keyboard and another source at once. True
  // when either is ready. A console without a descriptor of its own waits
  // for other_fd alone.
  virtual bool wait_for_key_or(int other_fd, int timeout_ms) {
    pollfd other{other_fd, POLLIN, 0};
    return ::poll(&other, 1, timeout_ms) > 0;
  }

  // A key is about to be awaited: a terminal stops echoing and editing
  // lines now, before the wait shows on the screen, so that a key typed as
  // soon as it shows is never echoed there. Reading the key ends it.
  virtual void expect_key() {}

  virtual bool is_terminal() const = 0;
};

}  // namespace pmdc
