#include "host/screen/key_source.h"
#include "host/signals/terminal_rescue.h"

#include <optional>

namespace pmdc {
namespace {

// The longest the window waits in one go, which also bounds how long a key
// typed on the terminal waits while a window is open.
constexpr int WINDOW_WAIT_MS = 20;

KeyEvent key_event(DosKey key, bool from_console) {
  return {KeyEvent::Kind::key, key, 0, 0, from_console};
}

}  // namespace

KeyEvent ConsoleAndWindowKeys::next(int timeout_ms) {
  // The console's text is on the terminal before a window's wait begins.
  terminal_rescue::send_held_output();
  WindowInput* window = display_.window_input();
  if (window == nullptr) return from_console(timeout_ms);
  return from_window(*window, timeout_ms);
}

KeyEvent ConsoleAndWindowKeys::from_console(int timeout_ms) {
  for (;;) {
    const KeyRead read = console_.read_key(timeout_ms);
    if (read.kind == KeyRead::Kind::timeout) return {KeyEvent::Kind::timeout};
    if (read.kind == KeyRead::Kind::end) return {KeyEvent::Kind::end};
    if (std::optional<DosKey> key = reader_.take(read.code)) return key_event(*key, true);
  }
}

KeyEvent ConsoleAndWindowKeys::from_window(WindowInput& window, int timeout_ms) {
  const int wait = timeout_ms < 0 || timeout_ms > WINDOW_WAIT_MS ? WINDOW_WAIT_MS : timeout_ms;
  bool waited = false;
  for (;;) {
    if (std::optional<KeyEvent> event = take_pending()) return *event;
    // With a descriptor for its events the window is only looked at here
    // and the wait is on both sources at once; without one, its pump waits
    // and a console key waits for the end of that.
    const int window_fd = window.event_fd();
    if (!window.pump(window_fd < 0 ? wait : 0, pending_)) return {KeyEvent::Kind::end};
    if (pending_.empty()) take_console_code();
    if (!pending_.empty() || input_end_pending_) continue;
    if (timeout_ms >= 0 && (waited || window_fd < 0 || timeout_ms == 0)) {
      return {KeyEvent::Kind::timeout};
    }
    // Still bounded by the window's wait: a window may hold events its
    // descriptor no longer announces (read ahead into its library's queue).
    if (window_fd >= 0) console_.wait_for_key_or(window_fd, wait);
    waited = true;
  }
}

std::optional<KeyEvent> ConsoleAndWindowKeys::take_pending() {
  for (;;) {
    while (!pending_.empty()) {
      const WindowEvent event = pending_.front();
      pending_.pop_front();
      if (event.kind == WindowEvent::Kind::pointer) {
        return KeyEvent{KeyEvent::Kind::pointer, {}, event.x, event.y};
      }
      if (std::optional<DosKey> key = reader_.take(event.code)) {
        return key_event(*key, event.from_console);
      }
    }
    // The console's second code of an extended key is already there: take it
    // before a window key could come between.
    if (!reader_.awaiting_second()) break;
    take_console_code();
    if (pending_.empty()) break;
  }
  // Never between the two codes of a window's extended key.
  if (input_end_pending_ && !reader_.awaiting_second()) {
    input_end_pending_ = false;
    return KeyEvent{KeyEvent::Kind::input_end};
  }
  return std::nullopt;
}

void ConsoleAndWindowKeys::take_console_code() {
  // Asked even after its input has ended (a pipe, /dev/null): that costs
  // nothing, and the console acts on Ctrl-C or a termination signal there.
  // Only closing the window ends the keys while it is open.
  const KeyRead read = console_.read_key(0);
  if (read.kind == KeyRead::Kind::key) {
    pending_.push_back({WindowEvent::Kind::code, read.code, 0, 0, true});
  }
  if (read.kind == KeyRead::Kind::end && !console_ended_) {
    console_ended_ = true;
    input_end_pending_ = true;
  }
}

}  // namespace pmdc
