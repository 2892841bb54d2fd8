// The presenters behind PMDC_DISPLAY and the choice among them.
#include "platform/screen/presenters.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <iostream>
#include <vector>

#include "platform/screen/capture.h"
#include "platform/screen/terminal_preview.h"
#if defined(PMDC_HAVE_SDL)
#include "platform/screen/sdl_window.h"
#endif

namespace pmdc {
namespace {

// A window or terminal that could not be opened says why on standard
// error only: the console shows nothing when graphics cannot start.
void report(const std::string& reason) {
  std::cerr << "pmdc: " << reason << '\n';
}

#if defined(PMDC_HAVE_SDL)
KeyRead key(std::uint8_t code) {
  return {KeyRead::Kind::key, code};
}

class WindowScreen final : public Screen {
 public:
  WindowScreen(std::string title, bool quiet) : title_(std::move(title)), quiet_(quiet) {}

  bool open(const vga::Adapter& adapter) override {
    std::string error;
    if (!window_.open(title_, screen::SCREEN_WIDTH, screen::SCREEN_HEIGHT, error)) {
      if (!quiet_) report(error);
      return false;
    }
    adapter_ = &adapter;
    shown_ = false;
    keys_.clear();
    present();
    return true;
  }

  void close() override {
    window_.close();
    adapter_ = nullptr;
  }

  void present() override {
    if (!adapter_ || !window_.is_open()) return;
    const std::uint64_t version = adapter_->picture_version();
    if (shown_ && version == version_) return;
    window_.show(screen::capture(*adapter_));
    version_ = version;
    shown_ = true;
  }

  KeyRead read_key(Console& console) override {
    while (true) {
      if (!keys_.empty()) {
        const std::uint8_t code = keys_.front();
        keys_.pop_front();
        return key(code);
      }
      if (!window_.is_open() || window_.close_requested()) return {KeyRead::Kind::end, 0};
      present();
      // The wait on the window bounds how long a terminal key waits.
      window_.pump(20, keys_);
      if (keys_.empty()) take_console_key(console);
    }
  }

  bool takes_text() const override { return window_.is_open(); }

 private:
  void take_console_key(Console& console) {
    // Asked even after its input has ended (a pipe, /dev/null): that costs
    // nothing, and the console acts on Ctrl-C or a termination signal there.
    const KeyRead first = console.read_key(0);
    if (first.kind != KeyRead::Kind::key) return;
    keys_.push_back(first.code);
    if (first.code == 0) {
      const KeyRead second = console.read_key(100);
      if (second.kind == KeyRead::Kind::key) keys_.push_back(second.code);
    }
  }

  std::string title_;
  bool quiet_ = false;
  screen::SdlWindow window_;
  const vga::Adapter* adapter_ = nullptr;
  std::uint64_t version_ = 0;
  bool shown_ = false;
  std::deque<std::uint8_t> keys_;
};
#endif

class TerminalScreen final : public Screen {
 public:
  explicit TerminalScreen(bool quiet) : quiet_(quiet) {}

  bool open(const vga::Adapter& adapter) override {
    std::string error;
    preview_ = screen::TerminalPreview::open_controlling(error);
    if (!preview_) {
      if (!quiet_) report(error);
      return false;
    }
    // Every terminal of the VT100 line answers at once; the long limit is
    // for slow links, where a late answer would otherwise be read as keys.
    sixel_ = preview_->query_sixel(1000);
    adapter_ = &adapter;
    return true;
  }

  void close() override {
    preview_.reset();
    adapter_ = nullptr;
  }

  void present() override {
    if (!adapter_ || !preview_ || !preview_->active()) return;
    const std::uint64_t version = adapter_->picture_version();
    const screen::TerminalSize size = preview_->size();
    if (shown_ && version == version_ && size == size_) return;
    preview_->show(screen::capture(*adapter_), sixel_, !shown_ || !(size == size_));
    version_ = version;
    size_ = size;
    shown_ = true;
  }

