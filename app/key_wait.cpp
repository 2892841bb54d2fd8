#include "app/key_wait.h"

namespace pmdc {

void KeyWait::push_frame_if_changed() {
  Display& display = machine_.display;
  if (!display.shows_frames()) return;
  const std::uint64_t version = machine_.adapter.picture_version();
  if (shown_version_ == version) return;
  display.picture_changed(machine_.adapter);
  shown_version_ = version;
}

KeyWait::~KeyWait() {
  if (waiting_) machine_.display.end_key_wait();
}

std::optional<DosKey> KeyWait::next_key() {
  Display& display = machine_.display;
  // Before the picture and its hint are shown: a key typed at the sight of
  // them is then never echoed on them.
  machine_.keys.expect_key();
  push_frame_if_changed();
  if (!waiting_) display.begin_key_wait();
  waiting_ = true;
  KeyEvent event;
  input_ended_ = false;
  for (;;) {
    event = machine_.keys.next(display.refresh_ms());
    if (event.kind == KeyEvent::Kind::key) {
      last_key_from_console_ = event.from_console;
      break;
    }
    if (event.kind == KeyEvent::Kind::end) {
      // Without a window, only the console's input can end.
      input_ended_ = display.window_input() == nullptr;
      break;
    }
    if (event.kind == KeyEvent::Kind::input_end && end_at_input_end && end_at_input_end()) {
      input_ended_ = true;
      break;
    }
    if (event.kind == KeyEvent::Kind::pointer && on_pointer) on_pointer(event.x, event.y);
    push_frame_if_changed();
    display.tick();
  }
  if (!across_keys_) {
    display.end_key_wait();
    waiting_ = false;
  }
  if (event.kind != KeyEvent::Kind::key) return std::nullopt;
  return event.key;
}

}  // namespace pmdc
