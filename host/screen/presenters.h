// Chooses the display for a PMDC_DISPLAY value: "window", "terminal",
// "none" or "auto" (also when empty).
#pragma once

#include <memory>
#include <string>

#include "common/result.h"
#include "host/screen/display.h"

namespace pmdc {

struct DisplaySettings {
  std::string display = "auto";
  bool console_is_terminal = false;
};

// The display, or a one-line reason for a value that names none.
Result<std::unique_ptr<Display>> make_display(const DisplaySettings& settings);

}  // namespace pmdc
