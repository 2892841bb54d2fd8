// The presenters behind PMDC_DISPLAY and the choice among them.
#include "host/screen/presenters.h"

#include <unistd.h>

#include <cstdio>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "common/environment.h"
#include "common/shown_text.h"
#include "host/screen/capture.h"
#include "host/screen/terminal_preview.h"
#include "host/signals/signals.h"
#if defined(PMDC_HAVE_SDL)
#include "host/screen/sdl_window.h"
#include "host/signals/terminal_rescue.h"
#endif

namespace pmdc {
namespace {

// A window or terminal that could not be opened says why on standard
// error only: the console shows nothing when graphics cannot start.
// Through stdio: the first use of iostreams anywhere in the program would
// build their locales at every start.
void report(const std::string& reason) {
  terminal_rescue::send_held_output();
  std::fprintf(stderr, "pmdc: %s\n", reason.c_str());
}

#if defined(PMDC_HAVE_SDL)
class WindowDisplay final : public Display, public WindowInput {
 public:
  explicit WindowDisplay(bool quiet) : quiet_(quiet) {}

  bool open() override {
    quiet_failure_ = Status();
    const Status opened = window_.open(shown_title(), screen::SCREEN_WIDTH, screen::SCREEN_HEIGHT);
    if (!opened) {
      if (!quiet_) report(opened.error());
      if (window_.display_named()) quiet_failure_ = opened;
    }
    return opened.ok();
  }
  Status quiet_failure() const override { return quiet_failure_; }
  void close() override { window_.close(); }
  void show(screen::Frame frame) override {
    if (window_.is_open()) window_.show(frame);
  }
  int refresh_ms() const override { return 20; }
  bool takes_text() const override { return window_.is_open(); }
  WindowInput* window_input() override { return window_.is_open() ? this : nullptr; }
  bool pump(int timeout_ms, std::deque<WindowEvent>& events) override {
    return window_.pump(timeout_ms, events);
  }
  int event_fd() const override { return window_.event_fd(); }
  void set_title(std::string_view title) override {
    title_ = title;
    window_.set_title(shown_title());
  }
  void set_text_line(std::string_view text) override {
    text_line_ = text;
    window_.set_title(shown_title());
  }

 private:
  // The title bar is the one place a window has for words of ours.
  std::string shown_title() const {
    return text_line_.empty() ? title_ : title_ + " - " + text_line_;
  }

  std::string title_ = "pmdc";
  std::string text_line_;
  bool quiet_ = false;
  Status quiet_failure_;
  screen::SdlWindow window_;
};
#endif

// The chart is shown while a key is awaited; the text screen is back as
// soon as the key arrives, so a message the program writes before it stops
// is on the screen that stays after the run.
class TerminalDisplay final : public Display {
 public:
  explicit TerminalDisplay(bool quiet) : quiet_(quiet) {}

  bool open() override {
    Result<std::unique_ptr<screen::TerminalPreview>> opened =
        screen::TerminalPreview::open_controlling();
    if (!opened) {
      if (!quiet_) report(opened.error());
      return false;
    }
    preview_ = std::move(*opened);
    look_ = preview_->detect(screen::read_terminal_environment());
    return true;
  }

  void close() override {
    preview_.reset();
    frame_.reset();
    adapter_ = nullptr;
  }

  void show(screen::Frame frame) override {
    frame_ = std::move(frame);
    adapter_ = nullptr;
    paint(false);
  }
  // Cells are shrunk from the planes where they lie, with no frame of the
  // whole screen; a picture in pixels is sent whole, from a frame.
  void picture_changed(const vga::Adapter& adapter) override {
    if (look_.kind != screen::PictureKind::cells) {
      show(screen::capture(adapter));
      return;
    }
    frame_.reset();
    adapter_ = &adapter;
    paint(false);
  }
  // The preview is on the screen only while a key is awaited.
  bool shows_frames_at_open() const override { return false; }

  void begin_key_wait() override {
    if (!preview_) return;
    preview_->enter();
    paint(true);
  }
  void end_key_wait() override {
    if (preview_) preview_->leave();
  }
  int refresh_ms() const override { return preview_ ? 100 : -1; }
  void tick() override {
    // Back from a stop (Ctrl-Z, fg): the screen was the shell's meanwhile.
    const bool resumed = take_resumed();
    if (preview_ && (resumed || !(preview_->size() == size_))) paint(true);
  }

  // The save prompt and the name typed at it are drawn on the chart, which
  // is only on the screen while keys are read.
  bool takes_text() const override { return preview_ != nullptr; }

  void set_text_line(std::string_view text) override {
    if (text == bottom_line_) return;
    bottom_line_ = text;
    if (preview_) preview_->show_bottom_line(bottom_line_);
  }
  void set_text_lines(const std::vector<std::string>& lines) override {
    text_lines_ = lines;
    paint(true);
  }
  bool shows_text_lines() const override { return preview_ != nullptr; }

 private:
  // A resized terminal is cleared before the picture is drawn again.
  void paint(bool clear) {
    if (!preview_ || !preview_->active() || (!frame_ && !adapter_)) return;
    const screen::TerminalSize size = preview_->size();
    const screen::Picture picture = frame_ ? screen::Picture(*frame_) : screen::Picture(*adapter_);
    preview_->show(picture, look_, text_lines_, bottom_line_, clear || !(size == size_));
    size_ = size;
  }

