// The one question pmdc asks a terminal: can it draw kitty graphics, and
// what are its device attributes (sixel among them). Every terminal of the
// VT100 line answers the attributes; a terminal that answers nothing costs
// the budget once, never more.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pmdc::screen {

inline constexpr int QUERY_BUDGET_MS = 200;

// The bytes sent: a kitty graphics query of a 1 x 1 picture (answered only
// by terminals that draw kitty graphics) when asked for, then primary
// device attributes, which every terminal answers last.
std::string_view terminal_query(bool ask_graphics = true);

struct TerminalReplies {
  bool answered = false;        // the device attributes reply came
  bool sixel = false;           // ... and lists attribute 4
  bool kitty_graphics = false;  // the graphics query was answered OK
  std::string other;            // bytes that were no reply (typed ahead)
};

// The length of the terminal reply at the start of bytes (device
// attributes "ESC [ ? ... c" or a graphics answer "ESC _ G ... ESC \"),
// 0 when bytes do not start with one, npos when they start one that is not
// complete yet. Lets a reader drop an answer to our own query, whenever it
// arrives, instead of taking it for keys.
std::size_t reply_length(std::string_view bytes);

// Reads replies out of what the terminal sent.
TerminalReplies parse_replies(std::string_view bytes);

// Sends the query on fd (a terminal) and reads until the attributes reply
// or until budget_ms have passed in all. Echo and line editing are off
// meanwhile and exactly as before afterwards.
TerminalReplies query_terminal(int fd, int budget_ms = QUERY_BUDGET_MS, bool ask_graphics = true);

}  // namespace pmdc::screen
