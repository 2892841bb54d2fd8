// The display: what shows the chart to a person (a window, the terminal
// preview, or nothing). It only shows the pictures pushed to it; keys come
// from the key source, which takes the window's events through WindowInput.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "host/screen/capture.h"
#include "host/screen/frame.h"
#include "pc/vga/adapter.h"

namespace pmdc {

// One event of a window: a DOS code of its keyboard, or the pointer moved
// to (x, y) in picture pixels.
struct WindowEvent {
  enum class Kind { code, pointer };
  Kind kind = Kind::code;
  std::uint8_t code = 0;
  int x = 0, y = 0;
  bool from_console = false;  // a console code merged in by the key source
};

class WindowInput {
 public:
  virtual ~WindowInput() = default;
  // Handles the window's events for up to timeout_ms, returning once some
  // are appended. False once the window has been asked to close.
  virtual bool pump(int timeout_ms, std::deque<WindowEvent>& events) = 0;
  // A descriptor that turns readable when events may be there to pump, so
  // the window and the console can be waited on together; -1 when there
  // is none, and pump does the waiting.
  virtual int event_fd() const { return -1; }
};

class Display {
 public:
  virtual ~Display() = default;

  // false when it cannot be shown (graphics then cannot start).
  virtual bool open() = 0;
  virtual void close() = 0;
  // The picture changed: show this one (kept by a display that redraws).
  virtual void show(screen::Frame frame) = 0;
  // The adapter's picture changed: shown as a frame taken now, unless the
  // display reads what it needs from the adapter itself when it paints.
  // The key wait tells every change before the display paints again.
  virtual void picture_changed(const vga::Adapter& adapter) { show(screen::capture(adapter)); }
  // False when frames are not worth making (nothing is shown).
  virtual bool shows_frames() const { return true; }
  // False when nothing is on the screen before the first key wait, which
  // pushes the picture of its own (the terminal preview): a frame made as
  // the display opens would be made for nothing.
  virtual bool shows_frames_at_open() const { return shows_frames(); }

  // A key wait brackets each wait for a key; the terminal preview is on the
  // screen only then. During the wait, tick() is called every refresh_ms
  // (never when negative), after a changed picture has been pushed.
  virtual void begin_key_wait() {}
  virtual void end_key_wait() {}
  virtual int refresh_ms() const { return -1; }
  virtual void tick() {}

  // True when typed text is echoed on the chart itself rather than read
  // as a console line.
  virtual bool takes_text() const { return false; }
  // The open window's events, or nullptr when keys come from the console only.
  virtual WindowInput* window_input() { return nullptr; }

  // Words beside the picture where the display has room for them: the
  // window's title, and one line of text (nowhere to put it by default):
  // the keys' hint or the prompt with what is typed, at the bottom of a
  // terminal and after the title of a window.
  virtual void set_title(std::string_view) {}
  // After an open that was asked to stay quiet: a failure when why it
  // failed is worth a line after all (a display server named but not
  // reachable).
  virtual Status quiet_failure() const { return {}; }
  virtual void set_text_line(std::string_view) {}
  // Lines that say in text what the picture says in small print, for a
  // display whose picture is too coarse to read (a terminal's cells).
  virtual void set_text_lines(const std::vector<std::string>&) {}
  // Whether such lines are shown at all: they take some working out.
  virtual bool shows_text_lines() const { return false; }
};

// No picture at all: keys come from the console.
class NullDisplay final : public Display {
 public:
  bool open() override { return true; }
  void close() override {}
  void show(screen::Frame) override {}
  bool shows_frames() const override { return false; }
};

}  // namespace pmdc
