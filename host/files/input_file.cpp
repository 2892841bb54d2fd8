#include "host/files/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "host/signals/signals.h"
#include "host/signals/terminal_rescue.h"

namespace pmdc {

InputFile::~InputFile() {
  close();
}

bool InputFile::open(const std::string& path, std::uint64_t max_bytes) {
  close();
  // The console's text is out before an open that may wait (a FIFO).
  terminal_rescue::send_held_output();
  // NOCTTY: naming a terminal device must not make it our controlling one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  // A FIFO with no writer blocks the open until a signal ends the wait.
  if (fd < 0 && errno == EINTR) stop_if_signalled();
  if (fd < 0) return false;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  remaining_ = max_bytes;
  position_ = length_ = 0;
  ended_ = false;
  return true;
}

void InputFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  position_ = length_ = 0;
  ended_ = true;
}

bool InputFile::refill() {
  if (ended_ || fd_ < 0) return false;
  for (;;) {
    if (remaining_ == 0) break;
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer_, remaining_));
    const ssize_t got = ::read(fd_, buffer_, want);
    if (got < 0 && errno == EINTR) {
      stop_if_signalled();
      continue;
    }
    if (got <= 0) break;
    position_ = 0;
    length_ = static_cast<std::size_t>(got);
    remaining_ -= static_cast<std::uint64_t>(got);
    return true;
  }
  ended_ = true;
  return false;
}

int InputFile::peek() {
  if (position_ >= length_ && !refill()) return -1;
  return buffer_[position_];
}

int InputFile::get() {
  const int byte = peek();
  if (byte >= 0) ++position_;
  return byte;
}

}  // namespace pmdc
