// What the window's keyboard events mean as DOS codes. Characters come from
// text input, so the keyboard layout, shift and caps lock are honoured;
// key presses supply only what produces no text.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace pmdc::screen {

// Codes for a key press: control and extended keys, Ctrl with a letter;
// empty for keys whose character arrives as text.
std::vector<std::uint8_t> dos_codes_for_keydown(SDL_Keycode sym, std::uint16_t mod);

// Codes for typed text: the bytes as they are (UTF-8 beyond ASCII).
std::vector<std::uint8_t> dos_codes_for_text(std::string_view text);

}  // namespace pmdc::screen
