// The screenshot writer. The picture goes to a temporary file beside the
// target and is renamed into place, so a reader sees either the old file or
// the whole new one. It is not synced: a screenshot lost to a power cut is
// made again by running the motor again, and the sync cost more than the
// rest of a headless run.
#include "platform/png/png_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/png/png_encoder.h"

namespace pmdc {

namespace {

constexpr int WIDTH = vga::SCREEN_WIDTH;
constexpr int HEIGHT = vga::SCREEN_HEIGHT;
constexpr int COLORS = vga::COLOUR_COUNT;

std::string reason(const std::string& path, const std::string& why) {
  return "Unable to write screenshot " + path + ": " + why;
}

// Mode for a new file: what the existing one had, else what the umask allows
// (mkstemp alone would leave it readable by the owner only).
mode_t target_mode(const struct stat* existing) {
  if (existing != nullptr) return existing->st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The whole file in one write where the target takes it; a reason on failure.
std::optional<std::string> write_to(int fd, const std::vector<std::uint8_t>& bytes,
                                    const std::string& path) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return reason(path, std::strerror(n < 0 ? errno : EIO));
    done += static_cast<std::size_t>(n);
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::uint8_t> encode_screen_png(const vga::Adapter& adapter) {
  std::vector<vga::Rgb8> palette;
  for (int i = 0; i < COLORS; ++i) palette.push_back(adapter.shown_color(i));
  return encode_png(WIDTH, HEIGHT, palette, 0,
                    [&adapter](int y, std::uint8_t* row) { adapter.read_row_nibbles(y, row); });
}

std::optional<std::string> write_screenshot_png(const vga::Adapter& adapter,
                                                const std::string& path) {
  const std::vector<std::uint8_t> bytes = encode_screen_png(adapter);
  if (bytes.empty()) return reason(path, "out of memory");

  struct stat existing {};
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) {
    // A device or pipe cannot be replaced by renaming; write into it as it is.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return reason(path, std::strerror(errno));
    auto failure = write_to(fd, bytes, path);
    if (::close(fd) != 0 && !failure) failure = reason(path, std::strerror(errno));
    return failure;
  }

  std::string temp = path + ".tmp-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return reason(path, std::strerror(errno));
  auto failure = write_to(fd, bytes, path);
  if (!failure && ::fchmod(fd, target_mode(exists ? &existing : nullptr)) != 0) {
    failure = reason(path, std::strerror(errno));
  }
  if (::close(fd) != 0 && !failure) failure = reason(path, std::strerror(errno));
  if (!failure && ::rename(temp.c_str(), path.c_str()) != 0) {
    failure = reason(path, std::strerror(errno));
  }
  if (failure) ::unlink(temp.c_str());
  return failure;
}

}  // namespace pmdc
