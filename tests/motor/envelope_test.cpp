// The operating envelope against values worked out independently in 64-bit
// significand arithmetic; between them the motors make each of the nine
// steps differ from a double precision evaluation. Then the stall test and
// the values a double cannot hold.
#include "motor/envelope.h"

#include <gtest/gtest.h>

#include <string>

#include "motor/motor_failure.h"
#include "tests/support/worked_motor.h"

namespace pmdc {
namespace {

// The tables fill this by position, so the field order must match their brace lists. KT is given
// on its own and is not derived from KE.
struct Parameters {
  double VS, KE, KT, FS, FD, RC;
};
// Also filled by position. In the "example" row MAXRPM is 1000 * VS / KE = 1000 * 12 / 5 = 2400,
// MAXAMPS is VS / RC = 12 / 2 = 6, and MAXINOZ is KT * 6 - FS = 40.572 - 2, or 38.572 before
// rounding.
struct Envelope {
  double MINRPM, MAXRPM, MINAMPS, MAXAMPS, MAXINOZ, AMPHP, MAXHP, AMPEFF, MAXEFF;
};

MotorState make_motor(const Parameters& p) {
  return testing::motor_with_constants(p.VS, p.KE, p.KT, p.FS, p.FD, p.RC);
}

const struct {
  const char* name;
  Parameters motor;
  Envelope expected;
} envelope_cases[] = {
    {"example",
     {12, 5, 6.762, 2, 0.5, 2},
     {2216.14478598104, 2400.0, 0.4596380350474002, 6.0, 38.571999999999996, 3.2298190175237003,
      0.021192148913325697, 1.660671012056392, 0.5385617579248274}},
    {"no_load_and_maxima",
     {24, 12.647, 17.1038028, 3.996, 1.888, 7.477},
     {1651.7635184454048, 1897.683245038349, 0.4159618539816727, 3.2098435201283935,
      50.90453058713388, 1.812902687055033, 0.020845341544404025, 1.1554966298625302,
      0.43638477425277866}},
    {"stall_current",
     {12, 5.773, 7.8074052, 3.347, 1.585, 3.502},
     {1619.1841553755237, 2078.6419539234366, 0.7574100145679905, 3.426613363792119,
      23.40595899486008, 2.0920116891800546, 0.009395662186262543, 1.6110093971757768,
      0.3153436580972399}},
    {"speed_at_zero_current",
     {6, 6.329, 8.5593396, 3.31, 1.361, 6.934},
     {446.5467616439783, 948.0170643071576, 0.45771640403162117, 0.8653014133256417,
      4.096408653014132, 0.6615089086786314, 0.0004534975315806804, 0.6293350866675814,
      0.08732609840768381}},
    {"frictionless",
     {12, 5, 6.762, 0, 0, 2},
     {2400.0, 2400.0, 0.0, 6.0, 40.571999999999996, 3.0, 0.02414028354951611, 0.0, 0.0}},
    // KE = 2 / 1.3524, KT = 2: the static friction equals the stall torque.
    {"zero_stall_torque",
     {1, 1.4788524105294292, 2, 2, 0.5, 1},
     {0.0, 676.2, 1.0, 1.0, 0.0, 1.0, 0.0, 1.0, 0.0}},
};

TEST(Envelope, matches_extended_precision_evaluation) {
  for (const auto& c : envelope_cases) {
    SCOPED_TRACE(c.name);
    MotorState m = make_motor(c.motor);
    // The zero_stall_torque row must pass here too: KT * VS / RC - FS = 2 * 1 / 1 - 2 = 0, and a
    // stall torque of exactly zero does not count as stalled. A throw ends the whole test, since
    // the fields could not be compared.
    ASSERT_NO_THROW(compute_envelope(m));
    // The comparisons are exact because a step rounded differently may change only the last bits,
    // which a tolerance would hide.
    EXPECT_EQ(m.MINRPM, c.expected.MINRPM);
    EXPECT_EQ(m.MAXRPM, c.expected.MAXRPM);
    EXPECT_EQ(m.MINAMPS, c.expected.MINAMPS);
    EXPECT_EQ(m.MAXAMPS, c.expected.MAXAMPS);
    EXPECT_EQ(m.MAXINOZ, c.expected.MAXINOZ);
    EXPECT_EQ(m.AMPHP, c.expected.AMPHP);
    EXPECT_EQ(m.MAXHP, c.expected.MAXHP);
    EXPECT_EQ(m.AMPEFF, c.expected.AMPEFF);
    EXPECT_EQ(m.MAXEFF, c.expected.MAXEFF);
  }
}

TEST(Envelope, stops_on_stall_and_on_values_a_double_cannot_hold) {
  // The first motor has a stall torque of 2 against an FS of 2.001. The second needs 1000 * 1e300
  // / 1e-10 = 1e313, above the largest double, near 1.8e308. The third needs 1e-300 / 1e300 =
  // 1e-600, which becomes zero as a double.
  const struct {
    const char* name;
    Parameters motor;
    const char* message;
  } cases[] = {
      {"static_friction_above_stall_torque",
       {1, 1.4788524105294292, 2, 2.001, 0.5, 1},
       "Motor stalled: static drag friction too high."},
      {"speed_overflows",
       {1e300, 1e-10, 1.3524e-10, 1, 1, 1},
       "Operating envelope out of range: MAXRPM : Infinity."},
      {"stall_current_underflows",
       {1e-300, 1, 1.3524, 0, 0, 1e300},
       "Operating envelope out of range: MAXAMPS : 0.00000000000000E+0000."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MotorState m = make_motor(c.motor);
    try {
      compute_envelope(m);
      // Without this line a call that returns normally would pass unnoticed. It records the
      // failure and lets the remaining cases run.
      ADD_FAILURE() << "no failure";
    } catch (const MotorFailure& failure) {
      // The std::string makes this compare the text; two char pointers would be compared by
      // address.
      EXPECT_EQ(std::string(failure.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace pmdc
