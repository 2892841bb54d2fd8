// The save stage on the test machine, with a window whose keys are scripted.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "app/save_prompt.h"
#include "host/screen/display.h"
#include "motor/motor_state.h"
#include "tests/support/expect_stops.h"
#include "tests/support/machine_rig.h"

namespace pmdc::testing {

// A window: keys come from a list; an empty list is the window closing.
class ScriptedWindow final : public Display, public WindowInput {
 public:
  explicit ScriptedWindow(std::deque<std::uint8_t> keys) : keys_(std::move(keys)) {}
  bool open() override { return true; }
  void close() override {}
  void show(screen::Frame) override { ++presents_; }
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

// The save stage on the test machine, in graphics mode as after the chart.
struct Rig : MachineRig {
  explicit Rig(Display& display_in, std::string input = {})
      : MachineRig(display_in, std::move(input)) {
    open_graphics();
  }

  // The exit code of a stop, or nullopt when the save returned.
  std::optional<int> save(MotorState& motor) {
    return stop_code([&] { SAVEMOTORDATA(machine, raster, motor, file); });
  }
  MotorFile file;  // the name the last save wrote to
};

}  // namespace pmdc::testing
