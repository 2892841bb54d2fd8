// A machine to draw charts on in tests and tools: adapter, graphics
// library without a screen, raster state; and the motors worth drawing.
#pragma once

#include <string_view>

#include "chart/chart.h"
#include "chart/display_init.h"
#include "motor/envelope.h"
#include "motor/motor_state.h"
#include "platform/bgi/bgi.h"
#include "platform/vga/adapter.h"
#include "raster/GRAPHICS.h"

namespace pmdc::chart_test {

struct ChartBench {
  vga::Adapter adapter;
  Bgi bgi{adapter};
  GRAPHICS::Raster raster{adapter};

  void open() { RESETDISPLAYPARAMETERS(bgi, raster); }
  void draw(const MotorState& motor) {
    open();
    DISPLAYMOTORGRAPHICS(bgi, raster, motor);
  }
};

// A complete parameter set with KT derived from KE, and its envelope.
inline MotorState motor_with(double VS, double KE, double FS, double FD, double RC) {
  MotorState m;
  m.VS = VS;
  m.KE = KE;
  m.KT = static_cast<double>(TE * KE);
  m.FS = FS;
  m.FD = FD;
  m.RC = RC;
  compute_envelope(m);
  return m;
}

// VS 12, KE 5, FS 2, FD 0.5, RC 2.
inline MotorState worked_motor() {
  return motor_with(12, 5, 2, 0.5, 2);
}

}  // namespace pmdc::chart_test
