// The characteristic points of the motor at its supply voltage. Each step is
// stored as a double before the next one reads it.
#include "motor/envelope.h"

#include <cmath>
#include <string>

#include "motor/equations.h"
#include "motor/extended.h"
#include "motor/motor_failure.h"
#include "motor/number_field.h"

namespace pmdc {
namespace {

using X = Extended;

[[noreturn]] void fail(const std::string& text) {
  throw MotorFailure(text);
}

// Extreme parameters can overflow (or underflow) a double on the way even
// though each one is finite; the chart scales and samples by these values,
// so none may reach it unless finite, and the two full scales above zero.
void check_envelope(const MotorState& m) {
  const struct {
    const char* name;
    double value;
    bool above_zero;
  } values[] = {
      {"MINRPM", m.MINRPM, false},  {"MAXRPM", m.MAXRPM, true},    {"MINAMPS", m.MINAMPS, false},
      {"MAXAMPS", m.MAXAMPS, true}, {"MAXINOZ", m.MAXINOZ, false}, {"AMPHP", m.AMPHP, false},
      {"MAXHP", m.MAXHP, false},    {"AMPEFF", m.AMPEFF, false},   {"MAXEFF", m.MAXEFF, false},
  };
  for (const auto& v : values) {
    if (!std::isfinite(v.value) || (v.above_zero && !(v.value > 0))) {
      fail(std::string("Operating envelope out of range: ") + v.name + " :" +
           format_number_field(v.value) + ".");
    }
  }
}

}  // namespace

void compute_envelope(MotorState& m) {
  const X VS = m.VS, KE = m.KE, KT = m.KT, FS = m.FS, FD = m.FD, RC = m.RC;
  m.MINRPM = (1000.0L * (KT * VS - RC * FS)) / (RC * FD + KT * KE);
  m.MAXRPM = (1000.0L * VS) / KE;
  m.MINAMPS = ((FD * X{m.MINRPM}) / 1000.0L + FS) / KT;
  m.MAXAMPS = VS / RC;
  m.MAXINOZ = KT * X{m.MAXAMPS} - FS;
  // Exactly zero stall torque is a motor that only just turns: it passes.
  if (m.MAXINOZ < 0) fail("Motor stalled: static drag friction too high.");
  m.AMPHP =
      (2.0L * VS * FD * RC + (VS * KE * KT + KE * FS * RC)) / ((FD * RC + KE * KT) * (2.0L * RC));
  m.MAXHP = HORSEPOWER(m, m.AMPHP);
  m.AMPEFF = extended_sqrt(((FD * VS + FS * KE) * VS) / ((FD * RC + KE * KT) * RC));
  m.MAXEFF = EFFICIENCY(m, m.AMPEFF);
  check_envelope(m);
}

}  // namespace pmdc
