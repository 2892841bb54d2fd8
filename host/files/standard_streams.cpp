#include "host/files/standard_streams.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pmdc {

namespace {

// One poll tells all three (a closed one is POLLNVAL) instead of a call
// each; where it fails, a call each.
bool is_closed(const pollfd (&streams)[3], bool polled, int fd) {
  if (polled) return (streams[fd].revents & POLLNVAL) != 0;
  return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}

}  // namespace

void open_missing_standard_streams() {
  pollfd streams[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  const bool polled = ::poll(streams, 3, 0) >= 0;
  for (int fd = 0; fd <= 2; ++fd) {
    if (!is_closed(streams, polled, fd)) continue;
    // The lowest free descriptor is this one.
    const int opened = ::open("/dev/null", O_RDWR | O_NOCTTY);
    if (opened >= 0 && opened != fd) ::close(opened);
  }
}

Status finish_standard_output() {
  errno = 0;
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return {};
  return Failure{reason_for(errno != 0 ? errno : EIO)};
}

std::string reason_for(int error) {
  return std::strerror(error);
}

}  // namespace pmdc
