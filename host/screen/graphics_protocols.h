// The chart through the kitty graphics protocol and iTerm2's inline images:
// both take a PNG and scale it to a box of character cells themselves.
#pragma once

#include <string>
#include <string_view>

#include "host/screen/frame.h"

namespace pmdc::screen {

// Draws the frame at the cursor, scaled to columns x rows cells; the
// cursor does not move. Answers are turned off (they would read as keys).
std::string encode_kitty(const Frame& frame, int columns, int rows);

// Removes every picture kitty graphics put on the screen.
std::string_view kitty_delete_all();

// Draws the frame at the cursor, scaled to columns x rows cells.
std::string encode_iterm2(const Frame& frame, int columns, int rows);

}  // namespace pmdc::screen
