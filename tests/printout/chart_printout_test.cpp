// A real chart on paper: the printout of drawn charts, played back, has a
// dot exactly where the screen is not black.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "chart/chart.h"
#include "chart/display_init.h"
#include "host/printer/printer.h"
#include "motor/motor_state.h"
#include "motor/solver.h"
#include "pc/bgi/bgi.h"
#include "pc/raster/GRAPHICS.h"
#include "pc/vga/adapter.h"
#include "printout/hardcopy.h"
#include "tests/support/escp_decoder.h"
#include "tests/support/memory_printer.h"
#include "tests/support/scripted_console.h"
#include "tests/support/worked_motor.h"

namespace pmdc {
namespace {

// The five values go to motor_with in this order. The name becomes part of the test's name, so it
// must be unique and hold only letters, digits and underscores.
struct Motor {
  const char* name;
  double VS, KE, FS, FD, RC;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// Motor.
void PrintTo(const Motor& motor, std::ostream* os) {
  *os << motor.name;
}

class ChartPrintout : public ::testing::TestWithParam<Motor> {};

TEST_P(ChartPrintout, every_lit_pixel_and_nothing_else_is_a_dot) {
  const Motor& m = GetParam();
  MotorState motor = testing::motor_with(m.VS, m.KE, m.FS, m.FD, m.RC);
  GETMISSINGPARAMETERS(motor);

  vga::Adapter adapter;
  // Bgi and the raster draw on the same adapter, which is also the one read back pixel by pixel
  // below.
  Bgi bgi(adapter);
  GRAPHICS::Raster raster(adapter);
  EXPECT_TRUE(RESETDISPLAYPARAMETERS(bgi, raster));
  DISPLAYMOTORGRAPHICS(bgi, raster, motor);

  MemoryPrinter lst;
  PRINTHARDCOPY(bgi, lst);
  // 5 bytes of set-up, 60 strips of 647 bytes and 3 bytes at the end make 38,828.
  ASSERT_EQ(lst.bytes().size(), 38828u);
  const escp::Decoded decoded = escp::decode(lst.bytes());
  ASSERT_TRUE(decoded.problems.empty()) << ::testing::PrintToString(decoded.problems);
  ASSERT_EQ(decoded.pages.size(), 1u);
  const escp::Bitmap page = escp::rasterize(decoded.pages[0], 640, 480, escp::X_UNITS_PER_INCH / 80,
                                            escp::Y_UNITS_PER_INCH / 72);
  EXPECT_EQ(page.stray, 0);

  int lit = 0, differ = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const bool on_screen = adapter.pixel(x, y) != 0;
      lit += on_screen;
      if (on_screen != page.at(x, y)) {
        // The one allowed difference: line 6 of a column lit on lines 4, 5 and 7 only.
        const int top = y - y % 8;
        std::uint8_t column = 0;
        for (int l = 0; l < 8; ++l) column |= (adapter.pixel(x, top + l) != 0) << (7 - l);
        if (!(column == 0x1A && y % 8 == 5)) ++differ;
      }
    }
  }
  // Without this, a blank screen and a blank page would agree and the test would pass.
  EXPECT_GT(lit, 2000) << "no chart was drawn";
  EXPECT_EQ(differ, 0);
}

INSTANTIATE_TEST_SUITE_P(Motors, ChartPrintout,
                         ::testing::Values(Motor{"example", 12, 5, 2, 0.5, 2},
                                           Motor{"small", 3.3, 0.731, 0.0173, 0.00291, 7.77},
                                           Motor{"large", 90, 60, 150, 12, 0.35}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pmdc
