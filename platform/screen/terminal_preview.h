// The chart in a terminal: sixel graphics where the terminal has them,
// half blocks otherwise, on the alternate screen, with the terminal put back
// exactly as it was when the preview ends.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/screen/frame.h"

namespace pmdc::screen {

struct TerminalSize {
  int columns = 0, rows = 0;
  int width_px = 0, height_px = 0;  // 0 when the terminal does not say
  bool operator==(const TerminalSize&) const = default;
};

// True when a primary device attributes reply (ESC [ ? ... c) lists
// attribute 4, sixel graphics.
bool da1_reports_sixel(std::string_view reply);

// The size of a sixel picture of the frame's proportions that fits the
// terminal with one text row to spare, never larger than the frame.
void fit_sixel(const TerminalSize& size, int frame_width, int frame_height, int& width,
               int& height);

class TerminalPreview {
 public:
  // The terminal on fd, read and written; closed at the end when owned.
  TerminalPreview(int fd, bool owned) : fd_(fd), owned_(owned) {}
  TerminalPreview(const TerminalPreview&) = delete;
  TerminalPreview& operator=(const TerminalPreview&) = delete;
  ~TerminalPreview();

  // The controlling terminal, or nullptr with the reason in error.
  static std::unique_ptr<TerminalPreview> open_controlling(std::string& error);

  // Asks the terminal for its device attributes; false when it does not
  // answer with sixel support within timeout_ms.
  bool query_sixel(int timeout_ms);
  TerminalSize size() const;

  // Switches to the alternate screen with the cursor hidden; leave() undoes
  // exactly that. The terminal's modes are left alone (the console's).
  void enter();
  void leave();
  bool active() const { return active_; }

  // Paints the frame (clearing the screen first when asked).
  void show(const Frame& frame, bool sixel, bool clear);

 private:
  void send(std::string_view bytes) const;

  int fd_ = -1;
  bool owned_ = false;
  bool active_ = false;
};

}  // namespace pmdc::screen
