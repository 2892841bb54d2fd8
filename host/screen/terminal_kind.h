// What kind of picture a terminal can show, decided from its environment
// and, where that does not tell, from its replies to one query.
#pragma once

#include <optional>
#include <string>

#include "host/screen/cells.h"
#include "host/screen/terminal_query.h"

namespace pmdc::screen {

// Best first: pixels through a graphics protocol, else character cells.
enum class PictureKind { kitty, iterm2, sixel, cells };

// The environment variables that say which terminal this is.
struct TerminalEnvironment {
  std::string term, term_program, term_program_version, lc_terminal, colorterm;
  bool kitty_window = false;  // KITTY_WINDOW_ID is set
  bool in_tmux = false;       // TMUX is set: tmux answers for the terminal
  bool in_screen = false;     // STY is set: GNU screen, likewise
  bool vte = false;           // VTE_VERSION is set
  bool konsole = false;       // KONSOLE_VERSION is set
};

TerminalEnvironment read_terminal_environment();

// The kind the environment alone tells, if it tells one: character cells
// for terminals that draw no pictures and for multiplexers whose version
// passes none on, so that nothing waits for an answer known beforehand.
std::optional<PictureKind> picture_from_environment(const TerminalEnvironment& env);

// False for terminals that print what they do not understand, such as the
// Linux console, and behind a multiplexer (tmux, GNU screen): they are
// asked the device attributes only.
bool may_ask_graphics(const TerminalEnvironment& env);

// The kind for a terminal whose environment did not tell, from its replies.
PictureKind picture_from_replies(const TerminalReplies& replies);

CellColours cell_colours(const TerminalEnvironment& env);

const char* picture_name(PictureKind kind);

}  // namespace pmdc::screen
