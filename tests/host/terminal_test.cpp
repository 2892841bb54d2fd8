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
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "host/screen/terminal_preview.h"
#include "host/screen/terminal_query.h"
#include "host/signals/terminal_rescue.h"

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
        arrived_.notify_all();
      }
    });
  }
  void TearDown() override {
    stop_ = true;
    reader_.join();
    ::close(master_);
    ::close(slave_);
  }
  // Everything written to the terminal since the last call. A mark written
  // after it comes out of the terminal behind it, so once the mark has
  // been read, so has everything before it.
  std::string drain() {
    static constexpr std::string_view MARK = "<pmdc-test-drain-mark>";
    EXPECT_EQ(::write(slave_, MARK.data(), MARK.size()), static_cast<ssize_t>(MARK.size()));
    std::unique_lock<std::mutex> lock(mutex_);
    // One generous bound, far beyond what a loaded machine takes.
    const bool marked = arrived_.wait_for(lock, std::chrono::seconds(20),
                                          [&] { return screen_.find(MARK) != std::string::npos; });
    EXPECT_TRUE(marked) << "the terminal's output did not arrive";
    const std::size_t at = marked ? screen_.find(MARK) : screen_.size();
    std::string out = screen_.substr(0, at);
    screen_.erase(0, marked ? at + MARK.size() : at);
    return out;
  }
  void type(const std::string& s) {
    ASSERT_EQ(::write(master_, s.data(), s.size()), static_cast<ssize_t>(s.size()));
  }

  int master_ = -1, slave_ = -1;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::string screen_;
};

