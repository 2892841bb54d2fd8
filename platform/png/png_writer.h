// The screen as an 8-bit indexed PNG: pixel values are colour indexes 0..15,
// PLTE holds what each index shows through the attribute palette and DAC.
#pragma once

#include <optional>
#include <string>

#include "platform/vga/adapter.h"

namespace pmdc {

// Writes to a temporary file beside path and renames it into place.
// Returns a one-line reason on failure.
std::optional<std::string> write_screenshot_png(const vga::Adapter& adapter,
                                                const std::string& path);

}  // namespace pmdc
