// The one reader of the process environment, for the program's settings
// and for what the host tells it (the display server, the terminal).
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace pmdc {

// The variable's value; empty when it is unset.
inline std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// Whether the variable is there at all, empty or not.
inline bool in_environment(const char* name) {
  return std::getenv(name) != nullptr;
}

// A setting's words are taken in any case.
inline std::string lower_case(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace pmdc
