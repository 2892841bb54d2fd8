#include "platform/screen/terminal_preview.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/screen/half_blocks.h"
#include "platform/screen/sixel.h"

namespace pmdc::screen {

bool da1_reports_sixel(std::string_view reply) {
  const std::size_t start = reply.find("\x1b[?");
  if (start == std::string_view::npos) return false;
  const std::size_t end = reply.find('c', start);
  if (end == std::string_view::npos) return false;
  std::string_view params = reply.substr(start + 3, end - start - 3);
  while (!params.empty()) {
    const std::size_t semi = params.find(';');
    if (params.substr(0, semi) == "4") return true;
    if (semi == std::string_view::npos) break;
    params.remove_prefix(semi + 1);
  }
  return false;
}

void fit_sixel(const TerminalSize& size, int frame_width, int frame_height, int& width,
               int& height) {
  width = frame_width;
  height = frame_height;
  if (size.width_px <= 0 || size.height_px <= 0 || size.rows <= 1) return;
  const int room_w = size.width_px;
  const int room_h = size.height_px - size.height_px / size.rows;
  if (room_w >= frame_width && room_h >= frame_height) return;
  width = std::min(room_w, room_h * frame_width / frame_height);
  height = width * frame_height / frame_width;
}

TerminalPreview::~TerminalPreview() {
  leave();
  if (owned_ && fd_ >= 0) ::close(fd_);
}

std::unique_ptr<TerminalPreview> TerminalPreview::open_controlling(std::string& error) {
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = std::string("no terminal to show the chart on: ") + std::strerror(errno);
    return nullptr;
  }
  return std::make_unique<TerminalPreview>(fd, true);
}

void TerminalPreview::send(std::string_view bytes) const {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the terminal went away; nothing left to show it on
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool TerminalPreview::query_sixel(int timeout_ms) {
  termios before{};
  if (tcgetattr(fd_, &before) != 0) return false;
  termios raw = before;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(fd_, TCSANOW, &raw);
  send("\x1b[c");
  std::string reply;
  // Read only up to the reply's final 'c', so keys typed after it stay queued.
  while (reply.size() < 256) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) break;
    char c = 0;
    if (::read(fd_, &c, 1) != 1) break;
    reply += c;
    if (c == 'c' && reply.find("\x1b[?") != std::string::npos) break;
  }
  tcsetattr(fd_, TCSANOW, &before);
  return da1_reports_sixel(reply);
}

TerminalSize TerminalPreview::size() const {
  TerminalSize size;
  winsize ws{};
  if (ioctl(fd_, TIOCGWINSZ, &ws) == 0) {
    size.columns = ws.ws_col;
    size.rows = ws.ws_row;
    size.width_px = ws.ws_xpixel;
    size.height_px = ws.ws_ypixel;
  }
  if (size.columns <= 0) size.columns = 80;
  if (size.rows <= 0) size.rows = 24;
  return size;
}

// The terminal's modes stay as the console set them: it reads the keys in
// its own raw mode and keeps track of that itself.
void TerminalPreview::enter() {
  if (active_) return;
  send("\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J");
  active_ = true;
}

void TerminalPreview::leave() {
  if (!active_) return;
  send("\x1b[0m\x1b[2J\x1b[?25h\x1b[?1049l");
  active_ = false;
}

void TerminalPreview::show(const Frame& frame, bool sixel, bool clear) {
  if (!active_) return;
  std::string out = clear ? "\x1b[0m\x1b[2J" : "";
  const TerminalSize term = size();
  if (sixel) {
    int w = 0, h = 0;
    fit_sixel(term, frame.width, frame.height, w, h);
    out += "\x1b[H";
    out += encode_sixel(downsample(frame, w, h));
  } else {
    out += render_half_blocks(frame, term.columns, term.rows);
  }
  send(out);
}

}  // namespace pmdc::screen
