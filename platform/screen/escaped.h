// Outside text (an environment value) shown inside a one-line message:
// control characters are written as escapes, so they cannot move the
// cursor, recolour the terminal or break the line.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace pmdc::screen {

inline std::string escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u != 0x7F && c != '\\') {
      out += c;
      continue;
    }
    char code[8];
    std::snprintf(code, sizeof code, "\\x%02X", u);
    out += c == '\\' ? std::string("\\\\") : std::string(code);
  }
  return out;
}

}  // namespace pmdc::screen
