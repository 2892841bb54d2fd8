/*
 * Plays a prepared string back as console input. Lines and keys advance one shared position, so
 * text taken by one call is gone for the other; queued key codes come before the string.
 */
#include "platform/console/scripted_console.h"

namespace pmdc {

std::optional<std::string> ScriptedConsole::read_line() {
  if (position_ >= input_.size()) return std::nullopt;
  const std::size_t end = input_.find('\n', position_);
  std::string line = input_.substr(position_, end == std::string::npos ? end : end - position_);
  // "a\n" yields the line a, then nullopt.
  position_ = end == std::string::npos ? input_.size() : end + 1;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

KeyRead ScriptedConsole::read_key(int) {
  if (!pending_keys_.empty()) {
    const std::uint8_t code = pending_keys_.front();
    pending_keys_.pop_front();
    return {KeyRead::Kind::key, code};
  }
  if (position_ >= input_.size()) return {KeyRead::Kind::end, 0};
  return {KeyRead::Kind::key, static_cast<std::uint8_t>(input_[position_++])};
}

}  // namespace pmdc
