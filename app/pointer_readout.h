// The read-out in the window: while the chart is shown, the pixel column
// under the pointer stands for a current on the current axis; between the
// no-load and the stall current the operating point there goes into the
// window's title, beside the picture, which stays as it is.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "chart/chart_context.h"
#include "host/screen/display.h"
#include "motor/motor_state.h"

namespace pmdc {

class PointerReadout {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // title: the window's title without a read-out.
  PointerReadout(Display& display, const MotorState& motor, std::string title,
                 Clock now = std::chrono::steady_clock::now);
  ~PointerReadout();  // the plain title back
  PointerReadout(const PointerReadout&) = delete;
  PointerReadout& operator=(const PointerReadout&) = delete;

  // A window that appears under the pointer reports where it rests at
  // once; that first report, when it comes as the wait begins, shows
  // nothing, so the window keeps its plain title until the pointer moves.
  void pointer_at(int x, int y);

  static constexpr std::chrono::milliseconds SETTLE{250};

 private:
  void show(const std::string& title);
  std::string readout(double AMPS) const;

  Display& display_;
  const MotorState& motor_;
  CHARTCONTEXT context_;
  std::string title_;
  std::string shown_;  // the title the display has now
  Clock now_;
  std::chrono::steady_clock::time_point started_;
  bool first_ = true;
};

}  // namespace pmdc
