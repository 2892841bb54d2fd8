#include "host/screen/terminal_kind.h"

#include <sstream>
#include <string_view>

#include "common/environment.h"

namespace pmdc::screen {
namespace {

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// A multiplexer between us and the terminal passes no graphics of ours on;
// only its own answers count then.
bool behind_multiplexer(const TerminalEnvironment& env) {
  return env.in_tmux || env.in_screen || env.term.rfind("screen", 0) == 0 ||
         env.term.rfind("tmux", 0) == 0;
}

// The first release of tmux that can draw sixel pictures (when built
// with them; it then says so in its own answer).
constexpr int TMUX_SIXEL_MAJOR = 3, TMUX_SIXEL_MINOR = 4;

// tmux older than its first release with pictures: its version is given as
// "3.3a", "3.2" or the like; anything else may be newer.
bool tmux_without_pictures(const TerminalEnvironment& env) {
  if (!env.in_tmux || env.term_program != "tmux") return false;
  int major = 0, minor = 0;
  char dot = 0;
  std::istringstream version(env.term_program_version);
  if (!(version >> major >> dot >> minor) || dot != '.') return false;
  return major < TMUX_SIXEL_MAJOR || (major == TMUX_SIXEL_MAJOR && minor < TMUX_SIXEL_MINOR);
}

// No picture at all: no terminal type, the dumb one, the consoles of Linux
// and the BSDs, and the VT models before sixel; GNU screen passes none on.
bool cells_only(const TerminalEnvironment& env) {
  const std::string& t = env.term;
  for (const char* prefix : {"linux", "cons", "vt100", "vt102", "vt220"})
    if (t.rfind(prefix, 0) == 0) return true;
  return t.empty() || t == "dumb" || t == "vt52" || (env.in_screen && !env.in_tmux) ||
         tmux_without_pictures(env);
}

}  // namespace

TerminalEnvironment read_terminal_environment() {
  TerminalEnvironment env;
  env.term = environment("TERM");
  env.term_program = environment("TERM_PROGRAM");
  env.term_program_version = environment("TERM_PROGRAM_VERSION");
  env.lc_terminal = environment("LC_TERMINAL");
  env.colorterm = environment("COLORTERM");
  env.kitty_window = in_environment("KITTY_WINDOW_ID");
  env.in_tmux = in_environment("TMUX");
  env.in_screen = in_environment("STY");
  env.vte = in_environment("VTE_VERSION");
  env.konsole = in_environment("KONSOLE_VERSION");
  return env;
}

std::optional<PictureKind> picture_from_environment(const TerminalEnvironment& env) {
  if (cells_only(env)) return PictureKind::cells;
  if (behind_multiplexer(env)) return std::nullopt;
  if (env.kitty_window || env.term == "xterm-kitty" || env.term == "xterm-ghostty" ||
      env.term_program == "WezTerm" || env.term_program == "ghostty")
    return PictureKind::kitty;
  if (env.term_program == "iTerm.app" || env.lc_terminal == "iTerm2") return PictureKind::iterm2;
  if (env.term_program == "mintty") return PictureKind::iterm2;
  return std::nullopt;
}

bool may_ask_graphics(const TerminalEnvironment& env) {
  // A multiplexer takes an escape string it does not pass through for a
  // title, and keeps it after the run.
  if (behind_multiplexer(env)) return false;
  const std::string& t = env.term;
  return !(t.empty() || t == "dumb" || t.rfind("linux", 0) == 0 || t.rfind("vt", 0) == 0 ||
           t.rfind("cons", 0) == 0);
}

PictureKind picture_from_replies(const TerminalReplies& replies) {
  if (replies.kitty_graphics) return PictureKind::kitty;
  if (replies.sixel) return PictureKind::sixel;
  return PictureKind::cells;
}

CellColours cell_colours(const TerminalEnvironment& env) {
  if (env.colorterm == "truecolor" || env.colorterm == "24bit" || contains(env.term, "direct"))
    return CellColours::direct;
  // tmux takes 24-bit colour whatever the terminal outside it, and converts.
  if (env.in_tmux) return CellColours::direct;
  if (env.kitty_window || env.term == "xterm-kitty" || env.term_program == "iTerm.app" ||
      env.term_program == "WezTerm" || env.vte || env.konsole)
    return CellColours::direct;
  if (contains(env.term, "256")) return CellColours::palette256;
  return CellColours::ansi16;
}

const char* picture_name(PictureKind kind) {
  switch (kind) {
    case PictureKind::kitty:
      return "kitty graphics";
    case PictureKind::iterm2:
      return "iTerm2 inline images";
    case PictureKind::sixel:
      return "sixel";
    case PictureKind::cells:
      break;
  }
  return "character cells";
}

}  // namespace pmdc::screen
