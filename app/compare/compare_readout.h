// The read-out of the comparison chart: the pixel column under the pointer
// stands for a torque, and every motor's point at that torque goes into the
// window's title, beside the picture.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "chart/chart_context.h"
#include "chart/compare_chart.h"
#include "host/screen/display.h"

namespace pmdc {

// "12.5 In*Oz: a.dat 3.1 A 1500 RPM 61.2 %; b.dat beyond stall", or empty
// outside the plot area.
std::string comparison_readout(const CHARTCONTEXT& context, const std::vector<ChartedMotor>& motors,
                               int x);

class CompareReadout {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  CompareReadout(Display& display, const std::vector<ChartedMotor>& motors, std::string title,
                 Clock now = std::chrono::steady_clock::now);
  ~CompareReadout();  // the plain title back
  CompareReadout(const CompareReadout&) = delete;
  CompareReadout& operator=(const CompareReadout&) = delete;

  // As the single chart's read-out: a report that comes as the wait begins
  // is where the window appeared, not a move, and shows nothing.
  void pointer_at(int x, int y);

  static constexpr std::chrono::milliseconds SETTLE{250};

 private:
  void show(const std::string& title);

  Display& display_;
  const std::vector<ChartedMotor>& motors_;
  CHARTCONTEXT context_;
  std::string title_;
  std::string shown_;
  Clock now_;
  std::chrono::steady_clock::time_point started_;
  bool first_ = true;
};

}  // namespace pmdc
