#include "app/key_wait.h"

#include "platform/screen/capture.h"

namespace pmdc {

void KeyWait::push_frame_if_changed() {
  Display& display = machine_.display;
  if (!display.shows_frames()) return;
  const std::uint64_t version = machine_.adapter.picture_version();
  if (shown_version_ == version) return;
  display.show(screen::capture(machine_.adapter));
  shown_version_ = version;
}

std::optional<DosKey> KeyWait::next_key() {
  Display& display = machine_.display;
  push_frame_if_changed();
  display.begin_key_wait();
  KeyEvent event;
  for (;;) {
    event = machine_.keys.next(display.refresh_ms());
    if (event.kind == KeyEvent::Kind::key || event.kind == KeyEvent::Kind::end) break;
    if (event.kind == KeyEvent::Kind::pointer && on_pointer) on_pointer(event.x, event.y);
    push_frame_if_changed();
    display.tick();
  }
  display.end_key_wait();
  if (event.kind == KeyEvent::Kind::end) return std::nullopt;
  return event.key;
}

}  // namespace pmdc
