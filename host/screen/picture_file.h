// The frame as a PNG file in memory, base64-coded: the form in which the
// kitty and iTerm2 protocols take a picture.
#pragma once

#include <string>
#include <string_view>

#include "host/screen/frame.h"

namespace pmdc::screen {

// An indexed PNG: each pixel its colour index, PLTE the palette.
std::string encode_png(const Frame& frame);

std::string base64(std::string_view bytes);

}  // namespace pmdc::screen
