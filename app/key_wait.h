// The one wait for a key while the chart is shown: it asks the key source
// and pushes a new frame to the display whenever the picture changed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "app/machine.h"
#include "host/console/dos_keys.h"

namespace pmdc {

class KeyWait {
 public:
  // across_keys: the display stays waiting (the chart on the terminal's
  // screen) from one key to the next until this wait ends, as at a prompt
  // where each typed character is a key; otherwise it waits for each key
  // alone.
  explicit KeyWait(Machine& machine, bool across_keys = false)
      : machine_(machine), across_keys_(across_keys) {}
  ~KeyWait();
  KeyWait(const KeyWait&) = delete;
  KeyWait& operator=(const KeyWait&) = delete;

  // The next key; nullopt when no key will come (input ended, window closed).
  std::optional<DosKey> next_key();

  // Called with each pointer move in the window (x, y in picture pixels)
  // while a key is awaited; unset, pointer moves are ignored.
  std::function<void(int x, int y)> on_pointer;

  // Asked when the console's input ends while a window is open: true ends
  // the wait there (a name piped to the window's prompt is complete);
  // unset, the window's keys are still awaited.
  std::function<bool()> end_at_input_end;

  // Whether the last wait ended because the console's input ended (not
  // because the window was closed).
  bool input_ended() const { return input_ended_; }
  // Whether the last key came from the console (a pipe, the terminal).
  bool last_key_from_console() const { return last_key_from_console_; }

 private:
  void push_frame_if_changed();

  Machine& machine_;
  std::optional<std::uint64_t> shown_version_;
  bool input_ended_ = false;
  bool last_key_from_console_ = false;
  bool across_keys_ = false;
  bool waiting_ = false;  // the display's key wait has begun and not ended
};

}  // namespace pmdc
