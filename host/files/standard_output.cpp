#include "host/files/standard_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/files/sigpipe_guard.h"
#include "host/signals/terminal_rescue.h"

namespace pmdc {

Status write_standard_output(std::string_view text) {
  terminal_rescue::send_held_output();
  SigpipeIgnored guard;
  while (!text.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Failure{std::strerror(errno)};
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace pmdc
