#include "platform/console/key_decoder.h"

#include <optional>

namespace pmdc {
namespace {

constexpr std::uint8_t UP = 72, DOWN = 80, LEFT = 75, RIGHT = 77, HOME = 71, END = 79, PAGE_UP = 73,
                       PAGE_DOWN = 81, INSERT = 82, DEL = 83, F1 = 59, F11 = 133, F12 = 134,
                       BACK_TAB = 15;

DecodedKey plain(std::uint8_t byte) {
  // Terminals send DEL for the backspace key; DOS calls it 8.
  return {DecodedKey::Status::complete, {byte == 127 ? std::uint8_t{8} : byte}, 1};
}

DecodedKey extended(std::uint8_t second, std::size_t consumed) {
  return {DecodedKey::Status::complete, {0, second}, consumed};
}

// A sequence we do not know is still one key press: it ends a wait like an
// Escape would, and its bytes do not leak out as typed characters.
DecodedKey unknown(std::size_t consumed) {
  return {DecodedKey::Status::complete, {ESCAPE_BYTE}, consumed};
}

DecodedKey lone_escape() {
  return {DecodedKey::Status::complete, {ESCAPE_BYTE}, 1};
}

std::optional<std::uint8_t> letter_key(std::uint8_t final_byte) {
  switch (final_byte) {
    case 'A':
      return UP;
    case 'B':
      return DOWN;
    case 'C':
      return RIGHT;
    case 'D':
      return LEFT;
    case 'H':
      return HOME;
    case 'F':
      return END;
    case 'P':
      return F1;
    case 'Q':
      return F1 + 1;
    case 'R':
      return F1 + 2;
    case 'S':
      return F1 + 3;
    case 'Z':
      return BACK_TAB;
    default:
      return std::nullopt;
  }
}

std::optional<std::uint8_t> tilde_key(int number) {
  switch (number) {
    case 1:
    case 7:
      return HOME;
    case 2:
      return INSERT;
    case 3:
      return DEL;
    case 4:
    case 8:
      return END;
    case 5:
      return PAGE_UP;
    case 6:
      return PAGE_DOWN;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return static_cast<std::uint8_t>(F1 + number - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return static_cast<std::uint8_t>(F1 + 5 + number - 17);
    case 23:
      return F11;
    case 24:
      return F12;
    default:
      return std::nullopt;
  }
}

// ESC [ parameters final: the parameters are digits and ';' (modifiers such
// as ESC [ 1 ; 5 A only change the key's shift state, which we ignore).
DecodedKey decode_csi(std::span<const std::uint8_t> bytes, bool more_may_come) {
  // The Linux console's F1..F5: ESC [ [ A .. ESC [ [ E.
  if (bytes.size() >= 3 && bytes[2] == '[') {
    if (bytes.size() < 4) {
      return more_may_come ? DecodedKey{DecodedKey::Status::need_more, {}, 0} : lone_escape();
    }
    if (bytes[3] >= 'A' && bytes[3] <= 'E') {
      return extended(static_cast<std::uint8_t>(F1 + bytes[3] - 'A'), 4);
    }
    return unknown(4);
  }
  int first_number = -1;
  int number = -1;
  bool first_done = false;
  for (std::size_t i = 2; i < bytes.size(); ++i) {
    const std::uint8_t b = bytes[i];
    if (i >= MAX_KEY_SEQUENCE) return lone_escape();
    if (b >= '0' && b <= '9') {
      number = (number < 0 ? 0 : number) * 10 + (b - '0');
      if (number > 9999) number = 9999;
      continue;
    }
    if (b == ';') {
      if (!first_done) first_number = number;
      first_done = true;
      number = -1;
      continue;
    }
    if (!first_done) first_number = number;
    if (b >= 0x40 && b <= 0x7e) {
      const std::size_t consumed = i + 1;
      if (b == '~') {
        if (auto key = tilde_key(first_number)) return extended(*key, consumed);
        return unknown(consumed);
      }
      if (auto key = letter_key(b)) return extended(*key, consumed);
      return unknown(consumed);
    }
    // Intermediate bytes (' ' to '/') and private markers ('<' to '?') belong
    // to sequences that are not keys; anything else breaks the sequence off.
    if (b >= 0x20 && b <= 0x3f) continue;
    return lone_escape();
  }
  return more_may_come ? DecodedKey{DecodedKey::Status::need_more, {}, 0} : lone_escape();
}

// ESC O final: what terminals send for the cursor keys and F1..F4 in
// application mode.
DecodedKey decode_ss3(std::span<const std::uint8_t> bytes, bool more_may_come) {
  if (bytes.size() < 3) {
    return more_may_come ? DecodedKey{DecodedKey::Status::need_more, {}, 0} : lone_escape();
  }
  const std::uint8_t b = bytes[2];
  if (auto key = letter_key(b)) return extended(*key, 3);
  if (b == 'M') return {DecodedKey::Status::complete, {13}, 3};  // keypad Enter
  return unknown(3);
}

}  // namespace

DecodedKey decode_key(std::span<const std::uint8_t> bytes, bool more_may_come) {
  if (bytes[0] != ESCAPE_BYTE) return plain(bytes[0]);
  if (bytes.size() < 2) {
    return more_may_come ? DecodedKey{DecodedKey::Status::need_more, {}, 0} : lone_escape();
  }
  if (bytes[1] == '[') return decode_csi(bytes, more_may_come);
  if (bytes[1] == 'O') return decode_ss3(bytes, more_may_come);
  // Escape followed by anything else is the Escape key, and what follows is
  // a key of its own.
  return lone_escape();
}

}  // namespace pmdc
