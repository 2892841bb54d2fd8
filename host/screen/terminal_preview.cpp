#include "host/screen/terminal_preview.h"
#include "host/signals/terminal_rescue.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/screen/cells.h"
#include "host/screen/graphics_protocols.h"
#include "host/screen/sixel.h"

namespace pmdc::screen {
namespace {

std::string move_to(int row, int column) {
  return "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
}

std::string text_at(int row, std::string_view text, int columns) {
  return move_to(row, 1) + "\x1b[0m" + screen_text(text, columns) + "\x1b[K";
}

// The box of cells of the frame's proportions inside columns x rows; cells
// of unknown size are taken as twice as tall as wide.
void fit_box(const TerminalSize& size, int rows, int frame_width, int frame_height,
             TerminalLayout& layout) {
  const bool known = size.width_px > 0 && size.height_px > 0;
  const long cell_w = known ? size.width_px / size.columns : 1;
  const long cell_h = known ? size.height_px / size.rows : 2;
  long columns = size.columns;
  long height = columns * cell_w * frame_height / frame_width / std::max(1L, cell_h);
  if (height > rows) {
    height = rows;
    columns = height * cell_h * frame_width / frame_height / std::max(1L, cell_w);
  }
  layout.columns = static_cast<int>(std::max(1L, columns));
  layout.rows = static_cast<int>(std::max(1L, height));
  layout.left = 1 + (size.columns - layout.columns) / 2;
}

}  // namespace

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

TerminalLayout lay_out(const TerminalSize& size, PictureKind kind, int text_lines, int frame_width,
                       int frame_height) {
  TerminalLayout layout;
  layout.bottom_row = size.rows;
  layout.picture_rows = std::max(0, size.rows - 1);
  if (kind == PictureKind::cells && text_lines > 0 &&
      layout.picture_rows - text_lines >= size.rows / 3) {
    layout.picture_rows -= text_lines;
    layout.text_row = layout.picture_rows + 1;
  }
  fit_box(size, layout.picture_rows, frame_width, frame_height, layout);
  return layout;
}

std::string screen_text(std::string_view text, int columns) {
  std::string out;
  int shown = 0;
  for (std::size_t i = 0; i < text.size() && shown < columns; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) {
      out += '?';
    } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      out += '?';  // a C1 control, which some terminals obey
      ++i;
    } else {
      out += static_cast<char>(c);
      // Continuation bytes belong to the character already counted.
      while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80)
        out += text[++i];
    }
    ++shown;
  }
  return out;
}

TerminalPreview::~TerminalPreview() {
  leave();
  if (owned_ && fd_ >= 0) ::close(fd_);
}

Result<std::unique_ptr<TerminalPreview>> TerminalPreview::open_controlling() {
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0)
    return Failure{std::string("no terminal to show the chart on: ") + std::strerror(errno)};
  return std::make_unique<TerminalPreview>(fd, true);
}

void TerminalPreview::send(std::string_view bytes) {
  if (!entering_) {
    write_all(bytes.data(), bytes.size());
    return;
  }
  // The switch put before the bytes in one copy of them: they are a chart's worth.
  std::string out = terminal_rescue::enter_sequence();
  out.append(bytes);
  write_all(out.data(), out.size());
  entering_ = false;
  // A stop (Ctrl-Z) or an abrupt end gives the shell its normal screen back.
  terminal_rescue::screen_entered(fd_);
}

void TerminalPreview::write_all(const char* bytes, std::size_t size) const {
  terminal_rescue::send_held_output();
  while (size > 0) {
    const ssize_t n = ::write(fd_, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the terminal went away; nothing left to show it on
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

TerminalLook TerminalPreview::detect(const TerminalEnvironment& env, int budget_ms) {
  TerminalLook look;
  look.colours = cell_colours(env);
  if (const auto told = picture_from_environment(env)) {
    look.kind = *told;
  } else {
    look.kind = picture_from_replies(query_terminal(fd_, budget_ms, may_ask_graphics(env)));
  }
  return look;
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
  sent_rows_.clear();
  // The switch goes out with the first picture, in one write: no blank
  // screen in between, and one wake-up of the terminal instead of two.
  entering_ = true;
  active_ = true;
}

void TerminalPreview::leave() {
  if (!active_) return;
  std::string out;
  if (kitty_shown_) out += kitty_delete_all();
  kitty_shown_ = false;
  out += terminal_rescue::leave_sequence();
  send(out);
  terminal_rescue::screen_left();
  active_ = false;
}

std::string TerminalPreview::pixels(const Picture& picture, const TerminalLook& look,
                                    const TerminalLayout& layout, const TerminalSize& term) const {
  const std::string at = move_to(1, layout.left);
  switch (look.kind) {
    case PictureKind::kitty:
      return at + encode_kitty(picture.whole(), layout.columns, layout.rows);
    case PictureKind::iterm2:
      return at + encode_iterm2(picture.whole(), layout.columns, layout.rows);
    case PictureKind::sixel: {
      int w = 0, h = 0;
      fit_sixel(term, picture.width(), picture.height(), w, h);
      return "\x1b[H" + encode_sixel(picture.shrunk(w, h));
    }
    case PictureKind::cells:
      break;
  }
  return render_cells(picture, term.columns, layout.picture_rows, look.colours);
}

void TerminalPreview::show(const Picture& picture, const TerminalLook& look,
                           std::span<const std::string> text_lines, std::string_view bottom_line,
                           bool clear) {
  if (!active_) return;
  const TerminalSize term = size();
  const TerminalLayout layout = lay_out(term, look.kind, static_cast<int>(text_lines.size()),
                                        picture.width(), picture.height());
  std::string out = clear ? "\x1b[0m\x1b[2J" : "";
  if (look.kind == PictureKind::kitty && kitty_shown_) out += kitty_delete_all();
  if (look.kind == PictureKind::cells) {
    add_changed_cell_rows(picture, look, layout, term, clear, out);
  } else {
    out += pixels(picture, look, layout, term);
  }
  kitty_shown_ = kitty_shown_ || look.kind == PictureKind::kitty;
  if (layout.text_row > 0)
    for (std::size_t i = 0; i < text_lines.size(); ++i)
      out += text_at(layout.text_row + static_cast<int>(i), text_lines[i], term.columns);
  out += text_at(layout.bottom_row, bottom_line, term.columns);
  send(out);
}

// Only the rows of cells that differ from those on the screen: a name typed
// at the save prompt changes a row or two of the chart, not all of it.
void TerminalPreview::add_changed_cell_rows(const Picture& picture, const TerminalLook& look,
                                            const TerminalLayout& layout, const TerminalSize& term,
                                            bool clear, std::string& out) {
  std::vector<std::string> rows =
      render_cell_rows(picture, term.columns, layout.picture_rows, look.colours);
  const bool all = clear || rows.size() != sent_rows_.size();
  std::size_t size = out.size();
  for (const std::string& row : rows) size += row.size();
  out.reserve(size);  // a chart's worth of rows, grown once
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (all || rows[i] != sent_rows_[i]) out += rows[i];
  }
  sent_rows_ = std::move(rows);
}

void TerminalPreview::show_bottom_line(std::string_view bottom_line) {
  if (!active_) return;
  const TerminalSize term = size();
  send(text_at(term.rows, bottom_line, term.columns));
}

}  // namespace pmdc::screen
