// The read-out in the window's title, against the example motor worked out
// by hand: its current axis is 13 divisions of 0.6 A over 520 columns, so
// column 60 + k stands for k * 0.015 A; no-load is 0.459638... A (column
// 90.64), stall 6 A (column 460). At 3 A: 1200 RPM, 17.686 In*Oz
// (124.8906... mN*m), 2 pi * 17.686 * 1200 / 6336000 = 0.02104629... HP
// (15.69421... W) and 745.7 * that / 36 W = 43.59505... %.
#include "app/pointer_readout.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "chart/curve_table.h"
#include "motor/envelope.h"

namespace pmdc {
namespace {

class TitleDisplay final : public Display {
 public:
  bool open() override { return true; }
  void close() override {}
  void show(screen::Frame) override {}
  void set_title(std::string_view title) override { titles.emplace_back(title); }
  std::vector<std::string> titles;
};

MotorState example_motor() {
  MotorState m;
  m.VS = 12;
  m.KE = 5;
  m.KT = 6.762;
  m.FS = 2;
  m.FD = 0.5;
  m.RC = 2;
  compute_envelope(m);
  return m;
}

const std::string PLAIN = "pmdc - demo.dat";

TEST(PointerReadout, columns_stand_for_currents_between_no_load_and_stall) {
  const MotorState m = example_motor();
  const CHARTCONTEXT context = make_chart_context(m);
  const struct {
    int x;
    std::optional<double> amps;
  } cases[] = {
      {60, std::nullopt},   // zero current
      {90, std::nullopt},   // 0.45 A, more than half a column below no-load
      {91, 0.465},          // the first column of the curves
      {260, 3.0},           //
      {460, 6.0},           // stall
      {461, std::nullopt},  // 6.015 A
      {-5, std::nullopt},   //
      {639, std::nullopt},  //
  };
  for (const auto& c : cases) {
    const std::optional<double> amps = current_under_column(context, m, c.x);
    ASSERT_EQ(amps.has_value(), c.amps.has_value()) << c.x;
    if (amps) {
      EXPECT_NEAR(*amps, *c.amps, 1e-14) << c.x;
    }
  }
}

// A clock the test moves by hand.
struct TestClock {
  std::chrono::steady_clock::time_point now{};
  PointerReadout::Clock function() {
    return [this] { return now; };
  }
};

TEST(PointerReadout, the_title_carries_the_point_and_goes_back_plain) {
  const MotorState m = example_motor();
  TitleDisplay display;
  TestClock clock;
  {
    PointerReadout readout(display, m, PLAIN, clock.function());
    // Where the pointer rested as the window appeared: no read-out yet.
    clock.now += std::chrono::milliseconds(10);
    readout.pointer_at(320, 240);
    readout.pointer_at(260, 240);
    readout.pointer_at(260, 100);  // the same column: the title stays
    readout.pointer_at(70, 240);
    readout.pointer_at(460, 0);
  }
  ASSERT_EQ(display.titles.size(), 4u);
  EXPECT_EQ(display.titles[0], PLAIN +
                                   " | 3 A, 1200 RPM, 17.686 In*Oz (124.891 mN*m), 0.0210463 HP "
                                   "(15.6942 W), 43.5951 %");
  EXPECT_EQ(display.titles[1], PLAIN);
  // Stall: no speed, the stall torque 38.572 In*Oz (272.378 mN*m), no power.
  EXPECT_EQ(display.titles[2].rfind(PLAIN + " | 6 A, ", 0), 0u);
  EXPECT_NE(display.titles[2].find(", 38.572 In*Oz (272.378 mN*m), "), std::string::npos);
  EXPECT_EQ(display.titles[3], PLAIN);  // put back when the wait ends
}

TEST(PointerReadout, a_first_move_after_the_window_settled_counts) {
  const MotorState m = example_motor();
  TitleDisplay display;
  TestClock clock;
  PointerReadout readout(display, m, PLAIN, clock.function());
  clock.now += PointerReadout::SETTLE;
  readout.pointer_at(260, 240);
  ASSERT_EQ(display.titles.size(), 1u);
  EXPECT_EQ(display.titles[0].rfind(PLAIN + " | 3 A, 1200 RPM, ", 0), 0u);
}

// With thermal data the steady winding temperature at that current follows:
// 2 ohm at 25 C, copper 0.0039 /K, 10 K/W: at 3 A a rise of 180 K at 25 C,
// fed back 25 + 180 / (1 - 0.0039 * 180) = 617.76... C; at 6 A the
// feedback 0.0039 * 720 passes 1, and the winding runs away.
TEST(PointerReadout, a_motor_with_thermal_data_shows_the_winding_temperature) {
  MotorState m = example_motor();
  m.thermal = ThermalLimit{155, 10, 25, std::nullopt};
  TitleDisplay display;
  TestClock clock;
  PointerReadout readout(display, m, PLAIN, clock.function());
  clock.now += PointerReadout::SETTLE;
  readout.pointer_at(260, 240);
  readout.pointer_at(460, 240);
  ASSERT_EQ(display.titles.size(), 2u);
  const long double T = 25 + 180.0L / (1 - 0.0039L * 180);
  char expected[32];
  std::snprintf(expected, sizeof expected, ", winding %.6Lg deg C", T);
  EXPECT_EQ(display.titles[0].size() - display.titles[0].rfind(expected), std::strlen(expected))
      << display.titles[0];
  EXPECT_EQ(display.titles[1].rfind(", thermal runaway"),
            display.titles[1].size() - std::strlen(", thermal runaway"));
}

}  // namespace
}  // namespace pmdc
