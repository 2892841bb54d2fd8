// Saved motors, checked digit for digit against an independent formatting,
// and read back by a later run: no prompt, the same motor, the same chart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/acquisition.h"
#include "chart/chart.h"
#include "chart/display_init.h"
#include "motor/solver.h"
#include "printout/hardcopy.h"
#include "tests/app/save_rig.h"
#include "tests/support/temp_dir.h"
#include "tests/support/worked_motor.h"

namespace pmdc {
namespace {

using testing::read_file;
using testing::Rig;
using testing::ScratchDirectory;

// The field as printf writes it, reshaped: sign position, 15 digits, and a
// four-digit exponent.
std::string printf_field(double value) {
  // The longest text %.14E gives for a finite double is 22 characters, as in
  // -1.79769313486232E+308, so the buffer never cuts it.
  char text[64];
  std::snprintf(text, sizeof text, "%.14E", value);
  std::string s = text;
  std::string sign = " ";
  if (s.front() == '-') sign = "-", s.erase(0, 1);
  const auto e = s.find('E');
  const std::string mantissa = s.substr(0, e);
  const char exponent_sign = s[e + 1];
  std::string digits = s.substr(e + 2);
  // printf writes at least two exponent digits, so 12 arrives here with the exponent +01 and
  // leaves as 1.20000000000000E+0001 behind a blank.
  if (digits.size() < 4) digits = std::string(4 - digits.size(), '0') + digits;
  return sign + mantissa + "E" + exponent_sign + digits;
}

void given(MotorState& m, double KE, double FS, double FD, double RC) {
  m = testing::motor_with(12, KE, FS, FD, RC);
}

void with_points(MotorState& m, std::vector<std::pair<double, double>> points) {
  m.DATAPOINTS = static_cast<std::uint16_t>(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    // The arrays are filled from index 1, so the last point sits at element DATAPOINTS and element
    // 0 is left alone.
    m.VOLTS[i + 1] = points[i].first;
    m.RPM[i + 1] = points[i].second;
  }
}

constexpr std::pair<double, double> AT_12V{12, testing::WORKED_RPM_AT_12V};
// The no-load speed at 24 V of the motor with KE 5, FS 2, FD 0.5 and RC 2: 1000*(6.762*24 -
// 2*2)/(2*0.5 + 6.762*5), about 4547.2 RPM.
constexpr std::pair<double, double> AT_24V{24, 4547.19908072393};

// The motor before solving: given values, flags and data points.
struct SolvedMotor {
  const char* name;
  void (*set_up)(MotorState&);
};

void PrintTo(const SolvedMotor& m, std::ostream* out) {
  *out << m.name;
}

// A value to be found is given as 0 with its FIND flag set. KE and KT are flagged together and
// count as one unknown, so each case has as many data points as unknowns.
const SolvedMotor SOLVED_MOTORS[] = {
    {"nothing_missing", [](MotorState& m) { given(m, 5, 2, 0.5, 2); }},
    {"static_friction_from_one_point",
     [](MotorState& m) {
       given(m, 5, 0, 0.5, 2);
       with_points(m, {AT_12V});
       m.FINDFS = true;
     }},
    {"constants_from_one_point",
     [](MotorState& m) {
       given(m, 0, 2, 0.5, 2);
       with_points(m, {AT_12V});
       m.FINDKE = m.FINDKT = true;
     }},
    {"damping_and_resistance_from_two_points",
     [](MotorState& m) {
       given(m, 5, 2, 0, 0);
       with_points(m, {AT_12V, AT_24V});
       m.FINDFD = m.FINDRC = true;
     }},
    {"other_root_of_constant_and_friction",
     [](MotorState& m) {
       given(m, 0, 0, 0.5, 2);
       with_points(m, {AT_12V, AT_24V});
       m.FINDKE = m.FINDKT = m.FINDFS = true;
     }},
    {"small_motor_on_three_volts",
     [](MotorState& m) {
       given(m, 0.731, 0.0173, 0.00291, 7.77);
       m.VS = 3.3;
     }},
};

std::vector<std::uint8_t> chart_of(const MotorState& motor) {
  NullDisplay screen;
  Rig rig(screen);
  // Only EXPECT works here: the ASSERT macros return without a value and so need a void function.
  EXPECT_TRUE(RESETDISPLAYPARAMETERS(rig.bgi, rig.raster));
  DISPLAYMOTORGRAPHICS(rig.bgi, rig.raster, motor);
  std::vector<std::uint8_t> pixels;
  pixels.reserve(640 * 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) pixels.push_back(rig.adapter.pixel(x, y));
  return pixels;
}

class RoundTrip : public ::testing::TestWithParam<SolvedMotor> {
 protected:
  ScratchDirectory dir;
};

TEST_P(RoundTrip, saved_file_reads_back_without_a_prompt_as_the_same_chart) {
  MotorState motor;
  GetParam().set_up(motor);
  // Solving comes before saving, so that the file gets the values found and not the zeros that
  // stand for them.
  GETMISSINGPARAMETERS(motor);

  NullDisplay screen;
  Rig rig(screen, "solved.dat\n");
  ASSERT_EQ(rig.save(motor), std::nullopt) << rig.console.output();

  const std::string saved = read_file(dir.path("solved.dat"));
  std::string expected;
  // The order is that of the lines in the file. KT is not among them, so the later run has to work
  // it out again, and the comparison below covers it too.
  for (const double v : {motor.VS, motor.KE, motor.FS, motor.FD, motor.RC}) {
    expected += printf_field(v) + "\r\n";
  }
  EXPECT_EQ(saved, expected);
  // Five lines of 25 bytes: sign, 16 for the mantissa, E, exponent sign, four digits, CR and LF.
  ASSERT_EQ(saved.size(), 125u);

  // A later run: the file on the command line and nothing on the console.
  MotorState again;
  ScriptedConsole later;
  MotorFile file;
  GETMOTORPARAMETERS(later, again, file, {"solved.dat"});
  GETMISSINGPARAMETERS(again);
  EXPECT_EQ(later.remaining_input(), "");
  EXPECT_EQ(later.output().find("Input"), std::string::npos) << later.output();
  EXPECT_FALSE(again.FINDKE || again.FINDKT || again.FINDFS || again.FINDFD || again.FINDRC);
  EXPECT_EQ(again.DATAPOINTS, 0);
  const std::pair<double, double> pairs[] = {{motor.VS, again.VS}, {motor.KE, again.KE},
                                             {motor.KT, again.KT}, {motor.FS, again.FS},
                                             {motor.FD, again.FD}, {motor.RC, again.RC}};
  for (const auto& [before, after] : pairs) {
    // Fifteen significant digits put a value off by at most 5e-15 of itself, so 1e-14 allows for
    // that rounding and little more.
    EXPECT_NEAR(after, before, std::abs(before) * 1e-14) << GetParam().name;
  }

  const auto chart = chart_of(motor);
  // Two blank screens would compare equal below, so the first chart must have more than 2000
  // coloured pixels out of 307200.
  ASSERT_GT(std::count_if(chart.begin(), chart.end(), [](std::uint8_t c) { return c != 0; }), 2000)
      << "no chart was drawn";
  EXPECT_EQ(chart_of(again), chart) << "the chart differs after the round trip";
}

INSTANTIATE_TEST_SUITE_P(Motors, RoundTrip, ::testing::ValuesIn(SOLVED_MOTORS),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pmdc
