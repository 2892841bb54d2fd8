// The chart in a terminal: kitty graphics, iTerm2 inline images or sixel
// where the terminal draws them, character cells otherwise, on the
// alternate screen, with the terminal put back exactly as it was when the
// preview ends. Lines of text go below the picture.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "host/screen/frame.h"
#include "host/screen/picture.h"
#include "host/screen/terminal_kind.h"

namespace pmdc::screen {

struct TerminalSize {
  int columns = 0, rows = 0;
  int width_px = 0, height_px = 0;  // 0 when the terminal does not say
  bool operator==(const TerminalSize&) const = default;
};

struct TerminalLook {
  PictureKind kind = PictureKind::cells;
  CellColours colours = CellColours::direct;
};

// Where things go on the screen, rows and columns counted from 1.
struct TerminalLayout {
  int picture_rows = 0;                 // rows 1 .. picture_rows hold the picture
  int left = 1, columns = 0, rows = 0;  // a pixel picture's box of cells
  int text_row = 0;                     // the first text line, 0 when there is no room
  int bottom_row = 0;                   // the hint or the prompt
};

// The size of a sixel picture of the frame's proportions that fits the
// terminal with one text row to spare, never larger than the frame.
void fit_sixel(const TerminalSize& size, int frame_width, int frame_height, int& width,
               int& height);

// The bottom row for the hint, the text lines above it when the picture is
// character cells and there is room for them beside a picture of at least
// a third of the screen, the rest for the picture.
TerminalLayout lay_out(const TerminalSize& size, PictureKind kind, int text_lines, int frame_width,
                       int frame_height);

// Text for one line of the screen: control characters shown as '?', cut
// to columns characters.
std::string screen_text(std::string_view text, int columns);

class TerminalPreview {
 public:
  // The terminal on fd, read and written; closed at the end when owned.
  TerminalPreview(int fd, bool owned) : fd_(fd), owned_(owned) {}
  TerminalPreview(const TerminalPreview&) = delete;
  TerminalPreview& operator=(const TerminalPreview&) = delete;
  ~TerminalPreview();

  // The controlling terminal, or why there is none.
  static Result<std::unique_ptr<TerminalPreview>> open_controlling();

  // What the terminal can show: from the environment where it tells, else
  // from the answers to one query that waits at most budget_ms.
  TerminalLook detect(const TerminalEnvironment& env, int budget_ms = QUERY_BUDGET_MS);
  TerminalSize size() const;

  // Switches to the alternate screen with the cursor hidden (sent with
  // the next bytes); leave() undoes exactly that. The terminal's modes are left alone (the
  // console's).
  void enter();
  void leave();
  bool active() const { return active_; }

  // Paints the picture and the text (clearing the screen first when asked).
  void show(const Picture& picture, const TerminalLook& look,
            std::span<const std::string> text_lines, std::string_view bottom_line, bool clear);
  // Rewrites the bottom line alone.
  void show_bottom_line(std::string_view bottom_line);

 private:
  // Writes bytes, after the switch to the alternate screen when it is due.
  void send(std::string_view bytes);
  void write_all(const char* bytes, std::size_t size) const;
  std::string pixels(const Picture& picture, const TerminalLook& look, const TerminalLayout& layout,
                     const TerminalSize& term) const;
  // Appends to out.
  void add_changed_cell_rows(const Picture& picture, const TerminalLook& look,
                             const TerminalLayout& layout, const TerminalSize& term, bool clear,
                             std::string& out);

  int fd_ = -1;
  bool owned_ = false;
  bool active_ = false;
  bool entering_ = false;  // entered, but the switch not yet sent
  bool kitty_shown_ = false;
  std::vector<std::string> sent_rows_;  // the rows of cells on the screen
};

}  // namespace pmdc::screen