bool same_termios(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

TEST(TerminalReplies, are_read_out_of_what_the_terminal_sent) {
  struct Case {
    const char* name;
    const char* bytes;
    bool answered, sixel, kitty;
    const char* other;
  };
  const Case cases[] = {
      {"xterm with sixel", "\x1b[?63;1;2;4;6;9;15;22c", true, true, false, ""},
      {"four first", "\x1b[?4;62c", true, true, false, ""},
      {"four last", "\x1b[?62;4c", true, true, false, ""},
      {"tmux", "\x1b[?1;2c", true, false, false, ""},
      {"forty is not four", "\x1b[?62;40;44c", true, false, false, ""},
      {"no reply", "", false, false, false, ""},
      {"unterminated", "\x1b[?62;4", false, false, false, ""},
      {"secondary attributes are not asked for", "\x1b[>4;0c", false, false, false, "\x1b[>4;0c"},
      {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[?62;c", true, false, true, ""},
      {"graphics refused", "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62;4c", true, true, false, ""},
      {"keys typed before the reply are kept", "q\x1b[A\x1b[?1;2c", true, false, false, "q\x1b[A"},
  };
  for (const Case& c : cases) {
    const auto r = pmdc::screen::parse_replies(c.bytes);
    EXPECT_EQ(r.answered, c.answered) << c.name;
    EXPECT_EQ(r.sixel, c.sixel) << c.name;
    EXPECT_EQ(r.kitty_graphics, c.kitty) << c.name;
    EXPECT_EQ(r.other, c.other) << c.name;
  }
}

TEST(TerminalReplies, a_reply_is_told_from_keys_by_its_length) {
  constexpr std::size_t INCOMPLETE = std::string_view::npos;
  struct Case {
    const char* name;
    std::string_view bytes;
    std::size_t length;
  };
  const Case cases[] = {
      {"attributes", "\x1b[?62;4cq", 8},
      {"graphics answer", "\x1b_Gi=31;OK\x1b\\x", 12},
      {"a reply still arriving", "\x1b[?62;", INCOMPLETE},
      {"a bare escape may start one", "\x1b", INCOMPLETE},
      {"cursor up is a key", "\x1b[A", 0},
      {"a letter is a key", "c", 0},
      {"F1 is a key", "\x1bOP", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(pmdc::screen::reply_length(c.bytes), c.length) << c.name;
}

TEST(TerminalKind, the_environment_tells_where_it_can) {
  using pmdc::screen::CellColours;
  using pmdc::screen::PictureKind;
  using pmdc::screen::TerminalEnvironment;
  struct Case {
    const char* name;
    TerminalEnvironment env;
    std::optional<PictureKind> told;
    CellColours colours;
  };
  auto env = [](std::string term, std::string program, std::string colorterm) {
    TerminalEnvironment e;
    e.term = std::move(term);
    e.term_program = std::move(program);
    e.colorterm = std::move(colorterm);
    return e;
  };
  TerminalEnvironment kitty_window = env("xterm-256color", "", "");
  kitty_window.kitty_window = true;
  TerminalEnvironment kitty_in_tmux = env("tmux-256color", "tmux", "");
  kitty_in_tmux.kitty_window = true;
  kitty_in_tmux.in_tmux = true;
  TerminalEnvironment iterm_over_ssh = env("xterm-256color", "", "");
  iterm_over_ssh.lc_terminal = "iTerm2";
  TerminalEnvironment gnome = env("xterm-256color", "", "truecolor");
  gnome.vte = true;
  auto tmux = [&env](std::string version) {
    TerminalEnvironment e = env("tmux-256color", "tmux", "");
    e.term_program_version = std::move(version);
    e.in_tmux = true;
    return e;
  };
  TerminalEnvironment gnu_screen = env("screen.xterm-256color", "", "");
  gnu_screen.in_screen = true;
  const Case cases[] = {
      {"kitty by its TERM", env("xterm-kitty", "", ""), PictureKind::kitty, CellColours::direct},
      {"kitty by its window id", kitty_window, PictureKind::kitty, CellColours::direct},
      {"WezTerm", env("xterm-256color", "WezTerm", ""), PictureKind::kitty, CellColours::direct},
      {"iTerm2", env("xterm-256color", "iTerm.app", ""), PictureKind::iterm2, CellColours::direct},
      {"iTerm2 over ssh", iterm_over_ssh, PictureKind::iterm2, CellColours::palette256},
      // tmux takes 24-bit colour and converts it for the terminal outside.
      {"inside tmux only its answers count", kitty_in_tmux, std::nullopt, CellColours::direct},
      {"GNOME terminal asks", gnome, std::nullopt, CellColours::direct},
      {"xterm asks", env("xterm", "", ""), std::nullopt, CellColours::ansi16},
      {"a direct-colour TERM", env("xterm-direct", "", ""), std::nullopt, CellColours::direct},
      // Where no picture can come, nothing is asked.
      {"the Linux console", env("linux", "", ""), PictureKind::cells, CellColours::ansi16},
      {"the dumb terminal", env("dumb", "", ""), PictureKind::cells, CellColours::ansi16},
      {"no terminal type", env("", "", ""), PictureKind::cells, CellColours::ansi16},
      {"a VT100", env("vt100", "", ""), PictureKind::cells, CellColours::ansi16},
      {"a VT340 draws sixel and asks", env("vt340", "", ""), std::nullopt, CellColours::ansi16},
      {"tmux before 3.4 has no pictures", tmux("3.3a"), PictureKind::cells, CellColours::direct},
      {"tmux 3.2 neither", tmux("3.2"), PictureKind::cells, CellColours::direct},
      {"tmux 3.4 may, and asks", tmux("3.4"), std::nullopt, CellColours::direct},
      {"tmux 10.0 likewise", tmux("10.0"), std::nullopt, CellColours::direct},
      {"a tmux version not understood asks", tmux("next-3.6"), std::nullopt, CellColours::direct},
      {"GNU screen passes no picture", gnu_screen, PictureKind::cells, CellColours::palette256},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pmdc::screen::picture_from_environment(c.env), c.told) << c.name;
    EXPECT_EQ(pmdc::screen::cell_colours(c.env), c.colours) << c.name;
  }
  // Terminals that print an unknown escape string are not sent one.
  // A multiplexer would take one for the pane's title.
  for (const char* term : {"linux", "dumb", "vt100", "cons25", "", "tmux-256color", "screen"})
    EXPECT_FALSE(pmdc::screen::may_ask_graphics(env(term, "", ""))) << term;
  for (const char* term : {"xterm", "xterm-256color", "foot", "alacritty"})
    EXPECT_TRUE(pmdc::screen::may_ask_graphics(env(term, "", ""))) << term;
  TerminalEnvironment xterm_in_tmux = env("xterm-256color", "", "");
  xterm_in_tmux.in_tmux = true;
  TerminalEnvironment xterm_in_screen = env("xterm-256color", "", "");
  xterm_in_screen.in_screen = true;
  EXPECT_FALSE(pmdc::screen::may_ask_graphics(xterm_in_tmux));
  EXPECT_FALSE(pmdc::screen::may_ask_graphics(xterm_in_screen));
  pmdc::screen::TerminalReplies replies;
  EXPECT_EQ(pmdc::screen::picture_from_replies(replies), PictureKind::cells);
  replies.sixel = true;
  EXPECT_EQ(pmdc::screen::picture_from_replies(replies), PictureKind::sixel);
  replies.kitty_graphics = true;
  EXPECT_EQ(pmdc::screen::picture_from_replies(replies), PictureKind::kitty) << "kitty first";
}

TEST(TerminalLayout, the_hint_is_at_the_bottom_and_text_lines_above_it_when_there_is_room) {
  using pmdc::screen::PictureKind;
  struct Case {
    const char* name;
    pmdc::screen::TerminalSize size;
    PictureKind kind;
    int text_lines;
    int picture_rows, text_row, columns, rows, left;
  };
  const Case cases[] = {
      // 19 rows of cells are 38 square half cells: 50 columns at 4:3.
      {"80 x 24 in cells", {80, 24}, PictureKind::cells, 4, 19, 20, 80, 30, 1},
      {"200 x 60 in cells", {200, 60}, PictureKind::cells, 4, 55, 56, 146, 55, 28},
      {"too low for text lines", {80, 6}, PictureKind::cells, 4, 5, 0, 0, 0, 0},
      // 10 x 20 pixel cells: 23 rows are 460 pixels, 613 wide, 61 columns.
      {"kitty with known cells", {80, 24, 800, 480}, PictureKind::kitty, 4, 23, 0, 61, 23, 10},
      {"iterm2 takes no text lines", {80, 24}, PictureKind::iterm2, 4, 23, 0, 61, 23, 10},
  };
  for (const Case& c : cases) {
    const auto l = pmdc::screen::lay_out(c.size, c.kind, c.text_lines, 640, 480);
    EXPECT_EQ(l.bottom_row, c.size.rows) << c.name;
    EXPECT_EQ(l.picture_rows, c.picture_rows) << c.name;
    EXPECT_EQ(l.text_row, c.text_row) << c.name;
    if (c.kind != PictureKind::cells) {
      EXPECT_EQ(l.columns, c.columns) << c.name;
      EXPECT_EQ(l.rows, c.rows) << c.name;
      EXPECT_EQ(l.left, c.left) << c.name;
    }
  }
}

TEST(ScreenText, control_characters_never_reach_the_terminal) {
  struct Case {
    const char* name;
    std::string_view text;
    int columns;
    std::string_view shown;
  };
  const Case cases[] = {
      {"plain", "P print", 80, "P print"},
      {"cut to the width", "abcdef", 3, "abc"},
      {"an escape is shown, not obeyed", "a\x1b[2Jb", 80, "a?[2Jb"},
      {"a C1 control too",
       "a\xC2\x9B"
       "2Jb",
       80, "a?2Jb"},
      {"a character of two bytes counts once", "2 \xCE\xA9 ohms", 4, "2 \xCE\xA9 "},
      {"delete", "x\x7Fy", 80, "x?y"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pmdc::screen::screen_text(c.text, c.columns), c.shown) << c.name;
}

TEST_F(PseudoTerminal, query_reads_the_reply_and_leaves_later_keys_queued) {
  // The answer is typed ahead here; unlike a real one it could be echoed
  // before the query turns echo off.
  termios no_echo{};
  ASSERT_EQ(tcgetattr(slave_, &no_echo), 0);
  no_echo.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  ASSERT_EQ(tcsetattr(slave_, TCSANOW, &no_echo), 0);
  type("\x1b[?62;4;22cs\n");  // the answer, then a line typed at once
  const auto first = pmdc::screen::query_terminal(slave_, 200);
  EXPECT_TRUE(first.answered);
  EXPECT_TRUE(first.sixel);
  EXPECT_EQ(drain(), pmdc::screen::terminal_query());
  char c = 0;
  ASSERT_EQ(::read(slave_, &c, 1), 1);
  EXPECT_EQ(c, 's');

  type("\x1b[?1;2c");
  EXPECT_FALSE(pmdc::screen::query_terminal(slave_, 200).sixel);
}

TEST_F(PseudoTerminal, a_terminal_that_never_answers_costs_the_budget_once) {
  termios before{};
  ASSERT_EQ(tcgetattr(slave_, &before), 0);
  std::atomic<bool> done{false};
  pmdc::screen::TerminalReplies replies;
  std::thread asking([&] {
    replies = pmdc::screen::query_terminal(slave_, pmdc::screen::QUERY_BUDGET_MS);
    done = true;
  });
  // A generous bound: only a wait without end fails here.
  for (int i = 0; i < 1000 && !done; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const bool gave_up = done;
  if (!gave_up) type("\x1b[?1c");  // let the thread end before failing
  asking.join();
  EXPECT_TRUE(gave_up) << "the query never gave up";
  EXPECT_FALSE(replies.answered);
  EXPECT_EQ(drain(), pmdc::screen::terminal_query()) << "asked once";
  termios after{};
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_TRUE(same_termios(before, after));

  // Detection asks nothing where the environment tells (the Linux console
  // draws no pictures), and a VT340 only what it understands.
  TerminalPreview preview(slave_, false);
  pmdc::screen::TerminalEnvironment kitty;
  kitty.term = "xterm-kitty";
  EXPECT_EQ(preview.detect(kitty).kind, pmdc::screen::PictureKind::kitty);
  EXPECT_EQ(drain(), "");
  pmdc::screen::TerminalEnvironment console;
  console.term = "linux";
  EXPECT_EQ(preview.detect(console).kind, pmdc::screen::PictureKind::cells);
  EXPECT_EQ(drain(), "");
  console.term = "vt340";
  termios no_echo = before;
  no_echo.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  ASSERT_EQ(tcsetattr(slave_, TCSANOW, &no_echo), 0);
  type("\x1b[?63;4c");  // typed ahead, as in the query test
  EXPECT_EQ(preview.detect(console).kind, pmdc::screen::PictureKind::sixel);
  EXPECT_EQ(drain(), "\x1b[c");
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
    preview.show(f, {}, {}, {}, true);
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
  EXPECT_EQ(drain(), "") << "the switch to the alternate screen goes out with the picture";
  preview.show(pmdc::screen::Frame(640, 480), {pmdc::screen::PictureKind::sixel}, {}, {}, false);
  const std::string out = drain();
  // 400 wide, 384 high less one 16-pixel row: width 400 keeps 4:3 as 400 x 300.
  EXPECT_NE(out.find("\"1;1;400;300"), std::string::npos);
  EXPECT_EQ(out.rfind(std::string(pmdc::terminal_rescue::enter_sequence()) + "\x1b[H\x1bP", 0), 0u);
}

}  // namespace