  // The chart is shown while a key is awaited; the text screen is back as
  // soon as the key arrives, so a message the program writes before it
  // stops is on the screen that stays after the run.
  KeyRead read_key(Console& console) override {
    if (awaiting_second_) {
      awaiting_second_ = false;
      return console.read_key(-1);
    }
    if (!preview_) return console.read_key(-1);
    preview_->enter();
    shown_ = false;
    KeyRead got;
    do {
      present();
      got = console.read_key(100);
    } while (got.kind == KeyRead::Kind::timeout);
    preview_->leave();
    awaiting_second_ = got.kind == KeyRead::Kind::key && got.code == 0;
    return got;
  }

  // The save prompt and the name typed at it are drawn on the chart, which
  // is only on the screen while keys are read.
  bool takes_text() const override { return preview_ != nullptr; }

 private:
  bool quiet_ = false;
  std::unique_ptr<screen::TerminalPreview> preview_;
  const vga::Adapter* adapter_ = nullptr;
  bool sixel_ = false;
  bool shown_ = false;
  bool awaiting_second_ = false;
  std::uint64_t version_ = 0;
  screen::TerminalSize size_{};
};

// Auto: the first presenter that opens, ending with no picture at all.
class FirstThatOpens final : public Screen {
 public:
  explicit FirstThatOpens(std::vector<std::unique_ptr<Screen>> candidates)
      : candidates_(std::move(candidates)) {}

  bool open(const vga::Adapter& adapter) override {
    for (auto& candidate : candidates_) {
      if (candidate->open(adapter)) {
        chosen_ = candidate.get();
        return true;
      }
    }
    chosen_ = &none_;
    return true;
  }
  void close() override {
    if (chosen_) chosen_->close();
    chosen_ = nullptr;
  }
  void present() override { current().present(); }
  KeyRead read_key(Console& console) override { return current().read_key(console); }
  bool takes_text() const override { return chosen_ && chosen_->takes_text(); }

 private:
  Screen& current() { return chosen_ ? *chosen_ : none_; }

  std::vector<std::unique_ptr<Screen>> candidates_;
  NullScreen none_;
  Screen* chosen_ = nullptr;
};

class UnavailableWindow final : public Screen {
 public:
  bool open(const vga::Adapter&) override {
    report("this build has no window (built without SDL2)");
    return false;
  }
  void close() override {}
  void present() override {}
  KeyRead read_key(Console& console) override { return console.read_key(-1); }
  bool takes_text() const override { return false; }
};

std::unique_ptr<Screen> make_window(const ScreenSettings& settings, bool quiet) {
#if defined(PMDC_HAVE_SDL)
  return std::make_unique<WindowScreen>(settings.title, quiet);
#else
  (void)settings;
  if (quiet) return nullptr;
  return std::make_unique<UnavailableWindow>();
#endif
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

std::unique_ptr<Screen> make_screen(const ScreenSettings& settings, std::string& error) {
  const std::string display = lower(settings.display);
  if (display == "window") return make_window(settings, false);
  if (display == "terminal") return std::make_unique<TerminalScreen>(false);
  if (display == "none") return std::make_unique<NullScreen>();
  if (display == "auto" || display.empty()) {
    std::vector<std::unique_ptr<Screen>> candidates;
    // The window simply tries to open (quietly) when graphics starts: a
    // probe now would start and stop the video system once more for nothing.
    if (auto window = make_window(settings, true)) candidates.push_back(std::move(window));
    if (settings.console_is_terminal) candidates.push_back(std::make_unique<TerminalScreen>(true));
    return std::make_unique<FirstThatOpens>(std::move(candidates));
  }
  error = "PMDC_DISPLAY must be window, terminal, none or auto, not \"" + settings.display + "\"";
  return nullptr;
}

}  // namespace pmdc
