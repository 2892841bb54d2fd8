// The choice behind PMDC_DISPLAY, where no display server is reachable.
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/screen/key_source.h"
#include "host/screen/presenters.h"
#include "pc/vga/adapter.h"
#include "tests/support/scripted_console.h"

namespace {

class NoDisplay : public ::testing::Test {
 protected:
  // Runs before each test, so that the outcome does not depend on the desktop or the SDL driver
  // the tests were started under.
  void SetUp() override {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
  }
  // Gives null on refusal and keeps the reason in error_, which is cleared first so that a reason
  // never outlives the call it belongs to.
  std::unique_ptr<pmdc::Display> make(const char* display, bool terminal = false) {
    pmdc::DisplaySettings settings;
    settings.display = display;
    settings.console_is_terminal = terminal;
    error_.clear();
    pmdc::Result<std::unique_ptr<pmdc::Display>> made = pmdc::make_display(settings);
    if (!made) {
      error_ = made.error();
      return nullptr;
    }
    return std::move(*made);
  }
  std::string error_;
};

TEST_F(NoDisplay, a_window_asked_for_cannot_open_so_graphics_fails) {
  // Making the window display succeeds even here; the lack of a display server comes out only in
  // open().
  auto screen = make("window");
  ASSERT_NE(screen, nullptr) << error_;
  EXPECT_FALSE(screen->open());
}

TEST_F(NoDisplay, auto_and_none_show_nothing_and_read_keys_from_the_console) {
  // The capitalised spellings show that case does not matter.
  for (const char* display : {"auto", "", "none", "AUTO", "None"}) {
    auto screen = make(display);
    ASSERT_NE(screen, nullptr) << display << ": " << error_;
    ASSERT_TRUE(screen->open()) << display;
    EXPECT_FALSE(screen->takes_text()) << display;
    EXPECT_EQ(screen->window_input(), nullptr) << display;
    // The script holds a single key: the first next() must deliver it, and the second must report
    // the end instead of waiting for a window that does not exist.
    pmdc::ScriptedConsole console("p");
    pmdc::ConsoleAndWindowKeys keys(console, *screen);
    const pmdc::KeyEvent key = keys.next(screen->refresh_ms());
    EXPECT_EQ(key.kind, pmdc::KeyEvent::Kind::key) << display;
    EXPECT_EQ(key.key, pmdc::DosKey{'p'}) << display;
    EXPECT_EQ(keys.next(screen->refresh_ms()).kind, pmdc::KeyEvent::Kind::end) << display;
    screen->close();
  }
}

TEST_F(NoDisplay, a_value_that_names_no_presenter_is_refused_with_a_reason) {
  EXPECT_EQ(make("sdl"), nullptr);
  // The reason must quote the refused value and list the accepted ones.
  EXPECT_NE(error_.find("\"sdl\""), std::string::npos) << error_;
  EXPECT_NE(error_.find("window, terminal, none or auto"), std::string::npos) << error_;
}

}  // namespace
