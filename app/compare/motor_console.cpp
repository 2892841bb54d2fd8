#include "app/compare/motor_console.h"

#include <utility>

namespace pmdc {

MotorConsole::MotorConsole(Console& console, std::string heading)
    : console_(console), heading_(std::move(heading)) {}

MotorConsole::~MotorConsole() {
  flush();
}

void MotorConsole::write(std::string_view text) {
  pending_.append(text);
  pass_lines();
}

// Whole lines go out at once; the rest waits, since it may be a prompt
// that the heading must precede.
void MotorConsole::pass_lines() {
  const std::size_t end = pending_.rfind('\n');
  if (end == std::string::npos) return;
  std::size_t start = 0;
  while (start <= end) {
    const std::size_t line_end = pending_.find('\n', start);
    if (pending_[start] == BELL) last_bell_line_ = pending_.substr(start + 1, line_end - start - 1);
    start = line_end + 1;
  }
  console_.write(std::string_view(pending_).substr(0, end + 1));
  pending_.erase(0, end + 1);
}

void MotorConsole::flush() {
  if (pending_.empty()) return;
  console_.write(pending_);
  pending_.clear();
}

void MotorConsole::before_input() {
  if (!headed_) {
    headed_ = true;
    console_.write_line(heading_);
  }
  flush();
}

void MotorConsole::clear_screen() {
  flush();
  console_.clear_screen();
}

void MotorConsole::goto_xy(int column, int row) {
  flush();
  console_.goto_xy(column, row);
}

void MotorConsole::text_color(int foreground, int background) {
  flush();
  console_.text_color(foreground, background);
}

std::optional<std::string> MotorConsole::read_line() {
  before_input();
  return console_.read_line();
}

KeyRead MotorConsole::read_key(int timeout_ms) {
  before_input();
  return console_.read_key(timeout_ms);
}

}  // namespace pmdc
