// Chooses the presenter for a PMDC_DISPLAY value: "window", "terminal",
// "none" or "auto" (also when empty).
#pragma once

#include <memory>
#include <string>

#include "platform/screen/screen.h"

namespace pmdc {

struct ScreenSettings {
  std::string display = "auto";
  std::string title = "pmdc";  // window title
  bool console_is_terminal = false;
};

// nullptr with a one-line reason in error for a value that names no presenter.
std::unique_ptr<Screen> make_screen(const ScreenSettings& settings, std::string& error);

}  // namespace pmdc
