// The one wait for a key while the chart is shown: it asks the key source
// and pushes a new frame to the display whenever the picture changed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/console/dos_keys.h"
#include "platform/machine.h"

namespace pmdc {

class KeyWait {
 public:
  explicit KeyWait(Machine& machine) : machine_(machine) {}

  // The next key; nullopt when no key will come (input ended, window closed).
  std::optional<DosKey> next_key();

  // Called with each pointer move in the window (x, y in picture pixels)
  // while a key is awaited; unset, pointer moves are ignored.
  std::function<void(int x, int y)> on_pointer;

 private:
  void push_frame_if_changed();

  Machine& machine_;
  std::optional<std::uint64_t> shown_version_;
};

}  // namespace pmdc
