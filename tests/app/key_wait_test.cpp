// The key wait: a frame is pushed when the picture changed and only then,
// each wait is bracketed for the display, pointer moves go to their handler.
#include "app/key_wait.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "host/printer/printer.h"
#include "tests/support/memory_printer.h"
#include "tests/support/scripted_console.h"

namespace pmdc {
namespace {

// Records what the wait asks of it, in order.
class RecordingDisplay final : public Display, public WindowInput {
 public:
  explicit RecordingDisplay(std::deque<WindowEvent> events) : events_(std::move(events)) {}
  bool open() override { return true; }
  void close() override {}
  void show(screen::Frame frame) override {
    log.push_back("show " + std::to_string(frame.width) + "x" + std::to_string(frame.height));
  }
  void begin_key_wait() override {
    log.push_back("begin");
    if (console) keys_expected_at_begin.push_back(console->keys_expected());
  }
  void end_key_wait() override { log.push_back("end"); }
  int refresh_ms() const override { return 0; }
  void tick() override { log.push_back("tick"); }
  WindowInput* window_input() override { return this; }
  bool pump(int, std::deque<WindowEvent>& events) override {
    if (events_.empty()) return false;
    events.push_back(events_.front());
    events_.pop_front();
    return true;
  }
  std::vector<std::string> log;
  const ScriptedConsole* console = nullptr;
  std::vector<int> keys_expected_at_begin;  // the console's count as each wait began

 private:
  std::deque<WindowEvent> events_;
};

struct WaitRig {
  explicit WaitRig(std::deque<WindowEvent> events) : display(std::move(events)) {
    adapter.bios_set_mode(vga::MODE_640X480X16);
  }
  ScriptedConsole console;
  vga::Adapter adapter;
  RecordingDisplay display;
  ConsoleAndWindowKeys keys{console, display};
  Bgi bgi{adapter};
  MemoryPrinter printer;
  Machine machine{console, adapter, bgi, display, keys, printer};
};

TEST(KeyWait, pushes_a_frame_only_when_the_picture_changed) {
  WaitRig rig({{WindowEvent::Kind::code, 'a'},
               {WindowEvent::Kind::pointer, 0, 3, 4},
               {WindowEvent::Kind::code, 'b'},
               {WindowEvent::Kind::code, 'c'}});
  KeyWait wait(rig.machine);
  std::vector<std::string> pointers;
  wait.on_pointer = [&](int x, int y) {
    pointers.push_back(std::to_string(x) + "," + std::to_string(y));
  };

  EXPECT_EQ(wait.next_key(), DosKey{'a'});
  EXPECT_EQ(wait.next_key(), DosKey{'b'});
  rig.adapter.write(0, 0xFF);  // the picture changes between two keys
  EXPECT_EQ(wait.next_key(), DosKey{'c'});
  EXPECT_EQ(wait.next_key(), std::nullopt) << "the window closed";

  const std::vector<std::string> expected = {
      "show 640x480", "begin", "end",  // the first wait shows the picture
      "begin",        "tick",  "end",  // a pointer move: nothing new to show
      "show 640x480", "begin", "end",  // changed since: pushed again
      "begin",        "end"};
  EXPECT_EQ(rig.display.log, expected);
  EXPECT_EQ(pointers, std::vector<std::string>{"3,4"});
}

// The console hears of each wait before the display shows it, so that a
// terminal echoes no key typed at the sight of the chart.
TEST(KeyWait, the_console_expects_each_key_before_the_wait_shows) {
  WaitRig rig({{WindowEvent::Kind::code, 'a'}, {WindowEvent::Kind::code, 'b'}});
  rig.display.console = &rig.console;
  KeyWait wait(rig.machine);
  EXPECT_EQ(wait.next_key(), DosKey{'a'});
  EXPECT_EQ(wait.next_key(), DosKey{'b'});
  EXPECT_EQ(rig.display.keys_expected_at_begin, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace pmdc
