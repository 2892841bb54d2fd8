#include "host/console/dos_keys.h"

namespace pmdc {
namespace {

constexpr std::uint8_t EXTENDED_LEAD = 0;

DosKey extended(std::uint8_t second) {
  return {second, true};
}

}  // namespace

DosKey dos_key(NamedKey key) {
  switch (key) {
    case NamedKey::enter:
      return {13};
    case NamedKey::escape:
      return {27};
    case NamedKey::backspace:
      return {8};
    case NamedKey::tab:
      return {9};
    case NamedKey::back_tab:
      return extended(15);
    case NamedKey::up:
      return extended(72);
    case NamedKey::down:
      return extended(80);
    case NamedKey::left:
      return extended(75);
    case NamedKey::right:
      return extended(77);
    case NamedKey::home:
      return extended(71);
    case NamedKey::end:
      return extended(79);
    case NamedKey::page_up:
      return extended(73);
    case NamedKey::page_down:
      return extended(81);
    case NamedKey::insert:
      return extended(82);
    case NamedKey::del:
      return extended(83);
    case NamedKey::f11:
      return extended(133);
    case NamedKey::f12:
      return extended(134);
    default:
      break;  // F1..F10 are consecutive
  }
  return extended(
      static_cast<std::uint8_t>(59 + static_cast<int>(key) - static_cast<int>(NamedKey::f1)));
}

std::vector<std::uint8_t> dos_codes(DosKey key) {
  if (key.extended) return {EXTENDED_LEAD, key.code};
  return {key.code};
}

std::vector<std::uint8_t> dos_codes(NamedKey key) {
  return dos_codes(dos_key(key));
}

std::optional<DosKey> DosKeyReader::take(std::uint8_t code) {
  if (awaiting_second_) {
    awaiting_second_ = false;
    return extended(code);
  }
  if (code == EXTENDED_LEAD) {
    awaiting_second_ = true;
    return std::nullopt;
  }
  return DosKey{code};
}

}  // namespace pmdc
