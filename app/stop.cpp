/*
 * Both functions report through bell_line; stop_with then throws, its exception owning a copy of
 * the line without BELL.
 */
#include "app/stop.h"

#include <string>

#include "host/program_stop.h"

namespace pmdc {

void bell_line(Console& console, std::string_view line) {
  std::string text(1, BELL);
  text.append(line);
  console.write_line(text);
}

void stop_with(Console& console, std::string_view line) {
  bell_line(console, line);
  throw ProgramStop{1, std::string(line)};
}

}  // namespace pmdc
