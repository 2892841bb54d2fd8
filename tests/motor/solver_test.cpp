// The solver: every row against values worked out independently in 64-bit
// significand arithmetic, the worked example motor, the damping of the
// (Ke, Fd) row, and every failure with its one line.
#include "motor/solver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "motor/motor_failure.h"
#include "tests/support/worked_motor.h"

namespace pmdc {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

struct Missing {
  bool ke, fs, fd, rc;
};
struct Given {
  double VS, KE, FS, FD, RC;
};
struct Points {
  double V1, N1, V2, N2;
};

// A motor as acquisition leaves it: KT linked to a given KE, one data point
// per missing parameter, and NaN in every missing value so that a formula
// reading the value it solves shows at once.
MotorState make_motor(Missing missing, Given given, Points points) {
  MotorState m;
  m.VS = given.VS;
  m.KE = missing.ke ? nan : given.KE;
  m.KT = missing.ke ? nan : testing::kt_for(given.KE);
  m.FS = missing.fs ? nan : given.FS;
  m.FD = missing.fd ? nan : given.FD;
  m.RC = missing.rc ? nan : given.RC;
  m.FINDKE = m.FINDKT = missing.ke;
  m.FINDFS = missing.fs;
  m.FINDFD = missing.fd;
  m.FINDRC = missing.rc;
  m.DATAPOINTS = missing.ke + missing.fs + missing.fd + missing.rc;
  m.VOLTS[1] = points.V1;
  m.RPM[1] = points.N1;
  m.VOLTS[2] = points.V2;
  m.RPM[2] = points.N2;
  return m;
}

struct Outcome {
  bool stopped = false;
  std::string output;  // the failure's line
};

Outcome run(MotorState& m) {
  try {
    GETMISSINGPARAMETERS(m);
  } catch (const MotorFailure& failure) {
    return {true, failure.what()};
  }
  return {false, ""};
}

struct Solved {
  double KE, FS, FD, RC, KT;
};
struct SolveCase {
  const char* name;
  Missing missing;
  Given given;
  Points points;
  Solved expected;
};

// Data points are a motor's no-load speeds rounded as a user would type
// them. Each case is one where evaluating a formula in double precision, or
// with 1.3524 as a double, or the root in double, gives a different result.
const SolveCase solve_cases[] = {
    {"one_point_ke",
     {true, false, false, false},
     {12.0, nan, 1.982, 0.517, 4.384},
     {16.2, 2000.53, 0, 0},
     {7.441015082517216, 1.982, 0.517, 4.384, 10.063228797596283}},
    {"one_point_fs",
     {false, true, false, false},
     {48.0, 16.871, nan, 1.318, 9.625},
     {16.9, 901.74, 0, 0},
     {16.871, 2.809983123342771, 1.318, 9.625, 22.816340399999998}},
    {"one_point_fd",
     {false, false, true, false},
     {12.0, 10.649, 3.741, nan, 8.454},
     {11.0, 819.51, 0, 0},
     {10.649, 3.741, 0.16010288151783456, 8.454, 14.401707599999998}},
    {"one_point_rc",
     {false, false, false, true},
     {24.0, 18.118, 2.714, 1.707, nan},
     {12.7, 640.52, 0, 0},
     {18.118, 2.714, 1.707, 7.047384698370462, 24.5027832}},
    {"ke_fs_low_first",
     {true, true, false, false},
     {12.0, nan, nan, 1.057, 6.547},
     {19.4, 1920.72, 24.7, 2539.37},
     {0.6459957557102306, 0.3930016837124288, 1.057, 6.547, 0.8736446600225158}},
    {"ke_fs_high_first",
     {true, true, false, false},
     {36.0, nan, nan, 0.943, 1.242},
     {22.3, 1203.35, 15.8, 851.84},
     {18.44469804052816, 0.9655010204831654, 0.943, 1.242, 24.944609630010284}},
    {"ke_fd_low_first",
     {true, false, true, false},
     {48.0, nan, 3.048, nan, 4.128},
     {12.3, 1309.04, 35.4, 4023.82},
     {8.010586081878433, 3.048, 1.3079757699923613, 4.128, 10.833516617132393}},
    {"ke_fd_high_first",
     {true, false, true, false},
     {24.0, nan, 4.025, nan, 6.258},
     {27.8, 2322.97, 17.1, 1367.7},
     {10.461351968893316, 4.025, 1.6722271277624359, 6.258, 14.147932402731321}},
    {"ke_rc_low_first",
     {true, false, false, true},
     {24.0, nan, 4.596, 1.222, nan},
     {15.4, 2214.97, 39.5, 6285.84},
     {5.311999805435875, 4.596, 1.222, 3.574988155958368, 7.183948536871477}},
    {"ke_rc_high_first",
     {true, false, false, true},
     {24.0, nan, 1.382, 0.635, nan},
     {10.8, 1263.19, 3.0, 228.54},
     {6.951986581030954, 1.382, 0.635, 8.688133929576422, 9.401866652186262}},
    {"fs_fd_low_first",
     {false, true, true, false},
     {12.0, 6.421, nan, nan, 1.01},
     {10.9, 1597.88, 21.5, 3200.61},
     {6.421, 2.8551217121501793, 1.6569246624354745, 1.01, 8.6837604}},
    {"fs_fd_high_first",
     {false, true, true, false},
     {24.0, 13.361, nan, nan, 6.561},
     {28.1, 1969.51, 19.3, 1335.71},
     {13.361, 2.077463155204237, 1.441769649906484, 6.561, 18.0694164}},
    {"fs_rc_low_first",
     {false, true, false, true},
     {48.0, 8.233, nan, 1.755, nan},
     {12.7, 1121.41, 31.2, 3130.14},
     {8.233, 4.261805721733722, 1.755, 6.1971422295161345, 11.1343092}},
    {"fs_rc_high_first",
     {false, true, false, true},
     {24.0, 13.631, nan, 0.602, nan},
     {25.3, 1846.15, 16.2, 1181.66},
     {13.631, 0.1653989518813098, 0.602, 1.9510395388674548, 18.4345644}},
    {"fd_rc_low_first",
     {false, false, true, true},
     {36.0, 8.254, 0.979, nan, nan},
     {15.8, 1632.28, 34.0, 3580.59},
     {8.254, 0.979, 1.928010568431726, 6.295949306821137, 11.1627096}},
    {"fd_rc_high_first",
     {false, false, true, true},
     {6.0, 14.903, 0.102, nan, nan},
     {30.6, 2052.64, 13.6, 912.2},
     {14.903, 0.102, 0.15879000000046703, 0.4477120255331125, 20.1548172}},
};

TEST(Solver, every_row_matches_extended_precision_evaluation) {
  for (const SolveCase& c : solve_cases) {
    SCOPED_TRACE(c.name);
    MotorState m = make_motor(c.missing, c.given, c.points);
    const Outcome outcome = run(m);
    ASSERT_FALSE(outcome.stopped) << outcome.output;
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(m.KE, c.expected.KE);
    EXPECT_EQ(m.FS, c.expected.FS);
    EXPECT_EQ(m.FD, c.expected.FD);
    EXPECT_EQ(m.RC, c.expected.RC);
    EXPECT_EQ(m.KT, c.expected.KT);
    EXPECT_FALSE(m.FINDKE || m.FINDKT || m.FINDFS || m.FINDFD || m.FINDRC);
  }
}

// The example motor KE = 5, FS = 2, FD = 0.5, RC = 2 and its no-load speeds.
constexpr Given example{12, 5, 2, 0.5, 2};
constexpr Points low_first{12, 2216.1447859810396, 24, 4547.19908072393};
constexpr Points high_first{24, 4547.19908072393, 12, 2216.1447859810396};

TEST(Solver, recovers_the_example_motor_from_its_speeds) {
  const struct {
    const char* name;
    Missing missing;
    Points points;
  } cases[] = {
      {"ke", {true, false, false, false}, low_first},
      {"fs", {false, true, false, false}, low_first},
      {"fd", {false, false, true, false}, low_first},
      {"rc", {false, false, false, true}, low_first},
      {"ke_fs_high_first", {true, true, false, false}, high_first},
      {"ke_fd_low_first", {true, false, true, false}, low_first},
      {"ke_fd_high_first", {true, false, true, false}, high_first},
      {"ke_rc_low_first", {true, false, false, true}, low_first},
      {"ke_rc_high_first", {true, false, false, true}, high_first},
      {"fs_fd_low_first", {false, true, true, false}, low_first},
      {"fs_fd_high_first", {false, true, true, false}, high_first},
      {"fs_rc_low_first", {false, true, false, true}, low_first},
      {"fs_rc_high_first", {false, true, false, true}, high_first},
      {"fd_rc_low_first", {false, false, true, true}, low_first},
      {"fd_rc_high_first", {false, false, true, true}, high_first},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MotorState m = make_motor(c.missing, example, c.points);
    const Outcome outcome = run(m);
    ASSERT_FALSE(outcome.stopped) << outcome.output;
    EXPECT_NEAR(m.KE, 5, 5e-11);
    EXPECT_NEAR(m.FS, 2, 2e-11);
    EXPECT_NEAR(m.FD, 0.5, 5e-12);
    EXPECT_NEAR(m.RC, 2, 2e-11);
    EXPECT_NEAR(m.KT, 6.762, 7e-11);
  }
}

TEST(Solver, ke_fs_row_takes_the_other_root_when_the_lower_point_comes_first) {
  MotorState m = make_motor({true, true, false, false}, example, low_first);
  const Outcome outcome = run(m);
  ASSERT_FALSE(outcome.stopped) << outcome.output;
  EXPECT_NEAR(m.KE, 0.147885, 5e-7);
  EXPECT_NEAR(m.FS, 0.0591541, 5e-8);
}

// No-load speed of a motor at V, straight from the balance
// TE*KE*(1000*V - KE*n) = RC*(1000*FS + FD*n).
long double no_load_speed(const Given& g, long double V) {
  return (1000.0L * TE * g.KE * V - 1000.0L * g.RC * g.FS) / (TE * g.KE * g.KE + g.RC * g.FD);
}

long double balance_residual(const MotorState& m, double V, double n) {
  const long double KE = m.KE, lhs = TE * KE * (1000.0L * V - KE * n);
  return (lhs - m.RC * (1000.0L * m.FS + m.FD * n)) / lhs;
}

TEST(Solver, ke_fd_row_satisfies_the_balance_at_both_points) {
  const struct {
    const char* name;
    Given motor;
    double va, vb;
  } cases[] = {
      {"example", example, 12, 24},
      {"small_fast", {6, 0.8, 0.05, 0.01, 0.7}, 1.5, 6},
      {"large_slow", {90, 42.5, 35, 9.5, 0.15}, 40, 110},
      {"heavy_damping", {24, 3, 0.2, 6, 12}, 9, 30},
      {"close_points", {12, 7.25, 1.5, 0.3, 3.3}, 11.9, 12.1},
  };
  for (const auto& c : cases) {
    const double na = static_cast<double>(no_load_speed(c.motor, c.va));
    const double nb = static_cast<double>(no_load_speed(c.motor, c.vb));
    for (const Points& points : {Points{c.va, na, c.vb, nb}, Points{c.vb, nb, c.va, na}}) {
      SCOPED_TRACE(std::string(c.name) + (points.V1 == c.va ? " low first" : " high first"));
      MotorState m = make_motor({true, false, true, false}, c.motor, points);
      const Outcome outcome = run(m);
      ASSERT_FALSE(outcome.stopped) << outcome.output;
      EXPECT_LT(std::fabs(balance_residual(m, points.V1, points.N1)), 1e-12L);
      EXPECT_LT(std::fabs(balance_residual(m, points.V2, points.N2)), 1e-12L);
      EXPECT_NEAR(m.FD, c.motor.FD, 1e-9 * c.motor.FD);
    }
  }
}

TEST(Solver, negative_zero_solution_is_kept_as_positive_zero) {
  // Speeds proportional to the voltages leave no static friction: FS comes
  // out as 0 * positive / negative.
  MotorState m = make_motor({false, true, true, false}, {12, 5, 0, 0, 2}, {10, 1000, 20, 2000});
  const Outcome outcome = run(m);
  ASSERT_FALSE(outcome.stopped) << outcome.output;
  EXPECT_EQ(m.FS, 0);
  EXPECT_FALSE(std::signbit(m.FS));
}

struct StopCase {
  const char* name;
  Missing missing;
  Given given;
  Points points;
  const char* message;
};

const StopCase stop_cases[] = {
    {"rc_without_friction",
     {false, false, false, true},
     {12, 5, 0, 0, nan},
     {12, 2000, 0, 0},
     "Unable to solve for Rc when Fs and Fd is zero."},
    {"ke_fd_proportional_speeds",
     {true, false, true, false},
     {12, nan, 2, nan, 2},
     {10, 1000, 20, 2000},
     "Unable to solve for Ke and Fd when denominator is zero."},
    {"ke_rc_without_static_friction",
     {true, false, false, true},
     {12, nan, 0, 0.5, nan},
     {12, 2000, 24, 4000.5},
     "Unable to solve for Ke and Rc when Fs is zero."},
    // Data of an undamped motor with FD = 0: the denominator is reported first.
    {"fs_rc_undamped_fit",
     {false, true, false, true},
     {12, 5, nan, 0, nan},
     {12, 2000, 24, 4400},
     "Unable to solve for Fs and Rc when denominator is zero."},
    {"fs_rc_without_damping",
     {false, true, false, true},
     {12, 5, nan, 0, nan},
     {12, 2000, 24, 4300},
     "Unable to solve for Fs and Rc when Fd is zero."},
    {"fd_rc_proportional_speeds",
     {false, false, true, true},
     {12, 5, 2, nan, nan},
     {10, 1000, 20, 2000},
     "Unable to solve for Fd and Rc when denominator is zero."},
    {"fd_rc_without_static_friction",
     {false, false, true, true},
     {12, 5, 0, nan, nan},
     {10, 1000, 20, 2100},
     "Unable to solve for Fd and Rc when Fs is zero."},
    {"ke_from_too_fast_a_point",
     {true, false, false, false},
     {12, nan, 0, 1, 1},
     {1, 10000, 0, 0},
     "The data point admits no real solution for Ke."},
    {"ke_fs_from_too_steep_points",
     {true, true, false, false},
     {12, nan, nan, 1, 1},
     {10, 1000, 11, 3000},
     "The data points admit no real solution for Ke and Fs."},
    {"given_negative_ke",
     {false, false, false, false},
     {12, -0.25, 2, 0.5, 2},
     {},
     "Invalid solution value for Ke : -2.50000000000000E-0001."},
    {"solved_negative_fs",
     {false, true, false, false},
     {12, 1, nan, 0, 1},
     {1, 1250, 0, 0},
     "Invalid solution value for Fs : -3.38100000000000E-0001."},
    {"speeds_falling_with_voltage",
     {true, true, false, false},
     {12, nan, nan, 0.5, 2},
     {12, 4547.19908072393, 24, 2216.1447859810396},
     "Invalid solution value for Ke : -1.47885241052943E-0001."},
    {"solved_ke_overflows",
     {true, false, false, false},
     {12, nan, 1, 1, 1},
     {1e300, 1e-300, 0, 0},
     "Invalid solution value for Ke :  Infinity."},
    {"solved_fs_overflows",
     {false, true, false, false},
     {12, 1e300, nan, 1, 1},
     {1e300, 1e-300, 0, 0},
     "Invalid solution value for Fs :  Infinity."},
    {"linked_kt_overflows",
     {false, false, false, false},
     {12, 1.5e308, 2, 0.5, 2},
     {},
     "Invalid solution value for Kt :  Infinity."},
    {"damping_not_a_number",
     {false, false, false, false},
     {12, 5, 2, nan, 2},
     {},
     "Invalid solution value for Fd :  NaN."},
    {"zero_resistance",
     {false, false, false, false},
     {12, 5, 2, 0.5, 0},
     {},
     "Invalid solution value for Rc :  0.00000000000000E+0000."},
};

TEST(Solver, fails_with_one_line) {
  for (const StopCase& c : stop_cases) {
    SCOPED_TRACE(c.name);
    MotorState m = make_motor(c.missing, c.given, c.points);
    const Outcome outcome = run(m);
    ASSERT_TRUE(outcome.stopped);
    EXPECT_EQ(outcome.output, c.message);
  }
}

TEST(Solver, too_many_unknowns_stop_after_all_points_are_in) {
  for (const int count : {3, 4}) {
    SCOPED_TRACE(count);
    MotorState m = make_motor({true, true, true, count == 4}, example, low_first);
    m.VOLTS[3] = 36;
    m.RPM[3] = 6800;
    m.VOLTS[4] = 48;
    m.RPM[4] = 9100;
    const Outcome outcome = run(m);
    ASSERT_TRUE(outcome.stopped);
    EXPECT_EQ(outcome.output, "Too many unknowns for a unique solution.");
  }
}

}  // namespace
}  // namespace pmdc
