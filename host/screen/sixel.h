// The terminal preview for terminals that draw sixel graphics: the frame
// at its own size, one colour register per colour index.
#pragma once

#include <string>

#include "host/screen/frame.h"

namespace pmdc::screen {

// A complete sixel image (DCS ... ST) with 1:1 pixel aspect.
std::string encode_sixel(const Frame& frame);

}  // namespace pmdc::screen
