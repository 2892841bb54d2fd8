// The screen as an indexed PNG (4 bits a pixel): pixel values are colour
// indexes 0..15, PLTE holds what each index shows through the attribute
// palette and DAC.
#pragma once

#include <string>
#include <vector>

#include "common/result.h"
#include "host/png/png_encoder.h"
#include "pc/vga/adapter.h"

namespace pmdc {

// The screen's PNG file in memory (empty when memory runs out).
std::vector<std::uint8_t> encode_screen_png(const vga::Adapter& adapter);

// Written whole or not at all by OutputFile (host/files), unsynced; a
// failure is the one line that says why.
Status write_screenshot_png(const vga::Adapter& adapter, const std::string& path);

}  // namespace pmdc
