#include "tests/support/scripted_console.h"

#include <algorithm>

#include "host/console/key_decoder.h"

namespace pmdc {

std::optional<std::string> ScriptedConsole::read_line() {
  if (position_ >= input_.size()) return std::nullopt;
  const std::size_t end = input_.find('\n', position_);
  std::string line = input_.substr(position_, end == std::string::npos ? end : end - position_);
  position_ = end == std::string::npos ? input_.size() : end + 1;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

KeyRead ScriptedConsole::read_key(int) {
  if (pending_keys_.empty()) {
    if (position_ >= input_.size()) return {KeyRead::Kind::end, 0};
    // The whole script is there at once, so nothing more can come in time.
    const std::size_t available = std::min(input_.size() - position_, MAX_KEY_SEQUENCE);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(input_.data() + position_);
    const DecodedKey key = decode_key({bytes, available}, false);
    position_ += key.consumed;
    pending_keys_.insert(pending_keys_.end(), key.codes.begin(), key.codes.end());
  }
  const std::uint8_t code = pending_keys_.front();
  pending_keys_.pop_front();
  return {KeyRead::Kind::key, code};
}

}  // namespace pmdc
