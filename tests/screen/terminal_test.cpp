// The terminal preview on a pseudo-terminal: the device attributes query and
// putting the terminal back exactly as it was.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "platform/screen/terminal_preview.h"

namespace {

using pmdc::screen::TerminalPreview;

// A terminal whose screen side is read all the time, as an emulator would,
// so a large picture never blocks the writer.
class PseudoTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    winsize ws{};
    ws.ws_col = 100;
    ws.ws_row = 40;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &ws), 0);
    reader_ = std::thread([this] {
      char buf[4096];
      while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 10) <= 0) continue;
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) break;
        std::lock_guard<std::mutex> lock(mutex_);
        screen_.append(buf, static_cast<std::size_t>(n));
      }
    });
  }
  void TearDown() override {
    stop_ = true;
    reader_.join();
    ::close(master_);
    ::close(slave_);
  }
  // Everything written to the terminal since the last call.
  // Waits until the output has been quiet for a while, so a loaded machine
  // does not cut it short.
  std::string drain() {
    std::size_t seen = 0;
    for (int quiet = 0, round = 0; quiet < 4 && round < 100; ++round) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      std::lock_guard<std::mutex> lock(mutex_);
      quiet = screen_.size() == seen ? quiet + 1 : 0;
      seen = screen_.size();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(screen_, {});
  }
  void type(const std::string& s) {
    ASSERT_EQ(::write(master_, s.data(), s.size()), static_cast<ssize_t>(s.size()));
  }

  int master_ = -1, slave_ = -1;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string screen_;
};

bool same_termios(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

TEST(Da1Reply, sixel_only_when_attribute_four_is_listed) {
  struct Case {
    const char* name;
    const char* reply;
    bool sixel;
  };
  const Case cases[] = {
      {"xterm with sixel", "\x1b[?63;1;2;4;6;9;15;22c", true},
      {"four first", "\x1b[?4;62c", true},
      {"four last", "\x1b[?62;4c", true},
      {"tmux", "\x1b[?1;2c", false},
      {"forty is not four", "\x1b[?62;40;44c", false},
      {"no reply", "", false},
      {"unterminated", "\x1b[?62;4", false},
      {"secondary attributes are not asked for", "\x1b[>4;0c", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pmdc::screen::da1_reports_sixel(c.reply), c.sixel) << c.name;
}

TEST_F(PseudoTerminal, query_reads_the_reply_and_leaves_later_keys_queued) {
  // The answer is typed ahead here; unlike a real one it could be echoed
  // before the query turns echo off.
  termios no_echo{};
  ASSERT_EQ(tcgetattr(slave_, &no_echo), 0);
  no_echo.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  ASSERT_EQ(tcsetattr(slave_, TCSANOW, &no_echo), 0);
  TerminalPreview preview(slave_, false);
  type("\x1b[?62;4;22cs\n");  // the answer, then a line typed at once
  EXPECT_TRUE(preview.query_sixel(200));
  EXPECT_EQ(drain(), "\x1b[c");
  char c = 0;
  ASSERT_EQ(::read(slave_, &c, 1), 1);
  EXPECT_EQ(c, 's');

  type("\x1b[?1;2c");
  EXPECT_FALSE(preview.query_sixel(200));
  EXPECT_FALSE(preview.query_sixel(50)) << "a silent terminal means no sixel";
}

TEST_F(PseudoTerminal, leaving_restores_the_screen_cursor_attributes_and_modes) {
  termios before{};
  ASSERT_EQ(tcgetattr(slave_, &before), 0);
  {
    TerminalPreview preview(slave_, false);
    preview.enter();
    termios during{};
    ASSERT_EQ(tcgetattr(slave_, &during), 0);
    EXPECT_TRUE(same_termios(before, during)) << "the modes are the console's to set";
    pmdc::screen::Frame f(640, 480);
    f.palette[0] = {0, 0, 0};
    preview.show(f, false, true);
    const std::string shown = drain();
    EXPECT_EQ(shown.rfind("\x1b[?1049h\x1b[?25l", 0), 0u) << "alternate screen, cursor hidden";
    // 100 x 40 cells: the picture is 100 x 74 half blocks, rows 2 to 38.
    EXPECT_NE(shown.find("\x1b[2;1H"), std::string::npos);
    EXPECT_NE(shown.find("\x1b[38;1H"), std::string::npos);
    EXPECT_EQ(shown.find("\x1b[39;1H"), std::string::npos);
    // Leaving happens in the destructor too, as when the run stops early.
  }
  const std::string after = drain();
  EXPECT_NE(after.find("\x1b[0m"), std::string::npos);
  EXPECT_NE(after.find("\x1b[?25h"), std::string::npos);
  EXPECT_EQ(after.substr(after.size() - 8), "\x1b[?1049l") << "main screen back last";
  termios restored{};
  ASSERT_EQ(tcgetattr(slave_, &restored), 0);
  EXPECT_TRUE(same_termios(before, restored));
}

TEST_F(PseudoTerminal, sixel_preview_shrinks_to_the_pixel_size_the_terminal_reports) {
  winsize ws{};
  ws.ws_col = 80;
  ws.ws_row = 25;
  ws.ws_xpixel = 400;
  ws.ws_ypixel = 400;
  ASSERT_EQ(ioctl(slave_, TIOCSWINSZ, &ws), 0);
  TerminalPreview preview(slave_, false);
  preview.enter();
  drain();
  preview.show(pmdc::screen::Frame(640, 480), true, false);
  const std::string out = drain();
  // 400 wide, 384 high less one 16-pixel row: width 400 keeps 4:3 as 400 x 300.
  EXPECT_NE(out.find("\"1;1;400;300"), std::string::npos);
  EXPECT_EQ(out.rfind("\x1b[H\x1bP", 0), 0u);
}

}  // namespace
