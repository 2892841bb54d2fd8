// Outside text (a name the user gave, an environment value) shown inside a
// one-line message: control characters must not move the cursor, recolour
// the terminal or break the line.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace pmdc {

// Each control character as "?": the printer's messages have always said
// it so.
inline std::string printable(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    out += (u < 0x20 || u == 0x7F) ? '?' : c;
  }
  return out;
}

// A value in double quotes, its control characters as printable() shows them.
inline std::string quoted(std::string_view text) {
  std::string out(1, '"');
  out += printable(text);
  out += '"';
  return out;
}

// Each control character, and the backslash, as an escape that tells
// exactly what was there.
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

}  // namespace pmdc
