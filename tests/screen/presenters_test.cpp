// The choice behind PMDC_DISPLAY, where no display server is reachable.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/console/scripted_console.h"
#include "platform/screen/presenters.h"
#include "platform/vga/adapter.h"

namespace {

// Checks how a display setting becomes a screen when no display server can be reached. SetUp
// clears the environment and puts the adapter in a graphics mode; each test then calls make, which
// gives either a screen to open on that adapter or null with the reason in error_.
class NoDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // SDL_VIDEODRIVER can name a driver that needs no display server, with which a window could
    // open after all.
    unsetenv("SDL_VIDEODRIVER");
    adapter_.bios_set_mode(pmdc::vga::MODE_640X480X16);
  }
  std::unique_ptr<pmdc::Screen> make(const char* display, bool terminal = false) {
    pmdc::ScreenSettings settings;
    settings.display = display;
    settings.console_is_terminal = terminal;
    // Cleared first, so that a message found after a call can only come from that call.
    error_.clear();
    return pmdc::make_screen(settings, error_);
  }
  pmdc::vga::Adapter adapter_;
  std::string error_;
};

TEST_F(NoDisplay, a_window_asked_for_cannot_open_so_graphics_fails) {
  auto screen = make("window");
  ASSERT_NE(screen, nullptr) << error_;
  EXPECT_FALSE(screen->open(adapter_));
}

TEST_F(NoDisplay, auto_and_none_show_nothing_and_read_keys_from_the_console) {
  for (const char* display : {"auto", "", "none", "AUTO", "None"}) {
    auto screen = make(display);
    ASSERT_NE(screen, nullptr) << display << ": " << error_;
    ASSERT_TRUE(screen->open(adapter_)) << display;
    EXPECT_FALSE(screen->takes_text()) << display;
    pmdc::ScriptedConsole console("p");
    const pmdc::KeyRead key = screen->read_key(console);
    EXPECT_EQ(key.kind, pmdc::KeyRead::Kind::key) << display;
    EXPECT_EQ(key.code, 'p') << display;
    // The script holds the single key 'p', so a second read meets the end of the input.
    EXPECT_EQ(screen->read_key(console).kind, pmdc::KeyRead::Kind::end) << display;
    screen->close();
  }
}

TEST_F(NoDisplay, a_value_that_names_no_presenter_is_refused_with_a_reason) {
  EXPECT_EQ(make("sdl"), nullptr);
  EXPECT_NE(error_.find("\"sdl\""), std::string::npos) << error_;
  EXPECT_NE(error_.find("window, terminal, none or auto"), std::string::npos) << error_;
}

}  // namespace