  bool quiet_ = false;
  std::unique_ptr<screen::TerminalPreview> preview_;
  // What is shown: a frame pushed, or the adapter's picture itself.
  std::optional<screen::Frame> frame_;
  const vga::Adapter* adapter_ = nullptr;
  screen::TerminalLook look_;
  std::vector<std::string> text_lines_;
  std::string bottom_line_;
  screen::TerminalSize size_{};
};

// Auto: the first display that opens, ending with no picture at all.
class FirstThatOpens final : public Display {
 public:
  // keys_typed_here: the keys come from a terminal, where someone waits.
  FirstThatOpens(std::vector<std::unique_ptr<Display>> candidates, bool keys_typed_here)
      : candidates_(std::move(candidates)), keys_typed_here_(keys_typed_here) {}

  // A display server that was named but could not be reached is said once,
  // with where the chart went instead; none named is the usual headless run.
  bool open() override {
    Status unreached;
    chosen_ = &none_;
    for (auto& candidate : candidates_) {
      if (candidate->open()) {
        chosen_ = candidate.get();
        break;
      }
      if (unreached) unreached = candidate->quiet_failure();
    }
    if (!unreached) {
      report(unreached.error() + (chosen_ == &none_
                                      ? "; the chart is not shown"
                                      : "; the chart is shown in the terminal instead"));
    }
    return true;
  }
  void close() override {
    if (chosen_) chosen_->close();
    chosen_ = nullptr;
  }
  void show(screen::Frame frame) override { current().show(std::move(frame)); }
  void picture_changed(const vga::Adapter& adapter) override { current().picture_changed(adapter); }
  bool shows_frames() const override { return current().shows_frames(); }
  bool shows_frames_at_open() const override { return current().shows_frames_at_open(); }
  void begin_key_wait() override {
    // Whoever types the key would otherwise wait on a chart they cannot see.
    if (chosen_ == &none_ && keys_typed_here_ && !said_unseen_) {
      report(
          "the chart cannot be shown here (no window, and no terminal to draw it in); "
          "a key is awaited: P prints the chart, S saves the motor data, any other key ends");
      said_unseen_ = true;
    }
    current().begin_key_wait();
  }
  void end_key_wait() override { current().end_key_wait(); }
  int refresh_ms() const override { return current().refresh_ms(); }
  void tick() override { current().tick(); }
  bool takes_text() const override { return current().takes_text(); }
  WindowInput* window_input() override { return current().window_input(); }
  void set_title(std::string_view title) override {
    for (auto& candidate : candidates_) candidate->set_title(title);
  }
  void set_text_line(std::string_view text) override { current().set_text_line(text); }
  void set_text_lines(const std::vector<std::string>& lines) override {
    current().set_text_lines(lines);
  }
  bool shows_text_lines() const override { return current().shows_text_lines(); }

 private:
  Display& current() { return chosen_ ? *chosen_ : none_; }
  const Display& current() const {
    if (chosen_) return *chosen_;
    return none_;
  }

  std::vector<std::unique_ptr<Display>> candidates_;
  NullDisplay none_;
  Display* chosen_ = nullptr;
  bool keys_typed_here_ = false;
  bool said_unseen_ = false;
};

class UnavailableWindow final : public Display {
 public:
  bool open() override {
    report("this build has no window (built without SDL2)");
    return false;
  }
  void close() override {}
  void show(screen::Frame) override {}
  bool shows_frames() const override { return false; }
};

std::unique_ptr<Display> make_window(bool quiet) {
#if defined(PMDC_HAVE_SDL)
  return std::make_unique<WindowDisplay>(quiet);
#else
  if (quiet) return nullptr;
  return std::make_unique<UnavailableWindow>();
#endif
}

// nullptr for a value that names no display.
std::unique_ptr<Display> display_named(const DisplaySettings& settings) {
  const std::string display = lower_case(settings.display);
  if (display == "window") return make_window(false);
  if (display == "terminal") return std::make_unique<TerminalDisplay>(false);
  if (display == "none") return std::make_unique<NullDisplay>();
  if (display == "auto" || display.empty()) {
    std::vector<std::unique_ptr<Display>> candidates;
    // The window simply tries to open (quietly) when graphics starts: a
    // probe now would start and stop the video system once more for nothing.
    if (auto window = make_window(true)) candidates.push_back(std::move(window));
    if (settings.console_is_terminal) candidates.push_back(std::make_unique<TerminalDisplay>(true));
    return std::make_unique<FirstThatOpens>(std::move(candidates), ::isatty(STDIN_FILENO) == 1);
  }
  return nullptr;
}

}  // namespace

Result<std::unique_ptr<Display>> make_display(const DisplaySettings& settings) {
  std::unique_ptr<Display> display = display_named(settings);
  if (!display) {
    return Failure{"PMDC_DISPLAY must be window, terminal, none or auto, not \"" +
                   escaped(settings.display) + "\""};
  }
  return display;
}

}  // namespace pmdc
