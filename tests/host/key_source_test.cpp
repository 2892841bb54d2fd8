// The key source: console and window codes read back as whole keys, each
// extended key once, the pointer passed on, and the end of keys reported.
#include "host/screen/key_source.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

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
  void show(const pmdc::screen::Frame&) override {}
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
