#include "host/console/key_decoder.h"

#include <optional>

#include "host/console/dos_keys.h"

namespace pmdc {
namespace {

NamedKey function_key(int n) {  // F1 is 1
  return static_cast<NamedKey>(static_cast<int>(NamedKey::f1) + n - 1);
}

DecodedKey plain(std::uint8_t byte) {
  // Terminals send DEL for the backspace key; DOS calls it 8.
  return {DecodedKey::Status::complete, {byte == 127 ? std::uint8_t{8} : byte}, 1};
}

DecodedKey named(NamedKey key, std::size_t consumed) {
  return {DecodedKey::Status::complete, dos_codes(key), consumed};
}

// A sequence we do not know is still one key press: it ends a wait like an
// Escape would, and its bytes do not leak out as typed characters.
DecodedKey unknown(std::size_t consumed) {
  return {DecodedKey::Status::complete, {ESCAPE_BYTE}, consumed};
}

DecodedKey lone_escape() {
  return {DecodedKey::Status::complete, {ESCAPE_BYTE}, 1};
}

std::optional<NamedKey> letter_key(std::uint8_t final_byte) {
  switch (final_byte) {
    case 'A':
      return NamedKey::up;
    case 'B':
      return NamedKey::down;
    case 'C':
      return NamedKey::right;
    case 'D':
      return NamedKey::left;
    case 'H':
      return NamedKey::home;
    case 'F':
      return NamedKey::end;
    case 'P':
      return function_key(1);
    case 'Q':
      return function_key(2);
    case 'R':
      return function_key(3);
    case 'S':
      return function_key(4);
    case 'Z':
      return NamedKey::back_tab;
    default:
      return std::nullopt;
  }
}

std::optional<NamedKey> tilde_key(int number) {
  switch (number) {
    case 1:
    case 7:
      return NamedKey::home;
    case 2:
      return NamedKey::insert;
    case 3:
      return NamedKey::del;
    case 4:
    case 8:
      return NamedKey::end;
    case 5:
      return NamedKey::page_up;
    case 6:
      return NamedKey::page_down;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return function_key(number - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return function_key(number - 11);
    case 23:
      return NamedKey::f11;
    case 24:
      return NamedKey::f12;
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
      return named(function_key(bytes[3] - 'A' + 1), 4);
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
        if (auto key = tilde_key(first_number)) return named(*key, consumed);
        return unknown(consumed);
      }
      if (auto key = letter_key(b)) return named(*key, consumed);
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
  if (auto key = letter_key(b)) return named(*key, 3);
  if (b == 'M') return named(NamedKey::enter, 3);  // keypad Enter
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
