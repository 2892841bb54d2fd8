// The key source: console and window codes read back as whole keys, each
// extended key once, the pointer passed on, and the end of keys reported.
#include "host/screen/key_source.h"

#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/console/terminal_console.h"
#include "tests/support/scripted_console.h"

namespace {

using pmdc::WindowEvent;

WindowEvent code(std::uint8_t c) {
  return {WindowEvent::Kind::code, c};
}
WindowEvent pointer(int x, int y) {
  return {WindowEvent::Kind::pointer, 0, x, y};
}

// A window whose pumps deliver the given batches in turn; once they are used
// up the window has been closed.
class BatchWindow final : public pmdc::Display, public pmdc::WindowInput {
 public:
  explicit BatchWindow(const std::vector<std::vector<WindowEvent>>& batches)
      : batches_(batches.begin(), batches.end()) {}
  bool open() override { return true; }
  void close() override {}
  void show(pmdc::screen::Frame) override {}
  int refresh_ms() const override { return 20; }
  WindowInput* window_input() override { return this; }
  bool pump(int, std::deque<WindowEvent>& events) override {
    if (batches_.empty()) return false;
    for (const WindowEvent& e : batches_.front()) events.push_back(e);
    batches_.pop_front();
    return true;
  }

 private:
  std::deque<std::vector<WindowEvent>> batches_;
};

std::string describe(const pmdc::KeyEvent& e) {
  switch (e.kind) {
    case pmdc::KeyEvent::Kind::key:
      return (e.key.extended ? "extended " : "key ") + std::to_string(e.key.code);
    case pmdc::KeyEvent::Kind::pointer:
      return "pointer " + std::to_string(e.x) + "," + std::to_string(e.y);
    case pmdc::KeyEvent::Kind::timeout:
      return "timeout";
    case pmdc::KeyEvent::Kind::end:
      return "end";
    case pmdc::KeyEvent::Kind::input_end:
      return "input end";
  }
  return "?";
}

struct Case {
  const char* name;
  std::string console;
  std::optional<std::vector<std::vector<WindowEvent>>> window;  // none: console only
  std::vector<std::string> events;  // up to and including the end, time-outs left out
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

const Case kCases[] = {
    {"console_character", "p", std::nullopt, {"key 112", "end"}},
    {"console_cursor_key_is_one_extended_key", "\x1b[B", std::nullopt, {"extended 80", "end"}},
    {"console_zero_makes_the_next_code_the_second",
     std::string("\0p", 2),
     std::nullopt,
     {"extended 112", "end"}},
    {"console_ends_between_the_two_codes", std::string(1, '\0'), std::nullopt, {"end"}},
    {"window_extended_key_once",
     "",
     {{{code(0), code(83), code('a')}}},
     {"extended 83", "key 97", "end"}},
    {"window_extended_key_across_two_pumps",
     "",
     {{{code(0)}, {code(72)}}},
     {"extended 72", "input end", "end"}},
    {"console_end_while_a_window_is_open_is_reported_once",
     "n",
     {{{}, {}, {}, {}}},
     {"key 110", "input end", "end"}},
    {"window_first_then_console", "b", {{{code('a')}, {}}}, {"key 97", "key 98", "end"}},
    {"console_extended_key_while_a_window_is_open",
     "\x1b[3~",
     {{{code('x')}, {}}},
     {"key 120", "extended 83", "end"}},
    {"pointer_moves_are_events_of_their_own",
     "",
     {{{pointer(10, 20), code('q')}}},
     {"pointer 10,20", "key 113", "end"}},
    {"closed_window_ends_the_keys_though_the_console_has_more", "p", {{}}, {"end"}},
};

class KeySource : public ::testing::TestWithParam<Case> {};

TEST_P(KeySource, reads_whole_keys_in_order_until_the_end) {
  const Case& c = GetParam();
  pmdc::ScriptedConsole console(c.console);
  pmdc::NullDisplay no_window;
  std::optional<BatchWindow> window;
  if (c.window) window.emplace(*c.window);
  pmdc::Display* shown = &no_window;
  if (window) shown = &*window;
  pmdc::Display& display = *shown;
  pmdc::ConsoleAndWindowKeys keys(console, display);

  std::vector<std::string> seen;
  // Bounded: a source that never ends fails here instead of hanging.
  for (int i = 0; i < 100 && (seen.empty() || seen.back() != "end"); ++i) {
    const pmdc::KeyEvent e = keys.next(display.refresh_ms());
    if (e.kind != pmdc::KeyEvent::Kind::timeout) seen.push_back(describe(e));
  }
  EXPECT_EQ(seen, c.events);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeySource, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A window whose events come with a descriptor, as an X connection's do:
// each byte written to it is one key code, there to pump once written.
class DescriptorWindow final : public pmdc::Display, public pmdc::WindowInput {
 public:
  DescriptorWindow() { EXPECT_EQ(::pipe(fds_), 0); }
  ~DescriptorWindow() override {
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  DescriptorWindow(const DescriptorWindow&) = delete;
  DescriptorWindow& operator=(const DescriptorWindow&) = delete;
  bool open() override { return true; }
  void close() override {}
  void show(pmdc::screen::Frame) override {}
  int refresh_ms() const override { return 20; }
  WindowInput* window_input() override { return this; }
  int event_fd() const override { return fds_[0]; }
  bool pump(int timeout_ms, std::deque<WindowEvent>& events) override {
    longest_pump_wait = std::max(longest_pump_wait, timeout_ms);
    pollfd there{fds_[0], POLLIN, 0};
    char c = 0;
    while (::poll(&there, 1, 0) > 0 && ::read(fds_[0], &c, 1) == 1)
      events.push_back(code(static_cast<std::uint8_t>(c)));
    return true;
  }
  void type(char c) const { ASSERT_EQ(::write(fds_[1], &c, 1), 1); }

  int longest_pump_wait = 0;  // a pump that waits holds up the console's keys

 private:
  int fds_[2] = {-1, -1};
};

// The console on a pipe that stays open: silent until something is typed.
struct PipeConsole {
  int fds[2] = {-1, -1};
  std::optional<pmdc::TerminalConsole> console;
  PipeConsole() {
    EXPECT_EQ(::pipe(fds), 0);
    console.emplace(fds[0], STDOUT_FILENO, false);
  }
  ~PipeConsole() {
    console.reset();
    ::close(fds[0]);
    ::close(fds[1]);
  }
  PipeConsole(const PipeConsole&) = delete;
  PipeConsole& operator=(const PipeConsole&) = delete;
  void type(const std::string& keys) const {
    ASSERT_EQ(::write(fds[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
};

// With a descriptor for the window the wait is on both sources at once:
// neither source's key waits for the other's wait to end.
TEST(KeySourceWithDescriptors, each_source_is_read_without_waiting_on_the_other) {
  PipeConsole console;
  DescriptorWindow window;
  pmdc::ConsoleAndWindowKeys keys(*console.console, window);
  console.type("p");
  EXPECT_EQ(describe(keys.next(-1)), "key 112");
  window.type('w');
  EXPECT_EQ(describe(keys.next(-1)), "key 119");
  window.type('a');
  console.type("b");
  EXPECT_EQ(describe(keys.next(-1)), "key 97");  // the window's first, as without
  EXPECT_EQ(describe(keys.next(-1)), "key 98");
  EXPECT_EQ(describe(keys.next(20)), "timeout");
  EXPECT_EQ(window.longest_pump_wait, 0);
}

TEST(DosKeys, every_named_key_reads_back_as_itself) {
  for (int k = 0; k <= static_cast<int>(pmdc::NamedKey::f12); ++k) {
    const pmdc::DosKey key = pmdc::dos_key(static_cast<pmdc::NamedKey>(k));
    pmdc::DosKeyReader reader;
    std::optional<pmdc::DosKey> back;
    for (const std::uint8_t c : pmdc::dos_codes(key)) {
      EXPECT_FALSE(back) << "key " << k << " read back before its last code";
      back = reader.take(c);
    }
    EXPECT_EQ(back, key) << "key " << k;
    EXPECT_FALSE(reader.awaiting_second()) << "key " << k;
  }
}

}  // namespace
