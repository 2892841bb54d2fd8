// A console for tests: input is given up front, output is recorded.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

#include "host/console/console.h"

namespace pmdc {

class ScriptedConsole final : public Console {
 public:
  explicit ScriptedConsole(std::string input = {}) : input_(std::move(input)) {}

  void write(std::string_view text) override { output_.append(text); }
  void clear_screen() override { ++clears_; }
  void goto_xy(int column, int row) override {
    cursor_column_ = column;
    cursor_row_ = row;
  }
  void text_color(int foreground, int background) override {
    foreground_ = foreground;
    background_ = background;
  }
  std::optional<std::string> read_line() override;
  KeyRead read_key(int timeout_ms) override;
  void expect_key() override { ++keys_expected_; }
  bool is_terminal() const override { return false; }

  const std::string& output() const { return output_; }
  std::string remaining_input() const { return input_.substr(position_); }
  int clears() const { return clears_; }
  int keys_expected() const { return keys_expected_; }
  int cursor_column() const { return cursor_column_; }
  int cursor_row() const { return cursor_row_; }
  int foreground() const { return foreground_; }
  int background() const { return background_; }

 private:
  std::string input_;
  std::size_t position_ = 0;
  std::deque<std::uint8_t> pending_keys_;
  std::string output_;
  int clears_ = 0;
  int keys_expected_ = 0;
  int cursor_column_ = 0, cursor_row_ = 0;
  int foreground_ = 7, background_ = 0;
};

}  // namespace pmdc
