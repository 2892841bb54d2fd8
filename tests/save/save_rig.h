// A machine for the save tests: scripted console, fresh adapter in graphics
// mode, a chosen display, an in-memory printer; and a scratch directory that
// is the current one while a test runs.
#pragma once

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "app/save_prompt.h"
#include "motor/motor_state.h"
#include "platform/bgi/bgi.h"
#include "platform/console/scripted_console.h"
#include "platform/machine.h"
#include "platform/printer/printer.h"
#include "platform/program_stop.h"
#include "platform/screen/display.h"
#include "platform/screen/key_source.h"
#include "platform/vga/adapter.h"
#include "raster/GRAPHICS.h"

namespace pmdc::testing {

namespace fs = std::filesystem;

// A window: keys come from a list; an empty list is the window closing.
class ScriptedWindow final : public Display, public WindowInput {
 public:
  explicit ScriptedWindow(std::deque<std::uint8_t> keys) : keys_(std::move(keys)) {}
  bool open() override { return true; }
  void close() override {}
  void show(const screen::Frame&) override { ++presents_; }
  bool takes_text() const override { return true; }
  WindowInput* window_input() override { return this; }
  bool pump(int, std::deque<WindowEvent>& events) override {
    if (keys_.empty()) return false;
    events.push_back({WindowEvent::Kind::code, keys_.front()});
    keys_.pop_front();
    return true;
  }
  int presents() const { return presents_; }

 private:
  std::deque<std::uint8_t> keys_;
  int presents_ = 0;
};

struct Rig {
  explicit Rig(Display& display_in, std::string input = {})
      : console(std::move(input)), display(display_in) {
    bgi.RegisterBGIdriver(EGAVGADRIVERPROC);
    std::int16_t driver = VGA, mode = VGAHi;
    bgi.InitGraph(driver, mode, "");
  }

  // The exit code of a stop, or nullopt when the save returned.
  std::optional<int> save(MotorState& motor) {
    try {
      SAVEMOTORDATA(machine, raster, motor);
      return std::nullopt;
    } catch (const ProgramStop& stop) {
      return stop.code;
    }
  }

  ScriptedConsole console;
  Display& display;
  ConsoleAndWindowKeys keys{console, display};
  vga::Adapter adapter;
  Bgi bgi{adapter};
  MemoryPrinter printer;
  GRAPHICS::Raster raster{adapter};
  Machine machine{console, adapter, bgi, display, keys, printer};
};

class ScratchDirectory {
 public:
  ScratchDirectory() : previous_(fs::current_path()) {
    char pattern[] = "/tmp/pmdc-save-XXXXXX";
    path_ = ::mkdtemp(pattern);
    fs::current_path(path_);
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }
  // Names of everything in it, sorted.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  fs::path previous_;
  fs::path path_;
};

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace pmdc::testing
