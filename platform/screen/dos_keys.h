// DOS keyboard codes for the keys that are not plain characters, shared by
// every key source so a key means the same from the window and the terminal.
#pragma once

#include <cstdint>
#include <vector>

namespace pmdc::screen {

enum class NamedKey {
  enter,
  escape,
  backspace,
  tab,
  back_tab,
  up,
  down,
  left,
  right,
  home,
  end,
  page_up,
  page_down,
  insert,
  del,
  f1,
  f2,
  f3,
  f4,
  f5,
  f6,
  f7,
  f8,
  f9,
  f10,
  f11,
  f12,
};

// One code for the control keys, 0 and the second code for extended keys.
std::vector<std::uint8_t> dos_codes(NamedKey key);

}  // namespace pmdc::screen
