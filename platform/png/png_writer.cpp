// The screenshot writer. The picture goes to a temporary file beside the
// target, is synced, and is renamed into place, so a reader sees either the
// old file or the whole new one.
#include "platform/png/png_writer.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace pmdc {

namespace {

constexpr int WIDTH = vga::SCREEN_WIDTH;
constexpr int HEIGHT = vga::SCREEN_HEIGHT;
constexpr int COLORS = vga::COLOUR_COUNT;

// What the libpng callbacks share with the encoder; plain data only, since
// the error path leaves by longjmp.
struct Sink {
  int fd = -1;
  int saved_errno = 0;
  char message[128] = {};
  std::jmp_buf jump;
};

void on_png_error(png_structp png, png_const_charp message) {
  auto* sink = static_cast<Sink*>(png_get_error_ptr(png));
  if (sink->message[0] == '\0') std::snprintf(sink->message, sizeof sink->message, "%s", message);
  std::longjmp(sink->jump, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

void on_png_write(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  while (length > 0) {
    const ssize_t n = ::write(sink->fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      sink->saved_errno = n < 0 ? errno : EIO;
      png_error(png, "write failed");
    }
    data += n;
    length -= static_cast<png_size_t>(n);
  }
}

void on_png_flush(png_structp) {}

// Encodes the indexed picture to sink.fd; false with sink filled on failure.
// No object with a destructor lives in this frame, so the longjmp is safe.
bool encode(Sink& sink, png_bytepp rows, const png_color* palette) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, on_png_error, on_png_warning);
  if (png == nullptr) {
    std::snprintf(sink.message, sizeof sink.message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(sink.message, sizeof sink.message, "out of memory");
    return false;
  }
  if (setjmp(sink.jump) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &sink, on_png_write, on_png_flush);
  png_set_IHDR(png, info, WIDTH, HEIGHT, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, COLORS);
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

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

// Writes the picture to fd and syncs it; a reason on failure.
std::optional<std::string> write_to(int fd, bool sync, png_bytepp rows, const png_color* palette,
                                    const std::string& path) {
  Sink sink;
  sink.fd = fd;
  if (!encode(sink, rows, palette)) {
    return reason(path, sink.saved_errno != 0 ? std::strerror(sink.saved_errno) : sink.message);
  }
  if (sync && ::fsync(fd) != 0) return reason(path, std::strerror(errno));
  return std::nullopt;
}

}  // namespace

std::optional<std::string> write_screenshot_png(const vga::Adapter& adapter,
                                                const std::string& path) {
  std::vector<png_byte> pixels(static_cast<std::size_t>(WIDTH) * HEIGHT);
  std::vector<png_bytep> rows(HEIGHT);
  for (int y = 0; y < HEIGHT; ++y) {
    rows[y] = pixels.data() + static_cast<std::size_t>(y) * WIDTH;
    for (int x = 0; x < WIDTH; ++x) rows[y][x] = adapter.pixel(x, y) & 0x0F;
  }
  std::array<png_color, COLORS> palette{};
  for (int i = 0; i < COLORS; ++i) {
    const vga::Rgb8 c = adapter.shown_color(i);
    palette[i] = png_color{c.r, c.g, c.b};
  }

  struct stat existing {};
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) {
    // A device or pipe cannot be replaced by renaming; write into it as it is.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return reason(path, std::strerror(errno));
    auto failure = write_to(fd, false, rows.data(), palette.data(), path);
    if (::close(fd) != 0 && !failure) failure = reason(path, std::strerror(errno));
    return failure;
  }

  std::string temp = path + ".tmp-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return reason(path, std::strerror(errno));
  auto failure = write_to(fd, true, rows.data(), palette.data(), path);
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
