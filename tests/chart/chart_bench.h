// A machine to draw charts on in tests and tools: adapter, graphics
// library without a screen, raster state; and the motors worth drawing.
#pragma once

#include <cstdio>
#include <cstdlib>

#include <string_view>

#include "chart/chart.h"
#include "chart/display_init.h"
#include "motor/envelope.h"
#include "motor/motor_state.h"
#include "pc/bgi/bgi.h"
#include "pc/raster/GRAPHICS.h"
#include "pc/vga/adapter.h"
#include "tests/support/worked_motor.h"

namespace pmdc::chart_test {

struct ChartBench {
  vga::Adapter adapter;
  Bgi bgi{adapter};
  GRAPHICS::Raster raster{adapter};

  // The adapter of a bench always takes the mode: a refusal is a broken build.
  void open() {
    if (RESETDISPLAYPARAMETERS(bgi, raster)) return;
    std::fputs("chart bench: graphics mode refused\n", stderr);
    std::abort();
  }
  void draw(const MotorState& motor) {
    open();
    DISPLAYMOTORGRAPHICS(bgi, raster, motor);
  }
};

// A complete parameter set with KT derived from KE, and its envelope.
inline MotorState motor_with(double VS, double KE, double FS, double FD, double RC) {
  MotorState m = testing::motor_with(VS, KE, FS, FD, RC);
  compute_envelope(m);
  return m;
}

// The worked example with its envelope.
inline MotorState worked_motor() {
  const MotorState given = testing::worked_motor();
  return motor_with(given.VS, given.KE, given.FS, given.FD, given.RC);
}

}  // namespace pmdc::chart_test
