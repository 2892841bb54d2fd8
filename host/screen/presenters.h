// Chooses the display for a PMDC_DISPLAY value: "window", "terminal",
// "none" or "auto" (also when empty).
#pragma once

#include <memory>
#include <string>

#include "host/screen/display.h"

namespace pmdc {

struct DisplaySettings {
  std::string display = "auto";
  bool console_is_terminal = false;
};

// nullptr with a one-line reason in error for a value that names no display.
std::unique_ptr<Display> make_display(const DisplaySettings& settings, std::string& error);

}  // namespace pmdc
