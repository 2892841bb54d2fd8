// The key source: the console's keys and, while a window is open, the
// window's keys and pointer, read as whole DOS keys.
#pragma once

#include <deque>
#include <optional>

#include "host/console/console.h"
#include "host/console/dos_keys.h"
#include "host/screen/display.h"

namespace pmdc {

// One thing that happened while waiting: a key, the pointer moved (window
// only), nothing within the wait, or no key will ever come (the console's
// input ended, the window was closed). While a window is open the end of
// the console's input is reported once as input_end: the window's keys
// still come.
struct KeyEvent {
  enum class Kind { key, pointer, timeout, end, input_end };
  Kind kind = Kind::end;
  DosKey key{};
  int x = 0, y = 0;           // the pointer, in picture pixels
  bool from_console = false;  // the key came from the console, not the window
};

class KeySource {
 public:
  virtual ~KeySource() = default;
  // Waits up to timeout_ms (forever when negative) for the next event.
  virtual KeyEvent next(int timeout_ms) = 0;
  // A key is about to be awaited (see Console::expect_key).
  virtual void expect_key() {}
};

class ConsoleAndWindowKeys final : public KeySource {
 public:
  ConsoleAndWindowKeys(Console& console, Display& display) : console_(console), display_(display) {}
  KeyEvent next(int timeout_ms) override;
  void expect_key() override { console_.expect_key(); }

 private:
  KeyEvent from_console(int timeout_ms);
  KeyEvent from_window(WindowInput& window, int timeout_ms);
  // A key or event already gathered, or the end of the console's input
  // when it is due.
  std::optional<KeyEvent> take_pending();
  void take_console_code();

  Console& console_;
  Display& display_;
  std::deque<WindowEvent> pending_;  // codes of both sources, in arrival order
  bool console_ended_ = false;
  bool input_end_pending_ = false;  // reported after the console codes before it
  DosKeyReader reader_;
};

}  // namespace pmdc
