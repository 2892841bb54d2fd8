// The chart never hangs and never writes outside the adapter, whatever the
// envelope holds: a stall torque of exactly zero and a current range under
// half a pixel column are reachable from real input; zeros, infinities and
// NaN in the maxima are not, but the chart must survive them as well.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "chart/chart.h"
#include "chart/display_init.h"
#include "motor/motor_state.h"
#include "pc/bgi/bgi.h"
#include "pc/raster/GRAPHICS.h"
#include "pc/vga/adapter.h"
#include "tests/support/deadline.h"
#include "tests/support/worked_motor.h"

namespace {

using pmdc::testing::finishes_within_deadline;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The example motor of the manual: 12 V, KE 5, FS 2, FD 0.5, RC 2.
pmdc::MotorState example_motor() {
  pmdc::MotorState m = pmdc::testing::worked_motor();
  m.MINRPM = 2216.1447859810396;
  m.MAXRPM = 2400;
  m.MINAMPS = 0.459638;
  m.MAXAMPS = 6;
  m.MAXINOZ = 38.572;
  m.AMPHP = 3.229819;
  m.MAXHP = 0.0211921;
  m.AMPEFF = 1.660671;
  m.MAXEFF = 0.538562;
  return m;
}

struct Case {
  const char* name;
  void (*change)(pmdc::MotorState&);
};

const Case kCases[] = {
    // Reachable: FS equal to KT * VS / RC (VS 1, KT 2, FS 2, FD 0.5, RC 1).
    {"stall_torque_exactly_zero",
     [](pmdc::MotorState& m) {
       m.VS = 1;
       m.KE = 2 / 1.3524;
       m.KT = 2;
       m.FS = 2;
       m.RC = 1;
       m.MINRPM = 0;
       m.MAXRPM = 676.2;
       m.MINAMPS = m.AMPHP = m.AMPEFF = m.MAXAMPS = 1;
       m.MAXINOZ = m.MAXHP = m.MAXEFF = 0;
     }},
    // Reachable: the current range covers less than half a pixel column.
    {"steps_zero_from_a_tiny_current_range",
     [](pmdc::MotorState& m) {
       m.MINAMPS = 5.999;
       m.AMPEFF = m.AMPHP = 5.9995;
       m.MAXHP = 1e-9;
     }},
    {"maximum_current_zero", [](pmdc::MotorState& m) { m.MAXAMPS = m.MINAMPS = 0; }},
    {"maximum_speed_zero", [](pmdc::MotorState& m) { m.MAXRPM = 0; }},
    {"maximum_power_zero", [](pmdc::MotorState& m) { m.MAXHP = 0; }},
    {"maximum_current_infinite", [](pmdc::MotorState& m) { m.MAXAMPS = inf; }},
    {"maximum_speed_infinite", [](pmdc::MotorState& m) { m.MAXRPM = inf; }},
    {"maximum_torque_infinite", [](pmdc::MotorState& m) { m.MAXINOZ = inf; }},
    {"maximum_power_infinite", [](pmdc::MotorState& m) { m.MAXHP = inf; }},
    {"maximum_current_nan", [](pmdc::MotorState& m) { m.MAXAMPS = nan; }},
    {"maximum_speed_nan", [](pmdc::MotorState& m) { m.MAXRPM = nan; }},
    {"maximum_torque_nan", [](pmdc::MotorState& m) { m.MAXINOZ = nan; }},
    {"maximum_power_nan", [](pmdc::MotorState& m) { m.MAXHP = nan; }},
    {"minimum_current_nan", [](pmdc::MotorState& m) { m.MINAMPS = nan; }},
    {"every_value_nan",
     [](pmdc::MotorState& m) {
       m.VS = m.KE = m.KT = m.FS = m.FD = m.RC = nan;
       m.MINRPM = m.MAXRPM = m.MINAMPS = m.MAXAMPS = m.MAXINOZ = nan;
       m.AMPHP = m.MAXHP = m.AMPEFF = m.MAXEFF = nan;
     }},
    {"denormal_maxima",
     [](pmdc::MotorState& m) {
       m.MAXAMPS = m.MAXRPM = m.MAXINOZ = m.MAXHP = 4.9e-324;
       m.MINAMPS = m.AMPHP = m.AMPEFF = 0;
     }},
    {"huge_maxima",
     [](pmdc::MotorState& m) {
       m.MAXAMPS = m.MAXRPM = m.MAXINOZ = m.MAXHP = 1.7e308;
       m.MINAMPS = 0;
     }},
    {"minimum_current_above_maximum", [](pmdc::MotorState& m) { m.MINAMPS = 1e6; }},
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class ChartBounds : public ::testing::TestWithParam<Case> {};

TEST_P(ChartBounds, chart_is_drawn_in_bounded_time) {
  pmdc::MotorState motor = example_motor();
  GetParam().change(motor);
  pmdc::vga::Adapter adapter;
  pmdc::Bgi bgi(adapter);
  pmdc::GRAPHICS::Raster raster(adapter);
  const auto thrown = finishes_within_deadline(GetParam().name, [&] {
    ASSERT_TRUE(pmdc::RESETDISPLAYPARAMETERS(bgi, raster));
    pmdc::DISPLAYMOTORGRAPHICS(bgi, raster, motor);
  });
  EXPECT_FALSE(thrown) << "the chart threw instead of drawing";
  // Whatever the curves did, the frame is there: the top-left corner of the
  // plot area is lit.
  EXPECT_NE(adapter.pixel(60, 40), 0);
}

INSTANTIATE_TEST_SUITE_P(Envelopes, ChartBounds, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
