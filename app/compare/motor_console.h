// The console as one motor of a comparison sees it: its first prompt is
// preceded by a line naming the motor's file, so an answer typed is known
// to be for that motor, and the last bell line is kept as the reason when
// the motor stops.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/console/console.h"

namespace pmdc {

class MotorConsole final : public Console {
 public:
  // heading: the line written before the first prompt.
  MotorConsole(Console& console, std::string heading);
  ~MotorConsole() override;
  MotorConsole(const MotorConsole&) = delete;
  MotorConsole& operator=(const MotorConsole&) = delete;

  void write(std::string_view text) override;
  void clear_screen() override;
  void goto_xy(int column, int row) override;
  void text_color(int foreground, int background) override;
  std::optional<std::string> read_line() override;
  KeyRead read_key(int timeout_ms) override;
  bool is_terminal() const override { return console_.is_terminal(); }

  // The last line written that began with the bell, without it.
  const std::string& last_bell_line() const { return last_bell_line_; }

 private:
  void pass_lines();
  void flush();
  void before_input();

  Console& console_;
  std::string heading_;
  bool headed_ = false;
  std::string pending_;  // written since the last line end: a prompt, until input is read
  std::string last_bell_line_;
};

}  // namespace pmdc
